// The question screen's layout, the countdown dial and the end screens, drawn on the headless frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/layout.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "media/click.h"
#include "questions/bank.h"
#include "review/correction.h"
#include "screen/countdown.h"
#include "screen/question_screen.h"
#include "tests/headless_fixture.h"

#include <stb_image.h>

#include "platform/headless/headless.h"
#include "platform/internal.h"
#include "core/config.h"

namespace {

class Screen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        layout = LayoutState{};
        layout.scaleX = (float)(GetMaxX() + 1) * 0.0009765625f;
        layout.scaleY = (float)(GetMaxY() + 1) / 768.0f;
    }
    void TearDown() override {
        ReleaseLayoutBitmaps();
        HeadlessTest::TearDown();
    }
};

TEST_F(Screen, LinesArePlacedAroundTheBlockCentre) {
    BlockLayout answer = LayOutAnswer(2, false, "deux", 612);
    ASSERT_EQ(TextHeight(), 30);  // size 25
    EXPECT_EQ(answer.lineY[0], 597);
    EXPECT_EQ(answer.lineY[1], 627);
    BlockLayout question = LayOutQuestion(3, 296);
    ASSERT_EQ(TextHeight(), 33);  // size 28
    EXPECT_EQ(question.lineY[0], 274);
    EXPECT_EQ(question.lineY[1], 296);
    EXPECT_EQ(question.lineY[2], 318);
    EXPECT_EQ(LayOutQuestion(1, 296).size, 30);
    BlockLayout threeLines = LayOutAnswer(3, false, "x", 472);
    EXPECT_EQ(threeLines.lineY[0], 472 - (4 * TextHeight()) / 5);
}

TEST_F(Screen, BesideAPictureAOneLineAnswerOver22CharactersIsSmaller) {
    const std::string twentyTwo(22, 'a'), twentyThree(23, 'a');
    EXPECT_EQ(LayOutAnswer(1, true, twentyTwo.c_str(), 472).size, 28);
    EXPECT_EQ(LayOutAnswer(1, true, twentyThree.c_str(), 472).size, 25);
    EXPECT_EQ(LayOutAnswer(1, false, twentyThree.c_str(), 472).size, 28);
    EXPECT_EQ(LayOutAnswer(2, true, "a", 472).size, 25);
}

TEST_F(Screen, OnlyLinesThatFollowEachOtherAreDrawn) {
    EXPECT_EQ(LinesDrawn("a", "", "c"), 1);  // line 2 without line 1 is not drawn
    EXPECT_EQ(LinesDrawn("a", "b", ""), 2);
    EXPECT_EQ(LinesDrawn("a", "b", "c"), 3);
    EXPECT_EQ(LinesDrawn("", "", ""), 1);
}

// The dial of a question, redrawn once per second of virtual time.
class Dial : public Screen {
protected:
    static constexpr int cx = 160, cy = 296, r = 60;

    void Start() {
        clockState = ClockState{};
        clockState.quizStartTime = ClockSeconds();
    }
    int32_t NextSecond(int32_t seconds) {
        Delay(1000);
        return UpdateCountdown(cx, cy, r, seconds);
    }
};

TEST_F(Dial, ThirtySecondsAdvanceTwelveDegreesAndEightRedPerSecond) {
    Start();
    EXPECT_EQ(UpdateCountdown(cx, cy, r, 30), 0);
    EXPECT_EQ(clockState.handAngle, -78);  // the first redraw fills nothing and moves one step
    for (int second = 1; second < 30; ++second) {
        EXPECT_EQ(NextSecond(30), second);
        EXPECT_EQ(clockState.handAngle, -90 + 12 * (second + 1));
        EXPECT_EQ(clockState.sectorRed, 8 * (second + 1));
    }
    EXPECT_EQ(NextSecond(30), -1);  // the last sector at 270 degrees, then the time out
    EXPECT_EQ(clockState.answerTime, 30);
    EXPECT_EQ(UpdateCountdown(cx, cy, r, 30), -1);
}

TEST_F(Dial, TicksMarkEveryEdgeOnAMultipleOfNineDegrees) {
    Start();
    UpdateCountdown(cx, cy, r, 30);
    for (int second = 1; second <= 6; ++second) NextSecond(30);
    // Edges so far at -78, -66, -54, -42, -30, -18: the ones at -54 and -18 are white.
    // Halfway along an edge, is any pixel next to its line white?
    auto whiteEdge = [&](int degrees) {
        Point p = DialPoint(cx, cy, (r / 2 + 1 + (9 * r) / 10 - 1) / 2, degrees);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (FramePixel(p.x + dx, p.y + dy) == 0xFFFFFFu) return true;
        return false;
    };
    EXPECT_TRUE(whiteEdge(-54));
    EXPECT_TRUE(whiteEdge(-18));
    EXPECT_FALSE(whiteEdge(-66));
    EXPECT_FALSE(whiteEdge(-42));
    // The filled sectors run from green towards red.
    Point first = DialPoint(cx, cy, (3 * r) / 4, -84);
    EXPECT_EQ(FramePixel(first.x, first.y), 0x08F700u);  // the first sector: red 8, green 247
}

TEST_F(Dial, LongQuestionsTakeSmallerStepsOrNone) {
    struct Case {
        int seconds, step;
    } cases[] = {{20, 18}, {121, 2}, {180, 2}, {361, 0}, {900, 0}};
    for (const Case& c : cases) {
        Start();
        UpdateCountdown(cx, cy, r, c.seconds);
        NextSecond(c.seconds);
        NextSecond(c.seconds);
        EXPECT_EQ(clockState.handAngle, -90 + 3 * c.step) << c.seconds;
    }
    // Above 360 seconds no sector is ever filled: the track stays black.
    Point track = DialPoint(cx, cy, (3 * r) / 4, -80);
    EXPECT_EQ(FramePixel(track.x, track.y), 0x000000u);
}

TEST_F(Dial, AMediaPauseIsLeftOutOfTheAnswerTime) {
    Start();
    UpdateCountdown(cx, cy, r, 30);
    for (int second = 1; second <= 10; ++second) NextSecond(30);
    Delay(40000);  // a picture looked at for 40 seconds
    EndClockPause();
    EXPECT_EQ(UpdateCountdown(cx, cy, r, 30), 10);
}

TEST(Zoom, PicturesFitTheScreenKeepingTheirProportions) {
    layout.scaleX = layout.scaleY = 1.0f;
    // Without a frame the screen is taken as 1024 x 768.
    struct Case {
        int w, h;
        ZoomPlacement expected;
    } cases[] = {
        {400, 300, {0, 0, 1024, 768}},
        {300, 400, {223, 0, 576, 768}},
        {800, 200, {0, 255, 1024, 256}},
        {100, 100, {0, -128, 1024, 1024}},  // square: as wide as the screen, cut at the edges
    };
    for (const Case& c : cases) {
        ZoomPlacement at = FitPicture(c.w, c.h);
        EXPECT_EQ(at.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(at.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(at.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(at.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST(MediaNames, ExtensionsIgnoreCaseAndNamesStayInTheirFolder) {
    EXPECT_TRUE(HasExtension("questions//images//Photo.GIF", ".gif"));
    EXPECT_FALSE(HasExtension("questions//images//photo.jpg", ".gif"));
    EXPECT_TRUE(HasExtension("Extrait.MP3", ".mp3"));
    EXPECT_FALSE(HasExtension("questions//images//gif", ".gif"));  // no "." in the name
    EXPECT_FALSE(HasExtension(".//InfosZorbi//questions//images//carte", ".gif"));
    for (const char* safe : {"carte.png", "_carte.png", "une image.jpg"}) EXPECT_TRUE(IsSafeMediaName(safe)) << safe;
    for (const char* unsafe : {"", "../infos/infos_jeu", "/etc/passwd", "a/../../b.png", "\\x.png"})
        EXPECT_FALSE(IsSafeMediaName(unsafe)) << unsafe;
}

TEST(Correction, AnswerColoursFollowTheOutcome) {
    QuestionRecord record{};
    CopyText(record.correctAnswer, "4");
    struct Case {
        uint8_t state;
        int colours[4];
    } cases[] = {
        {64, {0, 0, 0, 10}},  // right
        {2, {0, 12, 0, 10}},  // answer 2 chosen, 4 expected
        {5, {0, 0, 0, 10}},   // timed out
        {0, {0, 0, 0, 10}},   // never reached
    };
    for (const Case& c : cases) {
        record.resultState = c.state;
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(AnswerColour(record, k), c.colours[k - 1]) << (int)c.state << " " << k;
    }
}

TEST_F(Screen, TheCreditsFrameHasQuarterCircleCorners) {
    layout.assetTable = GetData("#");
    ASSERT_NE(layout.assetTable, nullptr);
    ShowCredits();
    const unsigned blue = 0x0000AAu;
    EXPECT_EQ(FramePixel(500, 175), blue);  // top edge
    EXPECT_EQ(FramePixel(500, 592), blue);  // bottom edge
    EXPECT_EQ(FramePixel(145, 380), blue);  // left edge
    EXPECT_EQ(FramePixel(878, 380), blue);  // right edge
    EXPECT_EQ(FramePixel(868, 175), blue);  // where the top edge meets the top-right arc
    EXPECT_EQ(FramePixel(878, 185), blue);  // where that arc meets the right edge
    EXPECT_NE(FramePixel(877, 176), blue);  // the corner itself is cut
    EXPECT_EQ(FramePixel(140, 300), blue);  // the outer double frame
    EXPECT_EQ(FramePixel(141, 300), blue);
}

TEST_F(Screen, TheScoreBoxAndItsPictureSitWhereTheyBelong) {
    layout.assetTable = GetData("#");
    ASSERT_NE(layout.assetTable, nullptr);
    // The picture as it should appear: 150 x 150 with its top-left corner at (436, 500).
    Bitmap* expected = CreateBitmap(150, 150);
    StretchBlit(Asset(kAssetQuestionMark), expected, 0, 0, 200, 218, 0, 0, 150, 150);
    std::vector<unsigned> picture;
    for (int y = 10; y < 150; y += 35)
        for (int x = 10; x < 150; x += 35) {
            int pixel = getpixel(AsAllegro(expected), x, y);
            picture.push_back((unsigned)getr32(pixel) << 16 | (unsigned)getg32(pixel) << 8 | (unsigned)getb32(pixel));
        }
    DestroyBitmap(expected);

    CopyText(session.correctCountText, "07\n");
    gameConfig.questionCount = 10;
    const std::string shot = ::testing::TempDir() + "zorbi_score.png";
    headless::StartScript({{headless::Command::Wait, "", 0, 0, 1.0, 1}, {headless::Command::Snapshot, shot, 0, 0, 0, 2},
                           {headless::Command::Wait, "", 0, 0, 3.0, 3}, {headless::Command::Key, "SPACE", 0, 0, 0, 4}},
                          false);
    try {
        ShowFinalResult();
        FAIL() << "the final result returned";
    } catch (const ProgramExit& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_STREQ(scratch.textBuffer, "7/10");

    int w = 0, h = 0, channels = 0;
    unsigned char* rgb = stbi_load(shot.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(rgb, nullptr);
    auto at = [&](int x, int y) {
        const unsigned char* p = rgb + 3 * (y * w + x);
        return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    };
    size_t i = 0;
    for (int y = 10; y < 150; y += 35)
        for (int x = 10; x < 150; x += 35) EXPECT_EQ(at(436 + x, 500 + y), picture[i++]) << x << "," << y;
    // The light red box: its top and bottom edges equally far above and below y = 191.
    int top = -1, bottom = -1;
    for (int y = 100; y < 191; ++y)
        if (top < 0 && at(512, y) == 0xFF5555u) top = y;
    for (int y = 280; y > 191; --y)
        if (bottom < 0 && at(512, y) == 0xFF5555u) bottom = y;
    stbi_image_free(rgb);
    ASSERT_GT(top, 0);
    EXPECT_EQ(191 - top, bottom - 191);
}

}  // namespace
