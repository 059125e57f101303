// correction.h -- the correction of every question after the quiz, then the score and credits.
#pragma once

struct QuestionRecord;

// Walks through the correction screens, then the final result. Never returns.
[[noreturn]] void ShowCorrection();
// The score, then the credits until a key; releases everything and ends the program.
[[noreturn]] void ShowFinalResult();
void ShowCredits();
// The colour of answer k (1 to 4) on its correction screen: light green when expected, light
// red when the pupil chose it wrongly, black otherwise.
int AnswerColour(const QuestionRecord& record, int k);
