// name_entry.cpp -- the introduction of the demonstration and the two names typed by the pupil.
#include "player/name_entry.h"

#include <cstdio>

#include "core/config.h"
#include "core/text_util.h"
#include "core/layout.h"
#include "core/zorbi.h"
#include "platform/platform.h"
#include "player/progress.h"

// Converts in place, ASCII letters only: subtracting 32 maps 'a'..'z' onto 'A'..'Z', and bytes
// outside that range are left as typed.
void UppercaseLastName(char* name) {
    for (char* p = name; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 32);
}

// Lowercases every ASCII capital first, then raises only the first letter, so "jEAN" becomes
// "jean" and then "Jean"; an empty string is left unchanged because name[0] is the terminator.
void CapitaliseFirstName(char* name) {
    for (char* p = name; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = (char)(*p + 32);
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = (char)(name[0] - 32);
}

namespace {

// Asks one name: a green underline under its label, the entry, then the underline turns black.
void AskOneName(const char* label, const char* labelWithSpace, int labelY, char* name) {
    const int underlineY = labelY + TextHeight();  // under the label's line
    SetColor(10);
    // The width is taken from the label without its trailing space, so the underline spans only
    // the words.
    int width = OutTextLength(label);
    DrawLine(50, underlineY, 50 + width, underlineY);
    ShowScreen();
    // The cursor starts after the spaced label, so the typed name sits one space past the colon.
    MoveTo(50 + OutTextLength(labelWithSpace), labelY);
    // An empty entry is not accepted; ReadLn is repeated until at least one character is given.
    ReadLn(name);
    while (name[0] == 0) ReadLn(name);
    // Redrawing the same line in colour 0 recolours exactly the pixels drawn green above.
    SetColor(0);
    DrawLine(50, underlineY, 50 + width, underlineY);
}

}  // namespace

void AskPlayerName() {
    const int W = GetMaxX(), H = GetMaxY();
    PutImageAdjust(Asset(kAssetBackdrop), 0, 0, W, H);

    DimText(4);
    SetColor(12);
    CenterTextXY(W / 2, TextHeight(), "'ZORBI AU COLLEGE - (DEMONSTRATION)'");
    SetUFormat("ASC8");
    DimText(2);
    int h = TextHeight();
    SetColor(14);
    CenterTextXY(W / 2, 3 * h, " --> Les questions posées dans ce 'Zorbi' sont extraites");
    CenterTextXY(W / 2, 4 * h, " de celles posées aux élèves lors du 'Zorbi du collège'");
    SetUFormat("ASC8");
    SetColor(7);
    CenterTextXY(W / 2, 6 * h, "Veuillez renseigner votre nom et votre prénom ...");
    CenterTextXY(W / 2, 7 * h, "( sans accent ! / Appuyez sur entrée à chaque saisie.)");
    DimText(4);
    h = TextHeight();
    SetColor(9);
    TextXY(50, H / 2 - h, "Votre nom : ");
    TextXY(50, H / 2, "Votre prénom : ");

    // The offsets are scaled from the right and bottom edges: 220 scaled units from the right,
    // with the image 200 wide, leaves a 20-unit margin.
    PutImageAdjust(Asset(kAssetQuestion), (int)(W - 220 * (long double)layout.scaleX),
                   (int)(H - 420 * (long double)layout.scaleY), SX(200), SY(400));

    DimText(1);
    SetColor(14);
    OutCenterTextXY(W / 2, SY(530), "Appuyez sur #b'ALT+F4'# si vous souhaitez recommencer votre saisie !");
    SetColor(13);
    h = TextHeight();
    FormatText(scratch.textBuffer, "Cette démonstration comporte %s questions.",
             gameConfig.questionCountText);
    // The three notices stack upward from the bottom edge at H-3h, H-2h and H-h, using the size-1
    // text height.
    CenterTextXY(W / 2, H - 3 * h, scratch.textBuffer);
    FormatText(scratch.textBuffer,
             "Vous disposez de %d secondes pour répondre à chaque question.", gameConfig.timePerQuestion);
    CenterTextXY(W / 2, H - 2 * h, scratch.textBuffer);
    CenterTextXY(W / 2, H - h, "La réponse sera considérée fausse si le temps imparti est dépassé !");
    ShowScreen();
    ClearKeyBuf();

    DimText(4);
    SetUFormat("UTF8");
    // h must be recomputed at size 4 so the entry rows match the labels drawn at H/2-h and H/2.
    h = TextHeight();
    AskOneName("Votre nom :", "Votre nom : ", H / 2 - h, player.lastName);
    UppercaseLastName(player.lastName);
    AskOneName("Votre prénom :", "Votre prénom : ", H / 2, player.firstName);
    CapitaliseFirstName(player.firstName);

    SetColor(10);
    InitMouse();
    ClearKeyBuf();
}
