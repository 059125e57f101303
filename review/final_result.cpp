// final_result.cpp -- the score with a farewell, then the credits until a key, then the end.
#include <cstdlib>

#include "core/config.h"
#include "core/layout.h"
#include "core/settings.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "platform/platform.h"
#include "review/correction.h"

void ShowCredits() {
    HideMouse();
    Clear();
    PutImageAdjust(Asset(kAssetBackdrop), 0, 0, GetMaxX(), GetMaxY());

    const long double sx = layout.scaleX, sy = layout.scaleY;
    SetColor(1);
    // Two rectangles one pixel apart make the outer frame two pixels thick; every offset is in
    // design pixels times the layout scale.
    DrawRectangle((int)(140 * sx), (int)(170 * sy), (int)(GetMaxX() - 140 * sx), (int)(GetMaxY() - 170 * sy));
    DrawRectangle((int)(141 * sx), (int)(171 * sy), (int)(GetMaxX() - 141 * sx), (int)(GetMaxY() - 171 * sy));

    // An inner frame whose corners are cut inward by quarter circles.
    const int x1 = (int)(145 * sx), y1 = (int)(175 * sy);
    const int x2 = (int)(GetMaxX() - 145 * sx), y2 = (int)(GetMaxY() - 175 * sy);
    // Each arc is centred on a corner of the inner frame itself, so with radius r it curves
    // inward; the straight sides stop r short of each corner to meet the arcs.
    const int r = (int)(10 * sy);
    DrawLine(x1 + r, y1, x2 - r, y1);
    DrawArc(x2, y1, 180, 270, r);
    DrawLine(x1, y1 + r, x1, y2 - r);
    DrawArc(x2, y2, 90, 180, r);
    DrawLine(x1 + r, y2, x2 - r, y2);
    DrawArc(x1, y2, 0, 90, r);
    DrawLine(x2, y1 + r, x2, y2 - r);
    DrawArc(x1, y1, -90, 0, r);

    SetUFormat("ASC8");
    SetColor(12);
    DimText(2);
    int TH = TextHeight();
    CenterTextXY(GetMaxX() / 2, (int)(TH + 200 * sy), "DEMONSTRATION DU 'ZORBI AU COLLEGE'");

    DimText(1);
    TH = TextHeight();
    struct CreditLine {
        long double f;
        int colour;
        const char* text;
    };
    const CreditLine lines[] = {
        {3.5L, 10, settings::creditAuthorLine},
        {4.5L, 10, "à l'aide de la bibliothèque 'Tavrix 4.4' :"},
        {6.5L, 13, settings::creditLibraryAddressLine},
        {8.5L, 14, settings::creditSchoolLine},
        {9.5L, 14, settings::creditSchoolSiteLine},
        {10.5L, 14, settings::creditContactLine},
    };
    for (const CreditLine& line : lines) {
        SetColor(line.colour);
        // Rows are placed at multiples of the smaller text height below 200 scaled pixels: with TH
        // = 20 and sy = 1, the row at 3.5 lands at y = 270.
        CenterTextXY(GetMaxX() / 2, (int)(TH * line.f + 200 * sy), line.text);
    }
    ShowScreen();
}

void ShowFinalResult() {
    // Keys and a held mouse button left over from the correction screens are discarded first, so
    // the ReadKey below waits for a new key press.
    ClearKeyBuf();
    while (GetMouseButton() != 0) {
    }
    HideMouse();
    PutImageAdjust(Asset(kAssetBackdrop), 0, 0, GetMaxX(), GetMaxY());

    SetColor(15);
    DrawRectangle(0, 0, GetMaxX(), GetMaxY());
    DrawRectangle(4, 4, GetMaxX() - 4, GetMaxY() - 4);

    SetColor(12);
    DimText(4);
    int TH = TextHeight();
    const int q = GetMaxY() / 4;
    const int cx = GetMaxX() / 2;
    // The box is measured on the label with "XX" added on both sides, which gives two letters of
    // margin at this size.
    const int L = OutTextLength("XXRésultat obtenu :XX");
    DrawRectangle(cx - L / 2, q - TH, cx + L / 2, q + TH);
    CenterTextXY(cx, q - TH / 2, "Résultat obtenu :");
    FormatText(scratch.textBuffer, "%d/%d", atoi(session.correctCountText), gameConfig.questionCount);
    CenterTextXY(cx, q + TH / 2, scratch.textBuffer);

    SetColor(15);
    DimText(5);
    TH = TextHeight();
    CenterTextXY(cx, GetMaxY() / 2 - TH / 2, "A bientôt pour un nouveau");
    CenterTextXY(cx, GetMaxY() / 2 + TH / 2, "test de vos connaissances !");

    const long double sx = layout.scaleX, sy = layout.scaleY;
    PutImageAdjust(Asset(kAssetQuestionMark), (int)(cx - 75 * sx), (int)((3 * GetMaxY()) / 4 - 75 * sy),
                   (int)(150 * sx), (int)(150 * sy));
    ShowScreen();
    // The score stays alone for two seconds before the credits replace it.
    Delay(2000);

    ShowCredits();
    ReadKey();

    // After the key, mouse, font, sound and graphics are released, and a ProgramExit is thrown
    // instead of returning, as the function is declared never to return.
    ReleaseLayoutBitmaps();
    CloseMouse();
    CloseFont();
    ClearKeyBuf();
    while (GetMouseButton() != 0) {
    }
    CloseSound();
    CloseGraph();
    throw ProgramExit{0, ""};
}
