// progress.h -- who the pupil is, and the progress file a teacher reads: the names and the score,
// rewritten after every question.
#pragma once

#include <cstdint>
#include <string>

struct PlayerIdentity {
    char lastName[30] = {};   // as typed, in capitals; ends with a newline from the first save on
    char firstName[30] = {};  // as typed, capitalised; the same
    char groupLine[30] = {};  // a third identity line that nothing fills
    char displayLastName[30] = {};   // the names as the screens show them, without the newline
    char displayFirstName[30] = {};
    uint8_t firstSavePending = 0;    // 1 until the first save of the quiz
};
extern PlayerIdentity player;

// The name a file gets from a pupil's typed name: every character that could change the path or
// that a file name cannot hold becomes "_".
std::string SafeFileNamePart(const char* typed);
// The progress file's path, into scratch.pathBuffer.
void BuildProgressPath();
// The placeholder file written as soon as the names are entered.
void WriteFirstProgress();
// Rewrites the file with the current counters.
void SavePlayerProgress();
void CopyPlayerDisplayNames();
