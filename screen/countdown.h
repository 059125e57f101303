// countdown.h -- the countdown dial of a question, and the time limit of the whole quiz.
#pragma once

#include <cstdint>
#include <ctime>

struct ClockState {
    time_t clockReferenceTime = 0;  // the current question's time counts from here, pauses added
    time_t clockLastReading = 0;    // the time read at the latest call: a media pause starts here
    time_t quizStartTime = 0;       // when the first question was shown
    uint8_t clockRestartPending = 1;
    int32_t answerTime = -1;        // whole seconds spent on the current question
    int32_t lastShownSecond = -1;   // the answerTime the dial shows
    int32_t handAngle = -90;        // degrees of the next sector's edge; -90 is straight up
    int32_t sectorRed = 0;          // red of the next sector; green is 255 minus it
};
extern ClockState clockState;

// The whole quiz ends this many seconds after its first question, pauses included.
inline constexpr int kQuizTimeLimitSeconds = 900;

// Times the current question and redraws the dial when the elapsed second changes. Returns the
// elapsed seconds, or -1 once the question's `seconds` are used up. Ends the quiz itself at the
// quiz's time limit.
int32_t UpdateCountdown(int32_t centreX, int32_t centreY, int32_t radius, int32_t seconds);

// The dial's pieces, in pixels: where a sector's edge at `degrees` starts and ends.
struct Point {
    int x, y;
};
Point DialPoint(int centreX, int centreY, int radius, double degrees);
