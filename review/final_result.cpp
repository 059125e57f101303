// final_result.cpp -- the score and the credits. For now the run simply ends here.
#include "core/layout.h"
#include "platform/platform.h"
#include "review/correction.h"

void ShowCredits() {}

void ShowFinalResult() {
    ReleaseLayoutBitmaps();
    CloseMouse();
    CloseFont();
    CloseSound();
    CloseGraph();
    throw ProgramExit{0, ""};
}
