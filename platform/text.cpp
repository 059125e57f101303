// text.cpp -- text on the frame: the DejaVu Sans faces built into the program (fonts.S), rendered
// by FreeType with anti-aliasing and blended into the target in the current colour.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "platform/internal.h"

extern "C" {
extern const unsigned char zorbi_font_regular_start[], zorbi_font_regular_end[];
extern const unsigned char zorbi_font_oblique_start[], zorbi_font_oblique_end[];
extern const unsigned char zorbi_font_bold_start[], zorbi_font_bold_end[];
extern const unsigned char zorbi_font_bold_oblique_start[], zorbi_font_bold_oblique_end[];
}

namespace {

// Style bits. Italic and bold are also the index of the face that draws them.
constexpr unsigned kItalic = 1, kBold = 2, kUnderline = 4;
constexpr int kFaceCount = 4;

constexpr int kDefaultSize = 16;
constexpr int kMinSize = 1, kMaxSize = 1000;
// Pixel sizes of the presets on a 768-row screen; other heights scale them.
constexpr int kPresetSizes[] = {14, 16, 22, 26, 32, 42};
constexpr int kMinPresetSize = 6;

// Past either bound the whole cache is dropped: screens reuse a handful of sizes, so it refills
// with what is actually on screen at the next redraw.
constexpr size_t kCacheMaxBytes = 16u << 20;
constexpr size_t kCacheMaxGlyphs = 8192;

struct Glyph {
    FT_UInt index = 0;      // in its face, for kerning; 0 when the face lacks the character
    int left = 0, top = 0;  // bitmap corner from the pen on the baseline (top counts upwards)
    int width = 0, rows = 0;
    FT_Pos advance = 0;     // 26.6 pixels
    std::vector<uint8_t> coverage;  // width * rows, top row first
};

struct Piece {
    char32_t code;
    unsigned style;
};

struct TextState {
    FT_Library library = nullptr;
    FT_Face faces[kFaceCount] = {};  // regular, oblique, bold, bold oblique
    int faceSize[kFaceCount] = {};   // the pixel size each face is set to; 0 before the first use
    bool ready = false;
    int size = kDefaultSize;
    unsigned attribute = 0;  // italic and bold bits, for every later text
    bool utf8 = false;
    std::unordered_map<uint64_t, Glyph> cache;
    size_t cacheBytes = 0;
    std::vector<char32_t> codes;  // scratch reused by every call, so redrawing does not allocate
    std::vector<Piece> pieces;
};

TextState state;

struct EmbeddedFont {
    const unsigned char* start;
    const unsigned char* end;
};

// In the order of the faces: the index is the style's italic and bold bits.
const EmbeddedFont kFonts[kFaceCount] = {
    {zorbi_font_regular_start, zorbi_font_regular_end},
    {zorbi_font_oblique_start, zorbi_font_oblique_end},
    {zorbi_font_bold_start, zorbi_font_bold_end},
    {zorbi_font_bold_oblique_start, zorbi_font_bold_oblique_end},
};

// The face for a style, set to the current size.
FT_Face FaceFor(unsigned style) {
    const int index = (int)(style & (kItalic | kBold));
    FT_Face face = state.faces[index];
    if (!face) return nullptr;
    if (state.faceSize[index] != state.size) {
        if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)state.size) != 0) return nullptr;
        state.faceSize[index] = state.size;
    }
    return face;
}

// Control characters (a stray carriage return, Latin-1's C1 range) take no room and show nothing,
// rather than the missing-glyph box.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

void CopyCoverage(const FT_Bitmap& bitmap, Glyph& glyph) {
    glyph.width = (int)bitmap.width;
    glyph.rows = (int)bitmap.rows;
    glyph.coverage.assign((size_t)glyph.width * (size_t)glyph.rows, 0);
    const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int row = 0; row < glyph.rows; ++row) {
        // A negative pitch means the buffer starts with the bottom row.
        const int sourceRow = bitmap.pitch < 0 ? glyph.rows - 1 - row : row;
        const unsigned char* source = bitmap.buffer + (size_t)sourceRow * (size_t)stride;
        uint8_t* target = glyph.coverage.data() + (size_t)row * (size_t)glyph.width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            for (int x = 0; x < glyph.width; ++x) target[x] = (uint8_t)(source[x] * 255 / grays);
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < glyph.width; ++x) target[x] = (source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
}

// The rendered glyph of a character in a style at the current size, cached. The pointer is good
// until the next call: a new entry may empty the cache.
const Glyph* GlyphFor(unsigned style, char32_t code) {
    const unsigned faceIndex = style & (kItalic | kBold);
    const uint64_t key = ((uint64_t)faceIndex << 56) | ((uint64_t)state.size << 32) | (uint64_t)code;
    auto found = state.cache.find(key);
    if (found != state.cache.end()) return &found->second;

    FT_Face face = FaceFor(faceIndex);
    if (!face) return nullptr;
    Glyph glyph;
    if (!IsControl(code)) {
        glyph.index = FT_Get_Char_Index(face, code);
        if (FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.advance = slot->advance.x;
            CopyCoverage(slot->bitmap, glyph);
        }
    }
    if (state.cacheBytes > kCacheMaxBytes || state.cache.size() >= kCacheMaxGlyphs) {
        state.cache.clear();
        state.cacheBytes = 0;
    }
    state.cacheBytes += sizeof(Glyph) + glyph.coverage.size();
    return &state.cache.emplace(key, std::move(glyph)).first->second;
}

struct LineMetrics {
    int height = 0;
    int ascent = 0;  // from the top of the line to the baseline
};

// Taken from the regular face for every style, so that mixed styles share one baseline. The
// descent is rounded up and the ascent gets what is left, so descenders stay inside the line.
LineMetrics CurrentLine() {
    LineMetrics line;
    FT_Face face = state.ready ? FaceFor(0) : nullptr;
    if (!face) return line;
    const FT_Fixed scale = face->size->metrics.y_scale;
    const FT_Pos height = FT_MulFix(face->height, scale);
    const FT_Pos descent = FT_MulFix(-face->descender, scale);
    line.height = (int)((height + 63) >> 6);
    line.ascent = line.height - (int)((descent + 63) >> 6);
    return line;
}

struct Clip {
    int left, top, right, bottom;  // right and bottom excluded
    bool Empty() const { return left >= right || top >= bottom; }
};

Clip ClipOf(const BITMAP* target) {
    Clip clip{0, 0, target->w, target->h};
    if (target->clip) {
        clip.left = std::max(clip.left, target->cl);
        clip.top = std::max(clip.top, target->ct);
        clip.right = std::min(clip.right, target->cr);
        clip.bottom = std::min(clip.bottom, target->cb);
    }
    return clip;
}

struct Paint {
    BITMAP* target;
    Clip clip;
    int red, green, blue;
    bool direct;  // a 32-bit memory bitmap, written through its line pointers
    int solid;    // the colour packed for the target

    // Lays `alpha` of the colour over the pixel; the caller has clipped (x, y).
    void Blend(int x, int y, int alpha) const {
        if (alpha <= 0) return;
        if (direct) {
            uint32_t* pixel = reinterpret_cast<uint32_t*>(target->line[y]) + x;
            if (alpha >= 255) {
                *pixel = (uint32_t)solid;
                return;
            }
            const int under = (int)*pixel;
            *pixel = (uint32_t)makecol32(Mix(red, getr32(under), alpha), Mix(green, getg32(under), alpha),
                                         Mix(blue, getb32(under), alpha));
            return;
        }
        const int depth = bitmap_color_depth(target);
        if (alpha >= 255) {
            putpixel(target, x, y, solid);
            return;
        }
        const int under = getpixel(target, x, y);
        putpixel(target, x, y,
                 makecol_depth(depth, Mix(red, getr_depth(depth, under), alpha),
                               Mix(green, getg_depth(depth, under), alpha), Mix(blue, getb_depth(depth, under), alpha)));
    }

    static int Mix(int over, int under, int alpha) { return (over * alpha + under * (255 - alpha) + 127) / 255; }
};

Paint PaintFor(BITMAP* target) {
    Paint paint{target, ClipOf(target), getr32(plat::drawColor), getg32(plat::drawColor), getb32(plat::drawColor),
                false, 0};
    const int depth = bitmap_color_depth(target);
    paint.direct = depth == 32 && is_memory_bitmap(target);
    paint.solid = depth == 32 ? makecol32(paint.red, paint.green, paint.blue)
                              : makecol_depth(depth, paint.red, paint.green, paint.blue);
    return paint;
}

void DrawGlyph(const Paint& paint, long long left, long long top, const Glyph& glyph) {
    const long long x0 = std::max<long long>(left, paint.clip.left);
    const long long x1 = std::min<long long>(left + glyph.width, paint.clip.right);
    const long long y0 = std::max<long long>(top, paint.clip.top);
    const long long y1 = std::min<long long>(top + glyph.rows, paint.clip.bottom);
    for (long long y = y0; y < y1; ++y) {
        const uint8_t* row = glyph.coverage.data() + (size_t)(y - top) * (size_t)glyph.width;
        for (long long x = x0; x < x1; ++x) paint.Blend((int)x, (int)y, row[x - left]);
    }
}

void FillRect(const Paint& paint, long long left, long long top, long long right, long long bottom) {
    const long long x0 = std::max<long long>(left, paint.clip.left);
    const long long x1 = std::min<long long>(right, paint.clip.right);
    const long long y0 = std::max<long long>(top, paint.clip.top);
    const long long y1 = std::min<long long>(bottom, paint.clip.bottom);
    for (long long y = y0; y < y1; ++y)
        for (long long x = x0; x < x1; ++x) paint.Blend((int)x, (int)y, 255);
}

// Lays the pieces out from (x, y), the top left of the line, drawing them into `target` unless it
// is null; measuring and drawing share this walk, so a measured width is what gets drawn.
int Layout(BITMAP* target, int x, int y, const std::vector<Piece>& pieces) {
    if (!state.ready || pieces.empty()) return 0;
    const LineMetrics line = CurrentLine();
    const long long baseline = (long long)y + line.ascent;
    const bool drawing = target != nullptr;
    Paint paint{};
    if (drawing) {
        paint = PaintFor(target);
        if (paint.clip.Empty()) target = nullptr;
    }
    const int underlineThickness = std::max(1, state.size / 14);
    const int underlineGap = std::max(1, state.size / 16);

    FT_Pos pen = 0;  // 26.6, from x
    FT_UInt previousIndex = 0;
    unsigned previousFace = ~0u;
    bool underlining = false;
    FT_Pos underlineStart = 0;
    auto pixel = [](FT_Pos position) { return (long long)((position + 32) >> 6); };
    auto endUnderline = [&]() {
        if (target)
            FillRect(paint, x + pixel(underlineStart), baseline + underlineGap, x + pixel(pen),
                     baseline + underlineGap + underlineThickness);
    };

    for (const Piece& piece : pieces) {
        const unsigned faceIndex = piece.style & (kItalic | kBold);
        const Glyph* glyph = GlyphFor(faceIndex, piece.code);
        if (!glyph) continue;
        // An underlined run spans its characters' advances, not the kerning around it.
        const bool underline = (piece.style & kUnderline) != 0;
        if (underline != underlining) {
            if (underlining) endUnderline();
            underlineStart = pen;
            underlining = underline;
        }
        const FT_UInt index = glyph->index;
        if (faceIndex == previousFace && previousIndex && index) {
            FT_Face face = FaceFor(faceIndex);
            FT_Vector kerning{0, 0};
            if (face && FT_HAS_KERNING(face) &&
                FT_Get_Kerning(face, previousIndex, index, FT_KERNING_DEFAULT, &kerning) == 0)
                pen += kerning.x;
        }
        if (target && glyph->width > 0 && glyph->rows > 0) {
            const long long left = x + pixel(pen) + glyph->left;
            const long long top = baseline - glyph->top;
            if (left < paint.clip.right && left + glyph->width > paint.clip.left && top < paint.clip.bottom &&
                top + glyph->rows > paint.clip.top)
                DrawGlyph(paint, left, top, *glyph);
        }
        pen += glyph->advance;
        previousIndex = index;
        previousFace = faceIndex;
    }
    if (underlining) endUnderline();
    return (int)std::min<long long>(pixel(pen), INT_MAX);
}

// Code points of a text: each byte as its Latin-1 character, or UTF-8 with any byte that does not
// start a valid sequence taken as its Latin-1 character.
void Decode(const char* text, bool utf8, std::vector<char32_t>& codes) {
    codes.clear();
    if (!text) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        const unsigned char lead = *bytes;
        if (!utf8 || lead < 0x80) {
            codes.push_back(lead);
            ++bytes;
            continue;
        }
        int follow = 0;
        char32_t code = 0, smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            follow = 1, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3, code = lead & 0x07, smallest = 0x10000;
        }
        bool valid = follow > 0;
        // The terminating zero is not a continuation byte, so this never reads past the text.
        for (int k = 1; valid && k <= follow; ++k) {
            if ((bytes[k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (bytes[k] & 0x3F);
        }
        if (valid && (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        if (valid) {
            codes.push_back(code);
            bytes += 1 + follow;
        } else {
            codes.push_back(lead);
            ++bytes;
        }
    }
}

unsigned MarkerStyle(char32_t code) {
    switch (code) {
        case 'i': return kItalic;
        case 'b': return kBold;
        case 'u': return kUnderline;
        default: return 0;
    }
}

// The text as pieces in the persistent attribute; with `markers`, "#i", "#b" and "#u" add their
// style up to the next "#" that starts no marker, and neither the markers nor that "#" are drawn.
const std::vector<Piece>& Prepare(const char* text, bool utf8, bool markers) {
    Decode(text, utf8, state.codes);
    std::vector<Piece>& pieces = state.pieces;
    pieces.clear();
    const unsigned base = state.attribute & (kItalic | kBold);
    unsigned open = 0;
    const size_t count = state.codes.size();
    for (size_t i = 0; i < count; ++i) {
        const char32_t code = state.codes[i];
        if (markers && code == '#') {
            const unsigned marker = i + 1 < count ? MarkerStyle(state.codes[i + 1]) : 0;
            if (marker) {
                open |= marker;
                ++i;
                continue;
            }
            if (open) {
                open = 0;
                continue;
            }
        }
        pieces.push_back({code, base | open});
    }
    return pieces;
}

int Measure(const char* text, bool utf8, bool markers) { return Layout(nullptr, 0, 0, Prepare(text, utf8, markers)); }

int Draw(BITMAP* target, int x, int y, const char* text, bool utf8, bool markers) {
    return Layout(target, x, y, Prepare(text, utf8, markers));
}

// Centred both ways on (x, y) by the measured width and the line height.
void DrawCentred(int x, int y, const char* text, bool markers) {
    if (!plat::frame || !state.ready) return;
    const int width = Measure(text, state.utf8, markers);
    // Far off-screen points must not overflow: anything past these bounds draws nothing anyway.
    const auto corner = [](long long value) { return (int)std::clamp<long long>(value, -(1LL << 30), 1LL << 30); };
    Draw(plat::frame, corner((long long)x - width / 2), corner((long long)y - CurrentLine().height / 2), text,
         state.utf8, markers);
}

void ReleaseFaces() {
    state.cache.clear();
    state.cacheBytes = 0;
    for (FT_Face& face : state.faces) {
        if (face) FT_Done_Face(face);
        face = nullptr;
    }
    if (state.library) FT_Done_FreeType(state.library);
    state.library = nullptr;
    state.ready = false;
    std::fill(std::begin(state.faceSize), std::end(state.faceSize), 0);
}

}  // namespace

namespace plat {

void TextStartup() {
    ReleaseFaces();
    state.size = kDefaultSize;
    state.attribute = 0;
    state.utf8 = false;
    if (FT_Init_FreeType(&state.library) != 0) {
        state.library = nullptr;
        return;
    }
    for (int i = 0; i < kFaceCount; ++i) {
        const FT_Long length = (FT_Long)(kFonts[i].end - kFonts[i].start);
        if (FT_New_Memory_Face(state.library, kFonts[i].start, length, 0, &state.faces[i]) != 0) {
            state.faces[i] = nullptr;
            ReleaseFaces();  // text without one of its faces would change look mid-line: none at all
            return;
        }
    }
    state.ready = true;
}

void TextShutdown() { ReleaseFaces(); }

int DrawLatin1(BITMAP* target, int x, int y, const char* text) {
    if (!target) return 0;
    return Draw(target, x, y, text, false, false);
}

int Latin1Width(const char* text) { return Measure(text, false, false); }

}  // namespace plat

void SetUFormat(const char* format) {
    if (!format) return;
    if (std::strcmp(format, "ASC8") == 0) state.utf8 = false;
    if (std::strcmp(format, "UTF8") == 0) state.utf8 = true;
}

void DimText(int presetSize) {
    const int preset = std::clamp(presetSize, 0, (int)std::size(kPresetSizes) - 1);
    const int size = (int)((float)kPresetSizes[preset] * plat::ScreenScaleY());
    SetDimText(std::max(kMinPresetSize, size));
}

void SetDimText(int pixelHeight) { state.size = std::clamp(pixelHeight, kMinSize, kMaxSize); }

void SetFontAttribute(int attribute) { state.attribute = (unsigned)attribute & (kItalic | kBold); }

int TextHeight() { return CurrentLine().height; }

int OutTextLength(const char* text) { return Measure(text, state.utf8, false); }

void TextXY(int x, int y, const char* text) {
    if (plat::frame) Draw(plat::frame, x, y, text, state.utf8, false);
}

void CenterTextXY(int x, int y, const char* text) { DrawCentred(x, y, text, false); }

void OutCenterTextXY(int x, int y, const char* text) { DrawCentred(x, y, text, true); }

const char* NbToTxt(long number) {
    static char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%ld", number);
    return buffer;
}
