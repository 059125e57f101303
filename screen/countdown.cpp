// countdown.cpp -- the dial fills clockwise one sector per second seen, from green towards red,
// with the seconds left in its middle.
#include "screen/countdown.h"

#include <cmath>

#include "core/layout.h"
#include "core/zorbi.h"
#include "platform/platform.h"

ClockState clockState;

namespace {

constexpr double kPi = 3.14159;  // the dial's angles are computed with this value

// The edge runs from just outside the inner ring to just inside the outer ring, so the ring
// circles are never drawn over.
void DrawEdge(int cx, int cy, int r, int degrees) {
    Point inner = DialPoint(cx, cy, r / 2 + 1, degrees);
    Point outer = DialPoint(cx, cy, (9 * r) / 10 - 1, degrees);
    DrawLine(inner.x, inner.y, outer.x, outer.y);
}

int NumberSize() { return (int)(35 * (long double)layout.scaleX); }

}  // namespace

// At 0 degrees the point is to the right, and screen y grows downward, so -90 is straight up and
// growing angles turn clockwise.
Point DialPoint(int centreX, int centreY, int radius, double degrees) {
    double theta = degrees * kPi / 180.0;
    return {(int)(centreX + radius * std::cos(theta)), (int)(centreY + radius * std::sin(theta))};
}

int32_t UpdateCountdown(int32_t cx, int32_t cy, int32_t r, int32_t seconds) {
    ClockState& c = clockState;
    // A fresh question draws the empty dial: a black disc, the rings, the full count, and a grey
    // band flood-filled between the two outer rings. The timing for this question is then reset.
    if (c.clockRestartPending) {
        HideMouse();
        SetColor(0);
        DrawCircleFill(cx, cy, r);
        SetColor(15);
        DrawCircle(cx, cy, r / 2);
        DrawCircle(cx, cy, r / 2 + 1);
        DrawCircle(cx, cy, (9 * r) / 10);
        DrawCircle(cx, cy, (9 * r) / 10 - 1);
        DrawCircle(cx, cy, r);
        SetDimText(NumberSize());
        CenterTextXY(cx, cy, NbToTxt(seconds));
        SetColorRGB(150, 150, 150);
        DrawFloodFill(cx + r - 2, cy);
        ShowScreen();
        ShowMouse();
        c.clockReferenceTime = ClockSeconds();
        c.sectorRed = 0;
        c.handAngle = -90;
        c.answerTime = -1;
        c.lastShownSecond = -1;
        c.clockRestartPending = 0;
    }

    c.clockLastReading = ClockSeconds();
    c.answerTime = (int32_t)difftime(c.clockLastReading, c.clockReferenceTime);
    const int32_t total = (int32_t)difftime(c.clockLastReading, c.quizStartTime);
    // The limit is measured from quizStartTime, not from this question, so it can end the quiz in
    // the middle of any question.
    if (total >= kQuizTimeLimitSeconds) FinishQuiz();

    // Each new second colours one sector: the edge at handAngle is drawn in the sector's colour,
    // then the area two degrees behind it, at three quarters of the radius, is flood-filled up to
    // the previous edge.
    if (c.answerTime != c.lastShownSecond) {
        HideMouse();
        SetColorRGB(c.sectorRed, 255 - c.sectorRed, 0);
        if (c.handAngle != -90) {
            DrawEdge(cx, cy, r, c.handAngle);
            Point seed = DialPoint(cx, cy, (3 * r) / 4, c.handAngle - 2);
            DrawFloodFill(seed.x, seed.y);
        }
        SetColor(15);
        // With seconds = 30 the step is 12 degrees, so only every third edge (-90, -54, -18, ...)
        // is a multiple of 9 and gets a white line.
        if (c.handAngle % 9 == 0) DrawEdge(cx, cy, r, c.handAngle);
        SetColor(0);
        SetDimText(NumberSize());
        // The black patch is sized for the number shown until now, which is never narrower than
        // the new, smaller one.
        const int w = OutTextLength(NbToTxt(seconds - c.lastShownSecond));
        const int h = TextHeight();
        DrawRectFill(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
        SetColor(15);
        CenterTextXY(cx, cy, NbToTxt(seconds - c.answerTime));
        c.handAngle += 360 / seconds;
        c.sectorRed += 255 / seconds;
        c.lastShownSecond = c.answerTime;
        ShowMouse();
        ShowScreen();
        ShowMouse();
    }
    return seconds - c.answerTime <= 0 ? -1 : c.answerTime;
}
