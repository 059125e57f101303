// correction.cpp -- the correction walkthrough. For now it goes straight to the final result.
#include "review/correction.h"

void ShowCorrection() { ShowFinalResult(); }
