// correction.h -- the correction of every question after the quiz, then the score and credits.
#pragma once

// Walks through the correction screens, then the final result. Never returns.
[[noreturn]] void ShowCorrection();
// The score, then the credits until a key; releases everything and ends the program.
[[noreturn]] void ShowFinalResult();
void ShowCredits();
