// layout.h -- the screen's scale, the pictures packed into the program, the background and the
// pieces of it saved to wipe boxes, the main frame and its mouse areas.
#pragma once

#include "platform/platform.h"

// The pictures packed into the program, by index.
enum AssetIndex {
    kAssetMainScreen = 0,  // "zorbi": the main screen with its empty boxes, 1024 x 768
    kAssetBanner,          // "gagnant": the end-of-quiz banner, 655 x 274
    kAssetBackdrop,        // "fond": the backdrop of the other screens, 1920 x 1200
    kAssetCorrect,         // "correct", 300 x 300
    kAssetIncorrect,       // "incorrect", 300 x 300: also the video's close cross
    kAssetQuestionMark,    // "interrogation", 200 x 218
    kAssetQuestion,        // "question", 300 x 400: the name entry's picture
    kAssetLoudspeaker,     // "hp", 150 x 150
    kAssetFilm,            // "Video", 100 x 100
    kAssetFilmPicture,     // "Video2", 256 x 256
    kAssetCount
};

// Mouse areas of the quiz screen, numbered in the order they are defined.
enum MouseAreaNumber { kAreaAnswer1 = 0, kAreaAnswer4 = 3, kAreaCorner = 4, kAreaMedia = 5, kAreaVideoClose = 6 };

struct LayoutState {
    float scaleX = 1.0f;  // real pixels per virtual unit: the design is 1024 x 768
    float scaleY = 1.0f;
    Datafile* assetTable = nullptr;
    Bitmap* backgroundBitmap = nullptr;
    Bitmap* winnerBanner = nullptr;
    Bitmap* correctCounterPiece = nullptr;
    Bitmap* wrongCounterPiece = nullptr;
    Bitmap* questionBoxPiece = nullptr;
    Bitmap* answerBoxPiece[4] = {};
};
extern LayoutState layout;

// A virtual x or y in pixels: the product taken in extended precision, truncated toward zero.
inline int SX(long double x) { return (int)(x * (long double)layout.scaleX); }
inline int SY(long double y) { return (int)(y * (long double)layout.scaleY); }

Bitmap* Asset(int index);

// Where each answer box's saved piece goes back (virtual top-left corners).
inline constexpr int kAnswerBoxX[4] = {84, 595, 84, 595};
inline constexpr int kAnswerBoxY[4] = {425, 425, 575, 575};

void StartPlatform();          // opens the screen, computes the scale, loads the pictures
void ShowPleaseWait();
void BuildBackgroundPieces();
void DrawFooter();             // in the colour and size in force
void DrawMainFrame();
void ReleaseLayoutBitmaps();   // the datafile and every bitmap made here; safe to call twice
