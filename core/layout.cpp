// layout.cpp -- start-up of the screen, the please-wait screen, the background pieces and the
// main frame with its six mouse areas.
#include "core/layout.h"
#include "core/text_util.h"

#include <cstdio>

#include "core/settings.h"
#include "core/zorbi.h"
#include "player/progress.h"

// The layout every screen reads. ResetProgramState and ReleaseLayoutBitmaps put it back to its
// defaults.
LayoutState layout;

// Indexes into the datafile that StartPlatform loads, so it has meaning only after that call.
Bitmap* Asset(int index) { return DataBitmap(layout.assetTable, index); }

// The graphics mode must be open before the scale is computed from GetMaxX and GetMaxY, and before
// the pictures are read.
void StartPlatform() {
    SpriteMode(1);
    DrawingMode(1);
    InitGraph(3, 2, 0);
    InitMouse();
    InitFont();
    SetFontMode(1);
    InitSound();
    SetExitKey(0);
    // 0.0009765625 is 1/1024, so both scales are real size over design size. At 1920 x 1080,
    // GetMaxX is 1919, giving scaleX 1.875 and scaleY 1.40625.
    layout.scaleX = (float)(GetMaxX() + 1) * 0.0009765625f;
    layout.scaleY = (float)(GetMaxY() + 1) / 768.0f;
    layout.assetTable = GetData("#");
    // A datafile with fewer than kAssetCount entries, or any unreadable entry, ends the program
    // here. Later draws can then rely on every Asset(i) being non-null.
    if (!layout.assetTable || DataCount(layout.assetTable) < kAssetCount)
        throw ProgramExit{1, "les images du programme sont introuvables (fichier du programme incomplet)"};
    for (int i = 0; i < kAssetCount; ++i)
        if (!Asset(i)) throw ProgramExit{1, "une image du programme est illisible"};
}

void ShowPleaseWait() {
    PutImageAdjust(Asset(kAssetMainScreen), 0, 0, GetMaxX(), GetMaxY());
    SetColor(0);
    DimText(2);
    CenterTextXY(GetMaxX() / 2, SY(255), "Vérification de la connexion à internet ...");
    DimText(0);
    OutCenterTextXY(GetMaxX() / 2, SY(280), "#iVeuillez patienter #...");
    ShowScreen();
}

// Stretches the main-screen picture over the whole screen, then copies the counter, question and
// answer areas out of it at their scaled places. Putting a piece back over its box wipes that box,
// as HandleClick does for an answer. This needs StartPlatform first for the scale and the
// pictures.
void BuildBackgroundPieces() {
    layout.backgroundBitmap = CreateBitmap(GetMaxX() + 1, GetMaxY() + 1);
    StretchBlit(Asset(kAssetMainScreen), layout.backgroundBitmap, 0, 0, 1024, 768, 0, 0, GetMaxX() + 1,
                GetMaxY() + 1);
    layout.winnerBanner = CreateBitmap(SX(780), SY(130));
    StretchBlit(Asset(kAssetBanner), layout.winnerBanner, 0, 0, 655, 274, 0, 0, SX(780), SY(130));
    layout.correctCounterPiece = CreateBitmap(SX(90), SY(75));
    layout.wrongCounterPiece = CreateBitmap(SX(90), SY(75));
    layout.questionBoxPiece = CreateBitmap(SX(844), SY(143));
    for (Bitmap*& piece : layout.answerBoxPiece) piece = CreateBitmap(SX(340), SY(95));
    Blit(layout.backgroundBitmap, layout.correctCounterPiece, SX(125), SY(100), 0, 0, SX(90), SY(75));
    Blit(layout.backgroundBitmap, layout.wrongCounterPiece, SX(810), SY(100), 0, 0, SX(90), SY(75));
    Blit(layout.backgroundBitmap, layout.questionBoxPiece, SX(90), SY(225), 0, 0, SX(844), SY(143));
    for (int k = 0; k < 4; ++k)
        Blit(layout.backgroundBitmap, layout.answerBoxPiece[k], SX(kAnswerBoxX[k]), SY(kAnswerBoxY[k]), 0, 0,
             SX(340), SY(95));
}

void DrawFooter() { CenterTextXY(GetMaxX() / 2, GetMaxY() - TextHeight(), settings::footerText); }

// Draws the pupil's name at the top, the footer and an "@" near the bottom-right corner. It then
// defines six mouse areas. Their order fixes the numbers in MouseAreaNumber: the four answer boxes
// are 0 to 3, the square around "@" is 4, and the media square is 5.
void DrawMainFrame() {
    HideMouse();
    PutImageAdjust(layout.backgroundBitmap, 0, 0, GetMaxX(), GetMaxY());
    SetUFormat("ASC8");
    SetColor(14);
    DimText(3);
    FormatText(scratch.textBuffer, "%s %s", player.lastName, player.firstName);
    TextXY(GetMaxX() / 2 - OutTextLength(scratch.textBuffer) / 2, 5, scratch.textBuffer);
    CopyPlayerDisplayNames();
    SetColor(0);
    DimText(1);
    DrawFooter();
    DimText(3);
    SetColor(0);
    // Offsets from the far screen edge are scaled by hand in extended precision, not through SX,
    // because SX would scale the absolute position.
    TextXY((int)(GetMaxX() - 40 * (long double)layout.scaleX), (int)(GetMaxY() - 50 * (long double)layout.scaleY), "@");
    ShowScreen();
    ShowMouse();
    InitMouse();
    DefineMouseArea(SX(84), SY(425), SX(424), SY(520));
    DefineMouseArea(SX(595), SY(425), SX(935), SY(520));
    DefineMouseArea(SX(84), SY(575), SX(424), SY(670));
    DefineMouseArea(SX(595), SY(575), SX(935), SY(670));
    DefineMouseArea((int)(GetMaxX() - 40 * (long double)layout.scaleX), (int)(GetMaxY() - 40 * (long double)layout.scaleY),
                    (int)(GetMaxX() - 10 * (long double)layout.scaleX), (int)(GetMaxY() - 10 * (long double)layout.scaleY));
    DefineMouseArea(SX(798), SY(233), SX(922), SY(357));
}

// After destroying everything, it resets the struct so that every pointer becomes null again and
// no freed pointer is left in it.
void ReleaseLayoutBitmaps() {
    UnloadDatafile(layout.assetTable);
    DestroyBitmap(layout.backgroundBitmap);
    DestroyBitmap(layout.winnerBanner);
    DestroyBitmap(layout.correctCounterPiece);
    DestroyBitmap(layout.wrongCounterPiece);
    DestroyBitmap(layout.questionBoxPiece);
    for (Bitmap*& piece : layout.answerBoxPiece) DestroyBitmap(piece);
    layout = LayoutState{};
}
