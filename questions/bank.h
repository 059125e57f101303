// bank.h -- the questions of one quiz: the record of a question, the bank of ten records, the
// loader of the scrambled question file, and the shuffles that give each run its own order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/platform.h"

struct AnswerEntry {
    char line[3][50];  // the answer's text, up to three lines
    char image[50];    // its picture's file name, empty when none
};

struct QuestionRecord {
    char questionLine[3][250];
    char questionImage[50];  // a name starting with "_" is shown but never zoomed
    char questionSound[50];
    char questionVideo[50];
    AnswerEntry answer[4];   // answers 1 to 4
    char correctAnswer[3];   // "1" to "4"
    uint8_t resultState;     // the pupil's outcome (core/zorbi.h)
};

inline constexpr int kBankSize = 10;
// Only the first gameConfig.questionCount records are in play.
extern QuestionRecord questionBank[kBankSize];

// The marker bytes that start a media name at the end of a line.
inline constexpr unsigned char kPictureMarker = 0xA7;  // section sign
inline constexpr unsigned char kSoundMarker = 0xB5;    // micro sign
inline constexpr unsigned char kVideoMarker = 0x7E;    // tilde
// Longest line taken from the file; the rest of a longer line is skipped.
inline constexpr size_t kMaxLineLength = 254;

// Fills the first gameConfig.questionCount records from the scrambled file. False when the file
// cannot be read at all.
bool LoadQuestionFile(const char* path);
// The parsing alone, on the unscrambled text: used by the loader and the question file tool.
void ParseQuestionText(const char* text, size_t length, int questionCount);
// Parses one question line or answer line into its fields.
void ParseQuestionLine(const char* line, size_t length, QuestionRecord& record);
void ParseAnswerLine(const char* line, size_t length, AnswerEntry& answer);

// Both draw with the platform's Random unless given another source of draws (0 to n - 1).
using RandomDraw = std::function<int(int)>;
void ShuffleQuestions(const RandomDraw& draw = Random);
void ShuffleAnswers(const RandomDraw& draw = Random);
// Exchanges two texts of at most 255 characters.
void SwapText(char* a, char* b);
