// feedback.h -- what follows an answer: the counters redrawn with their sound, the boxes wiped
// before the next question, and the waits for a click.
#pragma once

#include <cstdint>

struct FeedbackState {
    uint8_t feedbackSoundOn = 1;  // the samples play only when 1
};
extern FeedbackState feedback;

void RestoreAnswerBox(int k);   // k = 1 to 4; any other k wipes nothing but still shows the screen
void RestoreQuestionBox();
void ShowCorrectFeedback();
void ShowWrongFeedback();
void PlayFeedbackSound(const char* name);
// Plays a sample until it ends, a mouse button is down or a key waits, then stops it.
void PlaySoundUntilInput(const char* name);
// Returns after a mouse button has been pressed and released; keys meanwhile are thrown away.
void WaitClickOrKey();
