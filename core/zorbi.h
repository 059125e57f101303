// zorbi.h -- the quiz driver: the run from the first screen to the last, the counters of the run,
// the outcome byte of each question, and the small routines everybody shares.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The outcome of one question, kept in its record's `resultState`.
namespace result {
constexpr uint8_t NotAnswered = 0;  // 1 to 4: that wrong answer was chosen
constexpr uint8_t TimedOut = 5;
constexpr uint8_t CorrectBase = 60;  // 61 to 64: the expected answer 1 to 4 was chosen
}  // namespace result

// The counters of the run. The text forms are what the progress file holds.
struct SessionCounters {
    int16_t correctCount = 0;
    int16_t wrongCount = 0;
    int32_t totalTime = 0;  // seconds
    int16_t currentQuestion = 0;
    char correctCountText[4] = {};
    char wrongCountText[4] = {};
    char totalTimeText[6] = {};
};
extern SessionCounters session;

// Two scratch texts every subsystem formats into.
struct ScratchTexts {
    char textBuffer[256] = {};
    char pathBuffer[256] = {};
};
extern ScratchTexts scratch;

// The program: returns its exit status. 0 when the pupil leaves with Escape, finishes the quiz
// or closes the window; non-zero for a failure end, after one line on standard error.
int RunZorbi();

// Closes a stream once; a failed close is reported on standard error.
void CloseFileRetry(FILE* stream);
// Empties the key buffer, then waits until no mouse button is down.
void WaitMouseRelease();
// The end of the quiz: end banner, correction, score, credits. Never returns.
[[noreturn]] void FinishQuiz();
// Ends the program with a failure screen of two lines, then `status` and `reason` on stderr.
[[noreturn]] void FailureScreen(const char* firstLine, const char* secondLine, const std::string& reason);

// Called once the questions are loaded and shuffled: the scenario runner reports the bank.
void SetQuestionsReadyObserver(std::function<void()> observer);
