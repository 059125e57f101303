// feedback.cpp -- counters, feedback samples and the wiping of boxes from their saved pieces.
#include "screen/feedback.h"

#include "core/layout.h"
#include "core/zorbi.h"
#include "platform/platform.h"

FeedbackState feedback;

namespace {

void PutPieceBack(Bitmap* piece, int x, int y) {
    HideMouse();
    PutImage(piece, SX(x), SY(y));
    ShowScreen();
    ShowMouse();
}

// The saved piece at design y 100 covers the old number before the new count is written, centred
// at y 137.
void RedrawCounter(Bitmap* piece, int pieceX, int centreX, int count) {
    HideMouse();
    PutImage(piece, SX(pieceX), SY(100));
    DimText(4);
    SetColor(0);
    CenterTextXY(SX(centreX), SY(137), NbToTxt(count));
    ShowScreen();
    ShowMouse();
}

}  // namespace

void RestoreAnswerBox(int k) {
    if (k >= 1 && k <= 4) {
        PutPieceBack(layout.answerBoxPiece[k - 1], kAnswerBoxX[k - 1], kAnswerBoxY[k - 1]);
    } else {
        HideMouse();
        ShowScreen();
        ShowMouse();
    }
}

void RestoreQuestionBox() { PutPieceBack(layout.questionBoxPiece, 90, 225); }

void ShowCorrectFeedback() {
    RedrawCounter(layout.correctCounterPiece, 125, 170, session.correctCount);
    PlayFeedbackSound("correct.mp3");
}

void ShowWrongFeedback() {
    RedrawCounter(layout.wrongCounterPiece, 810, 855, session.wrongCount);
    PlayFeedbackSound("incorrect.mp3");
}

void PlayFeedbackSound(const char* name) {
    if (feedback.feedbackSoundOn == 1) PlaySoundUntilInput(name);
}

// PlaySnd is called again on each pass until it returns 1 or input arrives; StopSnd runs in every
// case.
void PlaySoundUntilInput(const char* name) {
    for (;;) {
        int ended = PlaySnd(name, 0);
        if (GetMouseButton() == 1) break;
        if (KeyPressed() == 1) break;
        if (ended == 1) break;
    }
    StopSnd(name);
}

// There are two loops: first until a button is down, then until all buttons are up, so the same
// click cannot end the next wait. A key pressed meanwhile refreshes the screen and is emptied from
// the buffer.
void WaitClickOrKey() {
    int button;
    do {
        button = GetMouseButton();
        if (KeyPressed()) {
            ShowScreen();
            ClearKeyBuf();
        }
    } while (button == 0);
    while (GetMouseButton() != 0) {
        if (KeyPressed()) {
            ShowScreen();
            ClearKeyBuf();
        }
    }
}
