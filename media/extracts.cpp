// extracts.cpp -- the question's sound and video extracts: each plays once per question, over
// the question screen, with the countdown paused meanwhile.
#include "core/config.h"
#include "core/layout.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "media/click.h"
#include "platform/platform.h"
#include "questions/bank.h"
#include "screen/feedback.h"

namespace {

// Closes the video when a closed window unwinds through the extract, before the sound output
// goes; closing it twice is harmless.
struct VideoCloser {
    ~VideoCloser() { CloseVideo(); }
};

long double ScaleX() { return (long double)layout.scaleX; }
long double ScaleY() { return (long double)layout.scaleY; }

// Formats the extract's path into the scratch text; true when it may be played: a name that stays
// in its folder, a file that is there, and not played yet for this question.
bool ExtractOffered(const char* folder, const char* name, uint8_t played) {
    FormatText(scratch.textBuffer, "%squestions//%s//%s", baseFolder, folder, name);
    return IsSafeMediaName(name) && ModeAccessFile(scratch.textBuffer, 0) == 1 && played == 0;
}

}  // namespace

void PlaySoundExtract() {
    const QuestionRecord& record = questionBank[session.currentQuestion];
    if (!ExtractOffered("sons", record.questionSound, media.soundPlayed)) return;
    char path[sizeof scratch.textBuffer];
    CopyText(path, scratch.textBuffer);
    const bool mp3 = HasExtension(path, ".mp3");

    SetUFormat("ASC8");
    HideMouse();
    const int halfY = GetMaxY() / 2;
    const int left = SX(250);
    const int top = (int)(halfY - 50 * ScaleY());
    const int right = SX(774);
    const int bottom = (int)(halfY + 50 * ScaleY());
    OwnedBitmap saved(GetImage(left, top, right, bottom));

    SetColor(0);
    DrawRectFill(left, top, right, bottom);
    SetColor(14);
    DrawRectangle(left, top, right, bottom);
    DrawRectangle(SX(252), (int)(halfY - 48 * ScaleY()), SX(772), (int)(halfY + 48 * ScaleY()));

    DimText(0);
    const int TH = TextHeight();
    auto lineY = [&](int n) { return (int)((halfY - 50 * ScaleY()) + n * TH); };
    SetColor(12);
    CenterTextXY(GetMaxX() / 2, lineY(1), "Remarques :");
    SetColor(9);
    CenterTextXY(GetMaxX() / 2, lineY(2), "Le chronomètre est arrêté pendant la lecture de cet extrait sonore !");
    CenterTextXY(GetMaxX() / 2, lineY(3), "Cet extrait n'est écoutable qu'une seule fois !");
    CenterTextXY(GetMaxX() / 2, lineY(4), "Pour répondre à la question posée, cliquez !");
    ShowScreen();
    ShowMouse();
    // The press on the loudspeaker is still held: it must not be the one that stops the sound.
    while (GetMouseButton() != 0) {
    }

    if (mp3) {
        for (;;) {
            if (GetMouseButton() == 1) break;
            if (GetMouseButton() == 2) break;
            PlaySnd(path, 0);
        }
    } else {
        PlaySnd(path, 0);
        WaitClickOrKey();
    }

    HideMouse();
    PutImage(saved.get(), left, top);
    ShowScreen();
    ShowMouse();
    saved.reset();

    StopSnd(path);
    media.soundPlayed = 1;
    WaitClickOrKey();
    EndClockPause();
}

void PlayVideoExtract() {
    const QuestionRecord& record = questionBank[session.currentQuestion];
    if (!ExtractOffered("videos", record.questionVideo, media.videoPlayed)) return;

    HideMouse();
    VideoCloser closer;
    OpenVideo(scratch.textBuffer);
    OwnedBitmap saved(GetImage(0, 0, GetMaxX(), GetMaxY()));
    PutImageAdjust(Asset(kAssetBackdrop), 0, 0, GetMaxX(), GetMaxY());

    const int cx = GetMaxX() / 2, cy = GetMaxY() / 2;
    SetColor(15);
    DrawRectangle(cx - 203, cy - 153, cx + 203, cy + 153);
    DrawRectangle(cx - 205, cy - 155, cx + 205, cy + 155);
    PutImageAdjust(Asset(kAssetFilmPicture), SX(10), SY(10), SX(100), SY(100));

    // The close cross, top right; pressing it ends the extract.
    const int crossLeft = (int)(GetMaxX() - 50 * ScaleX() - 30 * ScaleX());
    PutImageAdjust(Asset(kAssetIncorrect), crossLeft, (int)(30 * ScaleY()), (int)(50 * ScaleX()), (int)(50 * ScaleY()));
    SetColor(12);
    DefineMouseArea(crossLeft, (int)(30 * ScaleY()), (int)(GetMaxX() - 30 * ScaleX()), (int)(80 * ScaleY()));
    SetColor(15);

    // The question above the picture: its first line, and its third when it has one.
    const int questionY = GetMaxY() / 4 - 75;
    if (!record.questionLine[2][0]) {
        SetDimText((int)(30 * ScaleY() * 1.2));
        OutCenterTextXY(cx, questionY, record.questionLine[0]);
    } else {
        SetDimText((int)(28 * ScaleY() * 1.2));
        const int TH = TextHeight();
        OutCenterTextXY(cx, questionY - TH, record.questionLine[0]);
        OutCenterTextXY(cx, questionY, record.questionLine[2]);
    }

    SetColor(0);
    DimText(0);
    const int TH = TextHeight();
    const int base = (3 * GetMaxY() + 300) / 4;
    OutCenterTextXY(cx, base - TH, "#uRemarques :#");
    CenterTextXY(cx, base, "Le chronomètre est arrêté pendant la lecture de cette vidéo !");
    CenterTextXY(cx, base + TH, "Cet extrait n'est visualisable qu'une seule fois !");
    CenterTextXY(cx, base + 2 * TH,
                 "Pour répondre à la question posée, cliquez sur la croix ou attendre la fin de l'extrait vidéo.");
    ShowScreen();
    ShowMouse();

    for (;;) {
        const bool pressed = GetMouseArea() == kAreaVideoClose && GetMouseButton() == 1;
        if (GetVideoCurrentTime() == GetVideoEndTime()) {
            PlayVideo(cx - 200, cy - 150, 400, 300, 0);
            break;
        }
        PlayVideo(cx - 200, cy - 150, 400, 300, 0);
        if (pressed) break;
    }

    CloseVideo();
    DestroyMouseArea(kAreaVideoClose);
    media.videoPlayed = 1;
    PutImage(saved.get(), 0, 0);
    ShowScreen();
    saved.reset();
    EndClockPause();
}
