// text_test.cpp -- text drawn on the headless frame: sizes, measuring, placement, inline styles,
// encodings and the edges of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/headless_fixture.h"

namespace {

// Pixels read as 0xRRGGBB; the underline test expects colour 15's band to be exactly this value.
constexpr unsigned kWhite = 0xFFFFFF;

// Starts inverted so Empty() holds until the first pixel widens it; Width means something only
// when the box is not empty.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
};

// GetMaxX and GetMaxY are the last indices, so one is added to get the counts.
int FrameWidth() { return GetMaxX() + 1; }
int FrameHeight() { return GetMaxY() + 1; }

// Row-major, so pixel (x, y) sits at y * FrameWidth() + x, the index the underline test uses.
std::vector<unsigned> Snapshot() {
    std::vector<unsigned> pixels;
    pixels.reserve((size_t)FrameWidth() * FrameHeight());
    for (int y = 0; y < FrameHeight(); ++y)
        for (int x = 0; x < FrameWidth(); ++x) pixels.push_back(FramePixel(x, y));
    return pixels;
}

// The bounding box of every pixel that is not black.
Box LitBox() {
    Box box;
    for (int y = 0; y < FrameHeight(); ++y)
        for (int x = 0; x < FrameWidth(); ++x)
            if (FramePixel(x, y) != 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Clears first so only this drawing is captured; colour, size, attribute and format stay as set
// before the call, which is how two drawings are compared under chosen settings.
template <typename Draw>
std::vector<unsigned> Drawn(Draw draw) {
    Clear();
    draw();
    return Snapshot();
}

// A frame small enough to scan pixel by pixel many times.
class TextSmallFrame : public HeadlessTest {
protected:
    // Starts the platform at 320 × 120 itself instead of through HeadlessTest::SetUp, then draws
    // in colour 15 on a cleared frame.
    void SetUp() override {
        StartHeadlessPlatform(320, 120);
        SetColor(15);
        Clear();
    }
};

class TextOnFrame : public HeadlessTest {
protected:
    // The same colour and cleared frame, at the frame size the base fixture starts.
    void SetUp() override {
        HeadlessTest::SetUp();
        SetColor(15);
        Clear();
    }
};

TEST_F(TextOnFrame, LineHeightRoundsTheFontsLineSpacingUp) {
    struct Case {
        int size, height;
    };
    // Size 28 gives a 33-pixel line and 25 gives 30.
    for (Case c : {Case{28, 33}, Case{25, 30}}) {
        SetDimText(c.size);
        EXPECT_EQ(TextHeight(), c.height) << "size " << c.size;
    }
}

TEST_F(TextOnFrame, PixelSizeIsClampedToItsRange) {
    struct Case {
        int asked, used;
    };
    // The reference heights come from 1 and 1000: 0 and -40 must act as 1, and 5000 as 1000.
    for (Case c : {Case{0, 1}, Case{-40, 1}, Case{5000, 1000}}) {
        SetDimText(c.used);
        const int expected = TextHeight();
        SetDimText(c.asked);
        EXPECT_EQ(TextHeight(), expected) << "asked " << c.asked;
    }
}

TEST_F(TextOnFrame, DrawnTextStaysInsideItsMeasuredLineBox) {
    const char* text = "Zorbi, jpqgy ou la réponse ? 42";
    for (int size : {9, 12, 14, 25, 42}) {
        for (int attribute : {0, 2}) {
            SetDimText(size);
            SetFontAttribute(attribute);
            Clear();
            // (x, y) is the top-left of the line box: ink must start at or after it and stay above
            // y + TextHeight().
            const int x = 37, y = 101;
            TextXY(x, y, text);
            const Box lit = LitBox();
            const int width = OutTextLength(text);
            SCOPED_TRACE("size " + std::to_string(size) + " attribute " + std::to_string(attribute));
            ASSERT_FALSE(lit.Empty());
            EXPECT_GE(lit.left, x);
            // The measured width is an exclusive right edge; the check below also puts the last
            // ink column within size / 4 of it, 10 pixels at size 42.
            EXPECT_LT(lit.right, x + width);
            EXPECT_GE(lit.top, y);
            EXPECT_LT(lit.bottom, y + TextHeight());
            // The measure is the ink's, not a loose upper bound.
            EXPECT_GE(lit.right, x + width - 1 - size / 4);
        }
    }
}

TEST_F(TextSmallFrame, ChangingSizeDrawsTheNewSize) {
    auto at = [](int size) {
        return Drawn([&] {
            SetDimText(size);
            TextXY(10, 10, "Zorbi");
        });
    };
    // A first drawing at 40 right after startup; after restarting the text system and drawing at
    // 20, drawing at 40 again must be identical, so nothing from the other size carries over.
    const auto fresh = at(40);
    plat::TextShutdown();
    plat::TextStartup();
    at(20);
    EXPECT_TRUE(at(40) == fresh);
}

TEST_F(TextOnFrame, CenteredTextIsCenteredOnThePoint) {
    SetDimText(32);
    const char* text = "Réponse B";
    const int x = 500, y = 300;
    CenterTextXY(x, y, text);
    const Box lit = LitBox();
    ASSERT_FALSE(lit.Empty());
    // The ink's centre lies within 2 pixels of x; vertically the line box starts at y -
    // TextHeight() / 2.
    EXPECT_NEAR((lit.left + lit.right) / 2.0, x, 2.0);
    EXPECT_GE(lit.left, x - OutTextLength(text) / 2);
    EXPECT_GE(lit.top, y - TextHeight() / 2);
    EXPECT_LT(lit.bottom, y - TextHeight() / 2 + TextHeight());
}

TEST_F(TextSmallFrame, MarkersDrawTheSameAsTheAttribute) {
    struct Case {
        int attribute;  // persistent, under both drawings
        const char* marked;
        int styled;     // the attribute that draws `plain` the same
        const char* plain;
    };
    // The cases show #i matching attribute 1, #b matching 2 and both together 3, with a lone #
    // closing the marked run.
    const Case cases[] = {
        {0, "#bAB#", 2, "AB"},
        {0, "#iAB#", 1, "AB"},
        {0, "#i#bAB#", 3, "AB"},
        {0, "#bAB", 2, "AB"},  // left open to the end
        {1, "#bAB#", 3, "AB"},  // markers add to the attribute
    };
    SetDimText(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        SetFontAttribute(c.styled);
        const auto expected = Drawn([&] { CenterTextXY(160, 60, c.plain); });
        SetFontAttribute(c.attribute);
        // The marked drawing must equal the attribute drawing pixel for pixel.
        const auto marked = Drawn([&] { OutCenterTextXY(160, 60, c.marked); });
        EXPECT_TRUE(marked == expected);
    }
}

TEST_F(TextSmallFrame, MarkedRunsAreLaidEndToEnd) {
    struct Run {
        int attribute;
        const char* text;
    };
    struct Case {
        const char* marked;
        std::vector<Run> runs;
    };
    // In the second case #b opens bold after a, #i inside it gives 3, and the # before d closes
    // both; in the third, the first # of ## closes the italic run and the second opens #b.
    const Case cases[] = {
        {"#iVeuillez #...", {{1, "Veuillez "}, {0, "..."}}},
        {"a#bB#iC#d", {{0, "a"}, {2, "B"}, {3, "C"}, {0, "d"}}},  // a marker inside a run adds to it
        {"#iA##bB#", {{1, "A"}, {2, "B"}}},
    };
    SetDimText(26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        int width = 0;
        for (const Run& run : c.runs) {
            SetFontAttribute(run.attribute);
            width += OutTextLength(run.text);
        }
        const auto expected = Drawn([&] {
            // Each run is laid with its own attribute from 160 - width / 2, starting where the
            // previous run's measured width ends.
            int x = 160 - width / 2;
            for (const Run& run : c.runs) {
                SetFontAttribute(run.attribute);
                TextXY(x, 60 - TextHeight() / 2, run.text);
                x += OutTextLength(run.text);
            }
        });
        // The marked call starts from attribute 0 so only the markers set the styles.
        SetFontAttribute(0);
        EXPECT_TRUE(Drawn([&] { OutCenterTextXY(160, 60, c.marked); }) == expected);
    }
}

TEST_F(TextSmallFrame, BoldMarkersMakeTheLineWider) {
    SetDimText(30);
    Clear();
    OutCenterTextXY(160, 60, "#bAB#");
    const Box bold = LitBox();
    Clear();
    CenterTextXY(160, 60, "AB");
    const Box plain = LitBox();
    // Bold ink spans more columns than plain ink for the same letters.
    EXPECT_GT(bold.Width(), plain.Width());
}

TEST_F(TextSmallFrame, HashThatOpensNothingIsDrawnAsText) {
    SetDimText(24);
    // Each # here is followed by nothing, a space or a letter that is no marker, so it stays a
    // visible character.
    for (const char* text : {"N#5", "AB#", "#", "#xA", "C# #d"}) {
        SCOPED_TRACE(text);
        const auto literal = Drawn([&] { CenterTextXY(160, 60, text); });
        const auto marked = Drawn([&] { OutCenterTextXY(160, 60, text); });
        EXPECT_TRUE(marked == literal);
        // The frame must hold some ink, so two empty drawings cannot pass as equal.
        EXPECT_NE(std::count(literal.begin(), literal.end(), 0u), (long)literal.size());
    }
}

TEST_F(TextSmallFrame, OnlyTheMarkedCallReadsMarkers) {
    SetDimText(24);
    // The width call reads no markers: #bAB# measures as #bAB followed by a plain #.
    EXPECT_EQ(OutTextLength("#bAB#"), OutTextLength("#bAB") + OutTextLength("#"));
    const auto bold = Drawn([] {
        SetFontAttribute(2);
        TextXY(10, 10, "AB");
        SetFontAttribute(0);
    });
    // TextXY draws the markers as characters, so its frame differs from bold AB.
    EXPECT_FALSE(Drawn([] { TextXY(10, 10, "#bAB#"); }) == bold);
}

TEST_F(TextSmallFrame, UnderlineIsASolidBandUnderItsRunOnly) {
    struct Case {
        const char* marked;
        const char* plain;
        const char* before;  // the plain text up to the underlined run
        const char* through;  // ... and up to its end
    };
    const Case cases[] = {
        {"#uX#", "X", "", "X"},
        {"le #umot# final", "le mot final", "le ", "le mot"},
    };
    SetDimText(28);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        // The plain text goes through the same marked call, so the underline is the only
        // difference.
        const auto plain = Drawn([&] { OutCenterTextXY(160, 60, c.plain); });
        const Box ink = LitBox();
        const auto marked = Drawn([&] { OutCenterTextXY(160, 60, c.marked); });
        const int left = 160 - OutTextLength(c.plain) / 2;
        const int top = 60 - TextHeight() / 2;

        // band gathers the pixels lit only in the marked drawing, that is, the underline.
        Box band;
        for (int y = 0; y < FrameHeight(); ++y)
            for (int x = 0; x < FrameWidth(); ++x) {
                const size_t at = (size_t)y * FrameWidth() + x;
                if (plain[at] != 0) {
                    EXPECT_EQ(marked[at], plain[at]) << x << "," << y;  // the letters do not move
                } else if (marked[at] != 0) {
                    band.left = std::min(band.left, x);
                    band.right = std::max(band.right, x);
                    band.top = std::min(band.top, y);
                    band.bottom = std::max(band.bottom, y);
                }
            }
        ASSERT_FALSE(band.Empty());
        // For le #umot# final the band starts after le and ends on the last column of mot: the
        // left edge plus the widths of le and of le mot, minus one.
        EXPECT_EQ(band.left, left + OutTextLength(c.before));
        EXPECT_EQ(band.right, left + OutTextLength(c.through) - 1);
        // Just under the letters (none of them descends), not through them.
        EXPECT_GT(band.top, ink.bottom);
        // The band starts within 4 pixels under the lowest ink, is at most 3 pixels tall and stays
        // inside the line box.
        EXPECT_LE(band.top, ink.bottom + 4);
        EXPECT_LE(band.bottom - band.top + 1, 3);
        EXPECT_LT(band.bottom, top + TextHeight());
        // Inside the band every pixel not covered by a letter must be full white, so the band is
        // solid.
        for (int y = band.top; y <= band.bottom; ++y)
            for (int x = band.left; x <= band.right; ++x)
                if (plain[(size_t)y * FrameWidth() + x] == 0) {
                    EXPECT_EQ(marked[(size_t)y * FrameWidth() + x], kWhite) << x << "," << y;
                }
    }
}

TEST_F(TextSmallFrame, AccentedLetterIsTheSameInBothFormats) {
    SetDimText(30);
    SetUFormat("ASC8");
    // \xE9 is é in Latin-1 and \xC3\xA9 is its UTF-8 form; both must give the same pixels.
    const auto latin1 = Drawn([] { TextXY(20, 20, "\xE9t\xE9"); });
    SetUFormat("UTF8");
    EXPECT_TRUE(Drawn([] { TextXY(20, 20, "\xC3\xA9t\xC3\xA9"); }) == latin1);
    // A byte that starts no valid sequence is its Latin-1 character.
    EXPECT_TRUE(Drawn([] { TextXY(20, 20, "\xE9t\xE9"); }) == latin1);
}

TEST_F(TextSmallFrame, InvalidUtf8MeasuresAsItsLatin1Bytes) {
    const char* invalid[] = {
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // past the last code point
        "a\xC3",             // cut short by the end
        "\xC3(b",            // not followed by a continuation byte
        "\xE2\x82",          // three-byte sequence missing its last byte
    };
    SetDimText(20);
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        SetUFormat("ASC8");
        const int latin1 = OutTextLength(text);
        SetUFormat("UTF8");
        EXPECT_EQ(OutTextLength(text), latin1);
    }
    // The euro sign's three UTF-8 bytes measure narrower as one character than as three Latin-1
    // characters.
    SetUFormat("UTF8");
    const int euro = OutTextLength("\xE2\x82\xAC");
    SetUFormat("ASC8");
    EXPECT_LT(euro, OutTextLength("\xE2\x82\xAC"));  // one character, not three
}

TEST_F(TextSmallFrame, UnknownFormatKeepsTheCurrentOne) {
    SetDimText(20);
    SetUFormat("UTF8");
    const int utf8 = OutTextLength("\xC3\xA9");
    SetUFormat("EBCDIC");
    // A null name is ignored like an unknown one.
    SetUFormat(nullptr);
    EXPECT_EQ(OutTextLength("\xC3\xA9"), utf8);
}

TEST_F(TextSmallFrame, EveryLatin1CharacterHasItsOwnGlyph) {
    SetDimText(24);
    SetUFormat("UTF8");
    const auto missing = Drawn([] { TextXY(20, 20, "\xEF\xBF\xBF"); });  // U+FFFF: no glyph in any font
    SetUFormat("ASC8");
    for (int code = 0x21; code <= 0xFF; ++code) {
        if (code >= 0x7F && code <= 0xA0) continue;  // controls and the no-break space draw nothing
        const char text[2] = {(char)code, 0};
        const auto drawn = Drawn([&] { TextXY(20, 20, text); });
        SCOPED_TRACE(code);
        // Each glyph must put some ink on the frame and differ from the missing-glyph drawing.
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0u), (long)drawn.size());
        EXPECT_FALSE(drawn == missing);
    }
}

TEST_F(TextSmallFrame, Latin1CallsIgnoreTheFormat) {
    SetDimText(20);
    SetUFormat("ASC8");
    const int twoCharacters = OutTextLength("\xC3\xA9");
    const auto expected = Drawn([] { TextXY(5, 5, "\xC3\xA9"); });
    SetUFormat("UTF8");
    // With UTF8 selected, Latin1Width still reads each byte as one character, matching the ASC8
    // measure.
    EXPECT_EQ(plat::Latin1Width("\xC3\xA9"), twoCharacters);
    int returned = 0;
    EXPECT_TRUE(Drawn([&] { returned = plat::DrawLatin1(plat::frame, 5, 5, "\xC3\xA9"); }) == expected);
    // DrawLatin1 returns the width it drew, equal to that measure.
    EXPECT_EQ(returned, twoCharacters);
}

TEST_F(TextSmallFrame, GlyphsBlendTheColourOverWhatIsThere) {
    SetDimText(40);
    SetColorRGB(0, 0, 170);
    DrawRectFill(0, 0, GetMaxX(), GetMaxY());
    SetColor(12);  // 255, 85, 85
    TextXY(10, 10, "Mo");
    bool full = false, partial = false;
    for (unsigned pixel : Snapshot()) {
        // Background 0, 0, 170 and text 255, 85, 85 are blended per pixel: blue falls from 170 to
        // 85, and as the background has no red or green, the text's green stays a third of its red
        // at any coverage, about 128, 43, 128 at half coverage.
        const unsigned red = pixel >> 16, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
        if (pixel == 0xFF5555) full = true;
        if (pixel != 0x0000AA && pixel != 0xFF5555) partial = true;
        EXPECT_GE(blue, 85u);  // between the background's and the text's
        EXPECT_LE(blue, 170u);
        EXPECT_NEAR((double)green, red / 3.0, 1.0);  // the text's own hue, at its coverage
    }
    EXPECT_TRUE(full);
    EXPECT_TRUE(partial);  // anti-aliased edges
}

TEST_F(TextSmallFrame, AttributePersistsUntilChanged) {
    SetDimText(24);
    const int regular = OutTextLength("Question");
    SetFontAttribute(2);
    const int bold = OutTextLength("Question");
    EXPECT_GT(bold, regular);
    // Measuring again without a change keeps bold.
    EXPECT_EQ(OutTextLength("Question"), bold);
    SetFontAttribute(0);
    EXPECT_EQ(OutTextLength("Question"), regular);
}

TEST(TextPresets, GrowWithThePresetAndScaleWithTheFrameHeight) {
    struct Case {
        int width, height;
        int preset3;  // expected pixel size of preset 3
        int preset0;
    };
    // The expected sizes at 1200 rows are those at 768 rows times 1200/768, rounded down (26 gives
    // 40, 14 gives 21); at 200 rows both presets land on 6.
    for (Case c : {Case{1024, 768, 26, 14}, Case{1920, 1200, 40, 21}, Case{320, 200, 6, 6}}) {
        // Each case starts its own platform at that size and stops it at the end of the loop.
        StartHeadlessPlatform(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A long line tells neighbouring sizes apart where the line height may not.
        auto measure = [] { return OutTextLength("Quelle est la capitale de la France ? 0123456789"); };
        auto measureAt = [&](int size) {
            SetDimText(size);
            return measure();
        };
        DimText(3);
        EXPECT_EQ(measure(), measureAt(c.preset3));
        DimText(0);
        EXPECT_EQ(measure(), measureAt(c.preset0));
        // A negative preset measures as preset 0.
        DimText(-2);
        EXPECT_EQ(measure(), measureAt(c.preset0));
        // On frames at least 768 rows tall, presets 0 to 5 grow strictly and preset 9 stays at
        // preset 5's height.
        if (c.height >= 768) {
            int previous = 0;
            for (int preset = 0; preset <= 5; ++preset) {
                DimText(preset);
                EXPECT_GT(TextHeight(), previous) << "preset " << preset;
                previous = TextHeight();
            }
            DimText(9);
            EXPECT_EQ(TextHeight(), previous);
        }
        StopHeadlessPlatform();
    }
}

TEST_F(TextSmallFrame, TextOffTheEdgesIsClippedNotWritten) {
    struct Case {
        int x, y, size;
    };
    const Case cases[] = {
        {-30, -12, 30}, {300, 100, 40}, {-100000, 50, 20}, {INT_MAX - 5, INT_MAX - 5, 20},
        {INT_MIN, INT_MIN, 20}, {-400, -500, 1000},
    };
    for (const Case& c : cases) {
        SetDimText(c.size);
        TextXY(c.x, c.y, "Wé#ujpq");
        CenterTextXY(c.x, c.y, "Wé#ujpq");
        // Each call mixes an accent, a marker and descenders, through all four drawing paths.
        OutCenterTextXY(c.x, c.y, "#uWé#i#bjpq");
        plat::DrawLatin1(plat::frame, c.x, c.y, "Wé");
    }
    SUCCEED();  // the sanitizer build checks the writes
}

TEST_F(TextSmallFrame, DrawingHonoursTheClipRectangle) {
    SetDimText(60);
    // The rectangle's corners are inclusive, columns 100 to 179 and rows 30 to 69; it is reset to
    // the whole frame before the scan.
    set_clip_rect(plat::frame, 100, 30, 179, 69);
    // Both calls start outside the rectangle and run across it; TextXY reads no markers, so its #u
    // is drawn as text.
    TextXY(60, 10, "#uMMMM");
    OutCenterTextXY(140, 50, "#uMMMM#");
    set_clip_rect(plat::frame, 0, 0, GetMaxX(), GetMaxY());
    const Box lit = LitBox();
    ASSERT_FALSE(lit.Empty());
    EXPECT_GE(lit.left, 100);
    EXPECT_LE(lit.right, 179);
    EXPECT_GE(lit.top, 30);
    EXPECT_LE(lit.bottom, 69);
}

TEST_F(TextSmallFrame, RedrawingAfterTheCacheEmptiesLooksTheSame) {
    SetDimText(22);
    const auto before = Drawn([] { OutCenterTextXY(160, 60, "#bZorbi# é"); });
    // Enough different glyphs to pass the cache's bounds several times.
    SetUFormat("UTF8");
    std::string many;
    // Each code point from 0x100 to 0x4FF is written as two UTF-8 bytes, lead 0xC0 | code >> 6 and
    // trail 0x80 | code & 0x3F: 0x100 gives C4 80.
    for (int code = 0x100; code < 0x500; ++code) {
        many += (char)(0xC0 | (code >> 6));
        many += (char)(0x80 | (code & 0x3F));
    }
    // 1024 glyphs at each of 40 sizes and 4 attributes.
    for (int size = 8; size < 48; ++size) {
        SetDimText(size);
        for (int attribute = 0; attribute < 4; ++attribute) {
            SetFontAttribute(attribute);
            OutTextLength(many.c_str());
        }
    }
    SetUFormat("ASC8");
    SetFontAttribute(0);
    // Back at the first settings, the drawing must match the one made before the cache filled.
    SetDimText(22);
    EXPECT_TRUE(Drawn([] { OutCenterTextXY(160, 60, "#bZorbi# é"); }) == before);
}

TEST_F(TextOnFrame, WithoutFontsTextDoesNothingAndMeasuresNothing) {
    plat::TextShutdown();
    SetDimText(20);
    // With the fonts shut down, heights and widths are 0 and nothing reaches the frame.
    EXPECT_EQ(TextHeight(), 0);
    EXPECT_EQ(OutTextLength("abc"), 0);
    EXPECT_EQ(plat::Latin1Width("abc"), 0);
    EXPECT_EQ(plat::DrawLatin1(plat::frame, 10, 10, "abc"), 0);
    TextXY(10, 10, "abc");
    CenterTextXY(100, 100, "abc");
    OutCenterTextXY(100, 100, "#babc#");
    EXPECT_TRUE(LitBox().Empty());
    // Starting again brings measuring back.
    plat::TextStartup();
    EXPECT_GT(OutTextLength("abc"), 0);
}

TEST(TextNumbers, AreWrittenInDecimal) {
    struct Case {
        long number;
        std::string text;
    };
    // LONG_MIN has no positive counterpart in long; its expected text comes from std::to_string.
    const Case cases[] = {{0, "0"}, {-42, "-42"}, {123456789, "123456789"}, {LONG_MIN, std::to_string(LONG_MIN)}};
    for (const Case& c : cases) EXPECT_EQ(NbToTxt(c.number), c.text);
}

}  // namespace
