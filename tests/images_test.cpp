// images_test.cpp -- picture files decoded, refused and drawn; the GIF player's timing.
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/headless_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// These are in the same 0xRRGGBB packing that FramePixel and PixelOf return, so EXPECT_EQ can
// compare pixels with them exactly.
constexpr unsigned kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00,
                   kBlue = 0x0000FF, kYellow = 0xFFFF00;

// This is the stb_image_write callback: it appends each encoded chunk to the Bytes passed as
// context, so every encoder builds a whole file in memory.
void Collect(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data),
                static_cast<unsigned char*>(data) + size);
}

// Pixels given as 0xRRGGBB (opaque) or, for PNG, 0xAARRGGBB with `alpha` set.
Bytes ToComponents(const std::vector<uint32_t>& pixels, int components) {
    Bytes raw;
    // Each pixel becomes R, G, B from bits 23-16, 15-8 and 7-0, with the top byte appended as
    // alpha only for 4 components; for example, 0x800000FF gives 00 00 FF 80.
    for (uint32_t p : pixels) {
        raw.push_back(static_cast<unsigned char>(p >> 16));
        raw.push_back(static_cast<unsigned char>(p >> 8));
        raw.push_back(static_cast<unsigned char>(p));
        if (components == 4) raw.push_back(static_cast<unsigned char>(p >> 24));
    }
    return raw;
}

Bytes Png(int w, int h, const std::vector<uint32_t>& pixels, bool alpha = false) {
    Bytes out;
    const int components = alpha ? 4 : 3;
    // The row stride is w * components because ToComponents packs rows with no padding.
    stbi_write_png_to_func(Collect, &out, w, h, components, ToComponents(pixels, components).data(),
                           w * components);
    return out;
}

Bytes Bmp(int w, int h, const std::vector<uint32_t>& pixels) {
    Bytes out;
    stbi_write_bmp_to_func(Collect, &out, w, h, 3, ToComponents(pixels, 3).data());
    return out;
}

Bytes Jpg(int w, int h, const std::vector<uint32_t>& pixels) {
    Bytes out;
    // Quality 95 still loses detail, which is why the decode test allows a tolerance of 12 for the
    // JPEG case.
    stbi_write_jpg_to_func(Collect, &out, w, h, 3, ToComponents(pixels, 3).data(), 95);
    return out;
}

Bytes Tga(int w, int h, const std::vector<uint32_t>& pixels) {
    Bytes out;
    stbi_write_tga_to_func(Collect, &out, w, h, 3, ToComponents(pixels, 3).data());
    return out;
}

// A top half of one colour over a bottom half of another.
std::vector<uint32_t> TwoBands(int w, int h, uint32_t top, uint32_t bottom) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, bottom);
    // The vector starts all `bottom`, then the first w * (h / 2) pixels are set to `top`; for 5 x
    // 4, that is 10 red pixels (rows 0-1) over 10 blue ones.
    std::fill(pixels.begin(), pixels.begin() + static_cast<long>(w) * (h / 2), top);
    return pixels;
}

// GIF writer. Palette: 0 red, 1 green, 2 blue, 3 yellow; background index 0 leaves undrawn
// pixels transparent. The LZW stream sends a clear code every two pixels, so codes stay 3 bits.
struct GifFrame {
    // This is the frame's rectangle inside the logical screen that Gif() writes in the header.
    int left = 0, top = 0, width = 1, height = 1;
    std::vector<uint8_t> indices;  // width * height palette indices
    // The delay is in hundredths of a second, as stored in the graphic control extension.
    int delayCs = 10;
    // This GIF disposal method goes into bits 2-4 of the extension flags: 1 leaves the frame in
    // place, and 3 restores what was there before.
    int disposal = 1;
    // The palette index shown as transparent; a negative value writes no transparency flag.
    int transparent = -1;
};

// Writes a value little-endian, the byte order of every 16-bit field in a GIF.
void Put16(Bytes& out, int v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

Bytes Gif(int width, int height, const std::vector<GifFrame>& frames) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, width);
    Put16(out, height);
    // 0xF1 sets the global table flag and a size field of 1, giving 2^(1+1) = 4 colours; it is
    // followed by background index 0 and no aspect ratio.
    out.insert(out.end(), {0xF1, 0, 0});  // global table of 4 colours, background 0
    out.insert(out.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
    for (const GifFrame& f : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4});
        // The packed flags are disposal << 2 plus the transparency bit; for example, disposal 3
        // with a transparent index gives 0x0D.
        out.push_back(static_cast<unsigned char>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
        Put16(out, f.delayCs);
        out.push_back(static_cast<unsigned char>(f.transparent >= 0 ? f.transparent : 0));
        // This byte ends the extension block.
        out.push_back(0);
        out.push_back(0x2C);
        Put16(out, f.left);
        Put16(out, f.top);
        Put16(out, f.width);
        Put16(out, f.height);
        // The frame has no local colour table and is not interlaced, so the global palette
        // applies.
        out.push_back(0);
        // A minimum code size of 2 makes 4 the clear code and 5 the end code, and the first codes
        // are 3 bits wide.
        out.push_back(2);  // LZW minimum code size
        Bytes packed;
        uint32_t bits = 0;
        int count = 0;
        // Codes are packed least significant bit first, and each complete byte is moved to
        // `packed` as soon as 8 bits are gathered.
        auto code = [&](unsigned c) {
            bits |= c << count;
            count += 3;
            while (count >= 8) {
                packed.push_back(static_cast<unsigned char>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (size_t i = 0; i < f.indices.size(); ++i) {
            // After a clear, the next free code is 6: the first index adds no entry and the second
            // adds entry 6. A third code would push the next free code to 8 and widen codes to 4
            // bits, so a clear comes first.
            if (i % 2 == 0) code(4);  // clear
            code(f.indices[i]);
        }
        code(5);  // end of information
        // Any bits left after the end code go out as a final partial byte.
        if (count > 0) packed.push_back(static_cast<unsigned char>(bits));
        // Image data goes out in sub-blocks of at most 255 bytes, each preceded by its length; the
        // zero byte after the loop ends the sequence.
        for (size_t i = 0; i < packed.size(); i += 255) {
            const size_t n = std::min<size_t>(255, packed.size() - i);
            out.push_back(static_cast<unsigned char>(n));
            out.insert(out.end(), packed.begin() + static_cast<long>(i),
                       packed.begin() + static_cast<long>(i + n));
        }
        out.push_back(0);
    }
    // This is the GIF trailer.
    out.push_back(0x3B);
    return out;
}

// Builds one frame filling w x h from (0, 0) with a single index, with disposal 1 and no
// transparency.
GifFrame Solid(int w, int h, uint8_t index, int delayCs) {
    GifFrame f;
    f.width = w;
    f.height = h;
    f.indices.assign(static_cast<size_t>(w) * h, index);
    f.delayCs = delayCs;
    return f;
}

// There is no bounds check here; every call in this file passes a point inside the bitmap.
unsigned PixelOf(BITMAP* bitmap, int x, int y) {
    const int c = getpixel(bitmap, x, y);
    return static_cast<unsigned>((getr32(c) << 16) | (getg32(c) << 8) | getb32(c));
}

// Compares the blue, green and red bytes separately, with the tolerance inclusive; alpha is
// ignored.
bool Near(unsigned a, unsigned b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

class ImagesTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "zorbi-images-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer and gives
        // each test its own folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        Clear();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Lets virtual time run until `t` ms after `origin`.
    void RunUntil(long long origin, long long t) {
        // Waits are measured from a fixed origin rather than chained, so small overshoots do not
        // add up from step to step; if the time has already passed, nothing waits.
        const long long wait = origin + t - ClockMillis();
        if (wait > 0) Delay(static_cast<int>(wait));
    }
    fs::path dir_;
};

TEST_F(ImagesTest, EachFormatDecodesWithItsSizeAndColoursTheRightWayUp) {
    struct Case {
        const char* name;
        Bytes bytes;
        int width, height;
        unsigned topLeft, bottomRight;
        int tolerance;
    };
    GifFrame gif = Solid(6, 4, 1, 0);
    // Row 3 starts at index 3 * 6, so only the bottom row turns blue under the green frame, which
    // shows whether the picture was read upside down.
    for (int x = 0; x < 6; ++x) gif.indices[3 * 6 + x] = 2;  // last row blue
    const Case cases[] = {
        {"bands.png", Png(5, 4, TwoBands(5, 4, kRed, kBlue)), 5, 4, kRed, kBlue, 0},
        {"bands.bmp", Bmp(3, 2, TwoBands(3, 2, kGreen, kYellow)), 3, 2, kGreen, kYellow, 0},
        {"bands.jpg", Jpg(16, 16, TwoBands(16, 16, 0xC83232, 0x3264C8)), 16, 16, 0xC83232, 0x3264C8,
         12},
        {"bands.gif", Gif(6, 4, {gif}), 6, 4, kGreen, kBlue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BITMAP* picture = plat::LoadPictureFile(Write(c.name, c.bytes).c_str());
        ASSERT_NE(picture, nullptr);
        // Every format is expected to come back as a 32-bit bitmap, whatever its channel count in
        // the file.
        EXPECT_EQ(bitmap_color_depth(picture), 32);
        EXPECT_EQ(picture->w, c.width);
        EXPECT_EQ(picture->h, c.height);
        EXPECT_TRUE(Near(PixelOf(picture, 0, 0), c.topLeft, c.tolerance))
            << std::hex << PixelOf(picture, 0, 0);
        EXPECT_TRUE(Near(PixelOf(picture, c.width - 1, c.height - 1), c.bottomRight, c.tolerance))
            << std::hex << PixelOf(picture, c.width - 1, c.height - 1);
        destroy_bitmap(picture);
    }
}

TEST_F(ImagesTest, TransparencyIsLaidOverWhite) {
    const std::string png =
        Write("alpha.png", Png(3, 1, {0xFFFF0000, 0x00FF0000, 0x800000FF}, /*alpha=*/true));
    GifFrame holed = Solid(2, 1, 2, 0);
    // The second pixel uses index 3, which is marked transparent, so it is expected to come out
    // white.
    holed.indices[1] = 3;
    holed.transparent = 3;
    const std::string gif = Write("holed.gif", Gif(2, 1, {holed}));

    // GetDataIMG returns the platform's Bitmap wrapper, so AsAllegro is used to read its pixels
    // and DestroyBitmap to release it.
    Bitmap* picture = GetDataIMG(png.c_str(), 0);
    ASSERT_NE(picture, nullptr);
    BITMAP* b = AsAllegro(picture);
    EXPECT_EQ(PixelOf(b, 0, 0), kRed);
    EXPECT_EQ(PixelOf(b, 1, 0), kWhite);  // fully transparent red
    // Blue at alpha 0x80 over white gives red and green of about 255 * (1 - 128/255) = 127 and
    // blue 255, hence 0x7F7FFF within 1.
    EXPECT_TRUE(Near(PixelOf(b, 2, 0), 0x7F7FFF, 1)) << std::hex << PixelOf(b, 2, 0);
    DestroyBitmap(picture);

    BITMAP* g = plat::LoadPictureFile(gif.c_str());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(PixelOf(g, 0, 0), kBlue);
    EXPECT_EQ(PixelOf(g, 1, 0), kWhite);
    destroy_bitmap(g);
}

TEST_F(ImagesTest, SizeLimitsAreCheckedBeforeDecoding) {
    // A PNG header alone claiming a huge picture: only the header can be looked at.
    Bytes hugeHeader = Png(1, 1, {kRed});
    // 33 bytes keep the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC); width sits at offsets 16-19 and height at 20-23, big-endian, and 0x000186A0 is 100000.
    hugeHeader.resize(33);
    hugeHeader[16] = 0x00, hugeHeader[17] = 0x01, hugeHeader[18] = 0x86,
    hugeHeader[19] = 0xA0;  // 100000 wide
    hugeHeader[20] = 0x00, hugeHeader[21] = 0x01, hugeHeader[22] = 0x86, hugeHeader[23] = 0xA0;

    struct Case {
        const char* name;
        Bytes bytes;
        long long padTo;  // the file is extended with zeros to this size when non-zero
        bool accepted;
    };
    // The limits probed are 8192 pixels per side accepted and 9000 refused, and a file of 1 MiB
    // accepted while 64 MiB plus one byte is refused.
    const Case cases[] = {
        {"widest.bmp", Bmp(8192, 1, std::vector<uint32_t>(8192, kRed)), 0, true},
        {"too-wide.bmp", Bmp(9000, 1, std::vector<uint32_t>(9000, kRed)), 0, false},
        {"too-tall.bmp", Bmp(1, 9000, std::vector<uint32_t>(9000, kRed)), 0, false},
        {"huge-header.png", hugeHeader, 0, false},
        {"padded.bmp", Bmp(2, 2, std::vector<uint32_t>(4, kRed)), 1LL << 20, true},
        {"too-long.bmp", Bmp(2, 2, std::vector<uint32_t>(4, kRed)), (64LL << 20) + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        if (c.padTo)
            fs::resize_file(path, static_cast<uintmax_t>(c.padTo));  // sparse: no disk used
        BITMAP* picture = plat::LoadPictureFile(path.c_str());
        EXPECT_EQ(picture != nullptr, c.accepted);
        if (picture) destroy_bitmap(picture);
    }
}

TEST_F(ImagesTest, DamagedOrMislabelledFilesAreRefusedAndDrawNothing) {
    const Bytes png = Png(32, 32, TwoBands(32, 32, kRed, kBlue));
    GifFrame frame = Solid(4, 4, 1, 10);
    const Bytes gif = Gif(4, 4, {frame, frame});
    const std::string text = "Ceci n'est pas une image.\n";
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // These cases are truncated at several points of the format, or have contents that do not
    // match the extension; each one must decode to null.
    const Case cases[] = {
        {"empty.png", {}},
        {"text.jpg", Bytes(text.begin(), text.end())},
        {"signature-only.png", Bytes(png.begin(), png.begin() + 8)},
        {"header-only.png", Bytes(png.begin(), png.begin() + 33)},
        {"half.png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"screen-only.gif", Bytes(gif.begin(), gif.begin() + 13)},
        {"jpeg-start.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}},
        {"targa.png", Tga(4, 4, std::vector<uint32_t>(16, kRed))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        EXPECT_EQ(GetDataIMG(path.c_str(), 0), nullptr);
        ShowPictureAdjust(path.c_str(), 0, 0, 16, 16);
        // The state starts at -1, so reading back 0 proves the player wrote it even for a refused
        // file.
        int state = -1;
        ShowGIFAdjust(path.c_str(), 0, 0, 16, 16, &state);
        EXPECT_EQ(state, 0);
        // Nothing has been drawn, so the frame must still be black inside the 16 x 16 target.
        EXPECT_EQ(FramePixel(8, 8), kBlack);
    }
    const std::string missing = (dir_ / "missing.png").string();
    // The same refusal is checked for a path that does not exist and for a path that is a
    // directory; the state starts at 5 so that a reset to 0 is visible.
    for (const std::string& path : {missing, dir_.string()}) {
        EXPECT_EQ(GetDataIMG(path.c_str(), 0), nullptr);
        int state = 5;
        ShowGIFAdjust(path.c_str(), 0, 0, 16, 16, &state);
        EXPECT_EQ(state, 0);
    }
    EXPECT_EQ(FramePixel(8, 8), kBlack);
}

TEST_F(ImagesTest, ShowPictureAdjustStretchesIntoTheRectangleOnly) {
    const std::string path = Write("four.png", Png(2, 2, {kRed, kGreen, kBlue, kYellow}));
    ShowPictureAdjust(path.c_str(), 100, 50, 40, 20);
    struct Probe {
        int x, y;
        unsigned colour;
    };
    // The 2 x 2 picture stretched into 40 x 20 at (100, 50) makes each source pixel 20 x 10; red
    // covers x 100-119, y 50-59, and the probes just outside the rectangle stay black.
    const Probe probes[] = {
        {100, 50, kRed},  {110, 55, kRed},   {130, 55, kGreen},  {139, 50, kGreen},
        {110, 65, kBlue}, {100, 69, kBlue},  {130, 65, kYellow}, {139, 69, kYellow},
        {99, 50, kBlack}, {140, 50, kBlack}, {100, 49, kBlack},  {139, 70, kBlack},
        {99, 69, kBlack}, {140, 69, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(FramePixel(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
}

TEST_F(ImagesTest, AnimatedGifFollowsTheClockAndLoops) {
    // Delays of 0 and 1 cs are shown as 100 ms; 2 cs is kept. The frames end at 100, 200, 300, 320.
    const std::string path = Write(
        "anim.gif",
        Gif(4, 4, {Solid(4, 4, 0, 10), Solid(4, 4, 1, 0), Solid(4, 4, 2, 1), Solid(4, 4, 3, 2)}));
    int state = -1;
    const long long origin = ClockMillis();
    ShowGIFAdjust(path.c_str(), 0, 0, 8, 8, &state);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(FramePixel(4, 4), kRed);

    struct Step {
        long long at;  // ms after the start
        int frame;
        unsigned colour;
    };
    // The cycle is 320 ms: 420 is 100 into the second loop (frame 1), 3350 is 3350 - 3200 = 150
    // (frame 1), and 3499 and 3500 fall at 299 and 300 (frames 2 and 3).
    const Step steps[] = {
        {99, 0, kRed},    {100, 1, kGreen},  {199, 1, kGreen},  {200, 2, kBlue},
        {299, 2, kBlue},  {300, 3, kYellow}, {319, 3, kYellow}, {320, 0, kRed},
        {420, 1, kGreen}, {3350, 1, kGreen}, {3499, 2, kBlue},  {3500, 3, kYellow},
    };
    for (const Step& s : steps) {
        RunUntil(origin, s.at);
        // However often it is polled, the frame only depends on the time.
        for (int poll = 0; poll < 3; ++poll) {
            ShowGIFAdjust(path.c_str(), 0, 0, 8, 8, &state);
            EXPECT_EQ(state, s.frame) << "at " << s.at << " ms";
            EXPECT_EQ(FramePixel(4, 4), s.colour) << "at " << s.at << " ms";
        }
    }

    // A new start shows the first frame again, whatever the time.
    RunUntil(origin, 3650);
    // A state of -1 asks for a new start, so frame 0 shows even though 3650 ms lies inside the
    // cycle.
    state = -1;
    ShowGIFAdjust(path.c_str(), 0, 0, 8, 8, &state);
    EXPECT_EQ(state, 0);
    Delay(150);
    ShowGIFAdjust(path.c_str(), 0, 0, 8, 8, &state);
    // 150 ms after the restart, frame 1 is expected; counted from the original origin, 3800 mod
    // 320 = 280 would give frame 2, so timing must run from the restart.
    EXPECT_EQ(state, 1);

    // Once forgotten, the animation is read again and starts over.
    FreeGIFS();
    // The state passed in is still 1, yet the forgotten animation is expected to restart at frame
    // 0.
    ShowGIFAdjust(path.c_str(), 0, 0, 8, 8, &state);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(FramePixel(4, 4), kRed);
}

TEST_F(ImagesTest, StillPicturesShowThroughTheGifPlayer) {
    const std::string png = Write("still.png", Png(2, 2, std::vector<uint32_t>(4, kBlue)));
    const std::string gif = Write("still.gif", Gif(2, 2, {Solid(2, 2, 1, 5)}));
    for (const std::string& path : {png, gif}) {
        Clear();
        int state = -1;
        ShowGIFAdjust(path.c_str(), 10, 10, 4, 4, &state);
        // A second later the state must still be 0, because a single-frame file never advances.
        Delay(1000);
        ShowGIFAdjust(path.c_str(), 10, 10, 4, 4, &state);
        EXPECT_EQ(state, 0);
        EXPECT_EQ(FramePixel(12, 12), path == png ? kBlue : kGreen);
        // The picture is drawn into 4 x 4 at (10, 10), so (14, 14) is just outside it and stays
        // black.
        EXPECT_EQ(FramePixel(14, 14), kBlack);
    }
}

TEST_F(ImagesTest, RestoreToPreviousDisposalOnALargeCanvas) {
    // Three 1-pixel frames on a 256 x 256 canvas, each undone before the next is drawn.
    std::vector<GifFrame> frames;
    for (int i = 0; i < 3; ++i) {
        GifFrame f = Solid(1, 1, static_cast<uint8_t>(i + 1), 10);
        f.left = i;
        f.disposal = 3;
        frames.push_back(f);
    }
    const std::string path = Write("restore.gif", Gif(256, 256, frames));
    int state = -1;
    const long long origin = ClockMillis();
    // Indices 1, 2 and 3 are green, blue and yellow at x = 0, 1 and 2; once restored, the undrawn
    // canvas shows white, since background index 0 is transparent and laid over white.
    const unsigned expected[3][3] = {
        {kGreen, kWhite, kWhite}, {kWhite, kBlue, kWhite}, {kWhite, kWhite, kYellow}};
    for (int i = 0; i < 3; ++i) {
        // Frame i starts at 100 * i ms because each frame has a 10 cs delay.
        RunUntil(origin, 100 * i);
        ShowGIFAdjust(path.c_str(), 0, 0, 256, 256, &state);
        EXPECT_EQ(state, i);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(FramePixel(x, 0), expected[i][x]) << "frame " << i << ", x " << x;
    }
}

TEST_F(ImagesTest, AnimationTooLargeToKeepShowsItsFirstFrame) {
    // 17 frames of 2048 x 2048 is over 64 million pixels, though each frame draws a single one.
    std::vector<GifFrame> frames;
    for (int i = 0; i < 17; ++i)
        frames.push_back(Solid(1, 1, static_cast<uint8_t>(i % 2 == 0 ? 2 : 1), 10));
    const std::string path = Write("long.gif", Gif(2048, 2048, frames));
    int state = -1;
    // 2048 * 2048 = 4,194,304 pixels per frame; 16 frames make exactly 64 Mi, so 17 frames go
    // over.
    ShowGIFAdjust(path.c_str(), 0, 0, 2048, 2048, &state);
    Delay(150);
    ShowGIFAdjust(path.c_str(), 0, 0, 2048, 2048, &state);
    // After 150 ms a kept animation would be on frame 1; a state of 0 shows that only the first
    // frame is drawn.
    EXPECT_EQ(state, 0);
    EXPECT_EQ(FramePixel(0, 0), kBlue);
    // The first frame covers only (0, 0), in blue (index 2), and the rest of the canvas is
    // transparent over white.
    EXPECT_EQ(FramePixel(1, 1), kWhite);
}

}  // namespace
