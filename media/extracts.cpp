// extracts.cpp -- the question's sound and video extracts. Not playable yet: a click on their
// icon plays nothing.
#include "media/click.h"

void PlaySoundExtract() {}
void PlayVideoExtract() {}
