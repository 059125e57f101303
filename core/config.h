// config.h -- the game configuration and the folder tree every data file lies in.
#pragma once

#include <cstdint>
#include <cstdio>

// The values the rest of the program takes from the configuration file "infos//infos_jeu".
struct GameConfig {
    char playerFilePrefix[30] = {};   // put in front of the pupil's names in the progress file name
    char questionCountText[5] = {};   // the number of questions, as read
    int32_t questionCount = 0;        // its value, taken by the driver before the questions load
    int16_t timePerQuestion = 0;      // seconds
};
extern GameConfig gameConfig;

// The folder, relative to the working folder, under which every data folder lies.
extern char baseFolder[256];

// Fixed widths of the eight reads: a line longer than its width spills into the next read.
inline constexpr int kConfigReadWidths[8] = {50, 50, 30, 5, 5, 5, 5, 5};
inline constexpr int kMaxQuestions = 10;

// Reads the configuration into gameConfig. A missing file, or one whose values would break the
// quiz, ends the program with its screen.
void ReadGameConfig();
// The reading alone: false when the file has fewer than eight lines or values out of range.
bool ParseGameConfig(FILE* stream, GameConfig& config);
