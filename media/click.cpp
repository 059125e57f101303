// click.cpp -- click dispatch on the question screen, the full-screen picture view and the pause
// bookkeeping of the countdown.
#include "media/click.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/config.h"
#include "core/text_util.h"
#include "core/layout.h"
#include "core/zorbi.h"
#include "platform/platform.h"
#include "questions/bank.h"
#include "screen/countdown.h"
#include "screen/feedback.h"
#include "screen/question_screen.h"

// Flags for the question's media. imageShown stops a picture from being zoomed twice.
MediaFlags media;

// Compares case-insensitively, so ".GIF" matches ".gif". In "a.b/c" the last dot is followed by
// '/', so that path has no extension.
bool HasExtension(const char* path, const char* extension) {
    const char* dot = strrchr(path, '.');
    // The extension belongs to the file name, not to a folder of its path.
    if (!dot || strchr(dot, '/')) return false;
    return strcasecmp(dot, extension) == 0;
}

// Rejects an empty name, a leading slash or backslash, any "..", and any byte below 32. For
// example, "img.png" passes, while "../x.png" and "/x.png" fail.
bool IsSafeMediaName(const char* name) {
    if (!name[0] || name[0] == '/' || name[0] == '\\') return false;
    if (strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p)
        if ((unsigned char)*p < 32) return false;
    return true;
}

// A picture at least as wide as it is tall takes the full scaled width, and a taller one takes the
// full scaled height. The other side keeps the picture's ratio, and the result is centred. At
// scale 1 on 1024 x 768, a 300 x 400 picture gets H 768 and W 576, placed at x (1023 - 576) / 2 =
// 223.5, truncated to 223, and y -0.5, truncated to 0.
ZoomPlacement FitPicture(int w, int h) {
    long double W, H;
    if (w >= h) {
        W = 1024 * (long double)layout.scaleX;
        H = h * W / w;
    } else {
        H = 768 * (long double)layout.scaleY;
        W = w * H / h;
    }
    long double x = (GetMaxX() - W) * 0.5L;
    long double y = (GetMaxY() - H) * 0.5L;
    return {(int)x, (int)y, (int)W, (int)H};
}

namespace {

// A filled box as wide as the longest line plus 5 scaled units on each side. It runs from four
// text heights above the bottom, and the three lines are written inside it.
void DrawZoomNotice() {
    DimText(0);
    SetColor(15);
    const char* stopped = "Le chronomètre est arrêté pendant l'affichage de l'image !";
    const int L = OutTextLength(stopped);
    const int TH = TextHeight();
    const int left = (int)((GetMaxX() / 2 - L / 2) - 5 * (long double)layout.scaleX);
    const int top = GetMaxY() - 4 * TH;
    const int right = (int)((L / 2 + GetMaxX() / 2) + 5 * (long double)layout.scaleX);
    const int bottom = (int)(GetMaxY() - 2 * (long double)layout.scaleY);
    DrawRectFill(left, top, right, bottom);
    SetColor(0);
    DrawRectangle(left, top, right, bottom);
    CenterTextXY(GetMaxX() / 2, GetMaxY() - 3 * TH, "Remarques :");
    CenterTextXY(GetMaxX() / 2, GetMaxY() - 2 * TH, stopped);
    CenterTextXY(GetMaxX() / 2, GetMaxY() - TH, "Pour répondre à la question posée, cliquez !");
}

// The image is zoomed only when all of these hold: a name is given, it does not begin with '_', it
// passes IsSafeMediaName, the file exists, and imageShown is still 0. The path is built in
// scratch.textBuffer, which is where ShowPictureZoom reads it. The sound and then the video are
// played after the image.
void RunMediaSequence() {
    const QuestionRecord& record = questionBank[session.currentQuestion];
    if (record.questionImage[0] && record.questionImage[0] != '_') {
        FormatText(scratch.textBuffer, "%squestions//images//%s", baseFolder,
                 record.questionImage);
        if (IsSafeMediaName(record.questionImage) && ModeAccessFile(scratch.textBuffer, 0) == 1 &&
            media.imageShown == 0)
            ShowPictureZoom();
        ClearKeyBuf();
        while (GetMouseButton() != 0) {
        }
        ShowScreen();
        ShowMouse();
    }
    if (record.questionSound[0]) PlaySoundExtract();
    if (record.questionVideo[0]) PlayVideoExtract();
}

}  // namespace

uint8_t HandleClick() {
    const int area = GetMouseArea();
    HideMouse();
    if (area >= kAreaAnswer1 && area <= kAreaAnswer4) {
        const int k = area + 1;
        // Putting the saved piece back wipes the box before it is redrawn with answer k marked.
        PutImage(layout.answerBoxPiece[area], SX(kAnswerBoxX[area]), SY(kAnswerBoxY[area]));
        DrawQuestionScreen((uint8_t)k);
        ShowScreen();
        ShowMouse();
        Delay(1000);
        return (uint8_t)(k - 1);
    }
    if (area == kAreaCorner) {
        ShowScreen();
        ShowMouse();
        return click::Corner;
    }
    if (area == kAreaMedia) {
        RunMediaSequence();
        // Clicks made while a medium was open were meant for it (a press beside the video, say):
        // none of them is to answer the question once it closes.
        ClickMouse();
        return click::Media;
    }
    ShowScreen();
    ShowMouse();
    return click::Outside;
}

// Saves the whole screen, fills it, and shows the picture fitted by FitPicture. A GIF is redrawn
// every 100 ms until a key or mouse button 1 or 2 is pressed. Any other picture waits for a click
// or key. The saved screen is then put back, the picture is marked as shown, and the clock pause
// is closed.
void ShowPictureZoom() {
    const char* path = scratch.textBuffer;
    const bool animated = HasExtension(path, ".gif");
    // OwnedBitmap frees both bitmaps on every return, including the early one for an unreadable
    // picture.
    OwnedBitmap saved(GetImage(0, 0, GetMaxX(), GetMaxY()));
    OwnedBitmap picture(GetDataIMG(path, 0));
    // A file that is there but is no picture we can read: nothing to show, nothing counted.
    if (!picture) return;
    SetColor(15);
    DrawRectFill(0, 0, GetMaxX(), GetMaxY());
    const ZoomPlacement at = FitPicture(BitmapWidth(picture.get()), BitmapHeight(picture.get()));
    if (animated) {
        int frameState = -1;
        while (KeyPressed() != 1 && GetMouseButton() != 1 && GetMouseButton() != 2) {
            ShowGIFAdjust(path, at.x, at.y, at.width, at.height, &frameState);
            DrawZoomNotice();
            Delay(100);
            ShowScreen();
        }
        FreeGIFS();
        ClickMouse();
    } else {
        PutImageAdjust(picture.get(), at.x, at.y, at.width, at.height);
        DrawZoomNotice();
        ShowScreen();
        ShowMouse();
        WaitClickOrKey();
    }
    PutImage(saved.get(), 0, 0);
    ShowScreen();
    picture.reset();
    saved.reset();
    media.imageShown = 1;
    EndClockPause();
}

// The last reading before the pause is taken as its start, and the reference time moves forward by
// the pause length. For example, if the last reading was 100 and now is 112, the reference gains
// 12, so time measured from it leaves out those 12 seconds.
void EndClockPause() {
    media.pauseStartTime = clockState.clockLastReading;
    clockState.clockLastReading = ClockSeconds();
    clockState.clockReferenceTime += (time_t)difftime(clockState.clockLastReading, media.pauseStartTime);
}
