// question_screen.h -- the quiz screen of the current question.
#pragma once

#include <cstdint>

// 0: the whole screen for the current question; 1 to 4: that answer again in light blue, as
// chosen; above 4: nothing drawn. Always ends with the screen shown and no mouse button down.
void DrawQuestionScreen(uint8_t chosenAnswer);

// Layout shared with the correction screens (virtual units).
struct BlockLayout {
    int size;         // text size before scaling
    int lineY[3];     // pixel y of each line drawn
    int lineCount;
};
// How many lines a block draws: line 2 only when line 1 is there too.
int LinesDrawn(const char* line0, const char* line1, const char* line2);
// Sets the block's text size and places its lines around the centre (virtual y).
BlockLayout LayOutQuestion(int lineCount, int centreY);
BlockLayout LayOutAnswer(int lineCount, bool hasPicture, const char* line0, int centreY);

inline constexpr int kAnswerCentreX[4] = {254, 765, 254, 765};
inline constexpr int kAnswerCentreXWithPicture[4] = {224, 795, 224, 795};
inline constexpr int kAnswerCentreY[4] = {472, 472, 612, 612};
inline constexpr int kAnswerPictureX[4] = {350, 615, 350, 615};
inline constexpr int kAnswerPictureY[4] = {445, 445, 585, 585};

// The path of a picture named by the question file, in the scratch text; empty for a name that
// would leave the pictures' folder, which is then shown as a missing picture.
const char* PicturePath(const char* name);

// The white media frame (800, 235)-(920, 355) with a picture drawn 120 x 120 inside.
void DrawMediaFrameAsset(int assetIndex);
void DrawMediaFramePicture(const char* path);
// An answer's 60 x 60 picture frame; then the colour is left black.
void DrawAnswerPicture(int answerIndex, const char* path);
// Draws the lines of a block centred on x (virtual) at the block's y.
void DrawBlockLines(const BlockLayout& block, int centreX, const char* const lines[3]);
