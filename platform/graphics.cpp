// graphics.cpp -- the frame, drawing primitives, bitmaps and the packed pictures, on Allegro memory
// bitmaps. Both backends draw through this file; only presenting the frame differs (device.h).
#include <algorithm>

#include "platform/device.h"
#include "platform/internal.h"

namespace plat {
// The off-screen picture that every drawing call targets; `shown` is the copy last handed to the
// backend by ShowScreen, and the headless snapshot reads `shown`, so drawing into `frame` changes
// nothing visible until the next ShowScreen.
BITMAP* frame = nullptr;
BITMAP* shown = nullptr;
// A packed 32-bit colour from makecol32, set by SetColor or SetColorRGB and used by every
// primitive; InitGraph resets it to palette 15.
int drawColor = 0;
bool pointerVisible = false;
}  // namespace plat

namespace {

// Keeps Allegro started once across repeated InitGraph calls; only CloseGraph stops it and clears
// the flag.
bool systemStarted = false;

// The 16 colours every screen is designed with.
constexpr int kPalette[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// Allegro's stretch_blit wants both bitmaps at one depth; pictures from the datafile may not be.
BITMAP* ToFrameDepth(BITMAP* bitmap) {
    // A null bitmap comes back as null and a 32-bit one comes back unchanged; callers compare the
    // result with the argument to know whether they now own a copy.
    if (!bitmap || bitmap_color_depth(bitmap) == 32) return bitmap;
    BITMAP* copy = create_bitmap_ex(32, bitmap->w, bitmap->h);
    if (copy) blit(bitmap, copy, 0, 0, 0, 0, bitmap->w, bitmap->h);
    return copy;
}

// A null handle stands for the frame, so Blit and StretchBlit can read from or write to the screen
// picture.
BITMAP* TargetOrFrame(Bitmap* bitmap) { return bitmap ? AsAllegro(bitmap) : plat::frame; }

}  // namespace

namespace plat {

// Out-of-range indexes are clamped: -3 draws black and 20 draws white (index 15).
int PaletteColor(int index) {
    const int* rgb = kPalette[std::clamp(index, 0, 15)];
    return makecol32(rgb[0], rgb[1], rgb[2]);
}

// A zero or negative size gives null; new bitmaps start black.
BITMAP* NewBitmap(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    BITMAP* bitmap = create_bitmap_ex(32, width, height);
    if (bitmap) clear_to_color(bitmap, makecol32(0, 0, 0));
    return bitmap;
}

void StretchInto(BITMAP* source, BITMAP* target, int x, int y, int width, int height) {
    if (!source || !target || width <= 0 || height <= 0) return;
    stretch_blit(source, target, 0, 0, source->w, source->h, x, y, width, height);
}

// Frame height over 768: a 1080-row frame gives 1.40625, and before InitGraph it gives 1.
float ScreenScaleY() { return frame ? (float)frame->h / 768.0f : 1.0f; }

}  // namespace plat

// [SECTION] Set-up and close

void SpriteMode(int) {}
void DrawingMode(int) { drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0); }

// Each call opens the display again and makes a new frame and shown at its size; any failure ends
// the program through ProgramExit with status 1.
void InitGraph(int, int, int) {
    if (!systemStarted) {
        if (!device::StartSystem()) throw ProgramExit{1, "le système graphique n'a pas pu démarrer"};
        systemStarted = true;
    }
    // Set before any picture is loaded, so Allegro converts loaded pictures toward the frame's
    // 32-bit depth; ToFrameDepth deals with those that still differ.
    set_color_depth(32);
    set_color_conversion(COLORCONV_TOTAL);
    int width = 0, height = 0;
    if (!device::OpenDisplay(width, height)) throw ProgramExit{1, "l'écran n'a pas pu être ouvert"};
    plat::frame = plat::NewBitmap(width, height);
    plat::shown = plat::NewBitmap(width, height);
    if (!plat::frame || !plat::shown) throw ProgramExit{1, "mémoire insuffisante pour l'écran"};
    plat::drawColor = plat::PaletteColor(15);
    plat::pointerVisible = false;
    plat::InputReset();  // a new screen starts with no input waiting
}

// Pictures are released before the frames; with frame null afterwards, every drawing call does
// nothing and GetMaxX falls back to 1023.
void CloseGraph() {
    plat::ImagesShutdown();
    destroy_bitmap(plat::frame);
    destroy_bitmap(plat::shown);
    plat::frame = plat::shown = nullptr;
    if (systemStarted) {
        device::CloseDisplay();
        device::StopSystem();
        systemStarted = false;
    }
}

// [SECTION] Frame

void ShowScreen() {
    if (!plat::frame) return;
    blit(plat::frame, plat::shown, 0, 0, 0, 0, plat::frame->w, plat::frame->h);
    device::Present(plat::shown);
}

void Clear() {
    if (plat::frame) clear_to_color(plat::frame, makecol32(0, 0, 0));
}

// The last pixel index, not the size: a 1024-wide frame gives 1023.
int GetMaxX() { return plat::frame ? plat::frame->w - 1 : 1023; }
int GetMaxY() { return plat::frame ? plat::frame->h - 1 : 767; }

void HideMouse() {
    plat::pointerVisible = false;
    device::SetPointerVisible(false);
}

void ShowMouse() {
    plat::pointerVisible = true;
    device::SetPointerVisible(true);
}

// [SECTION] Drawing

void SetColor(int paletteIndex) { plat::drawColor = plat::PaletteColor(paletteIndex); }

// Each channel is clamped, so 300 becomes 255.
void SetColorRGB(int red, int green, int blue) {
    plat::drawColor = makecol32(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

void DrawLine(int x1, int y1, int x2, int y2) {
    if (plat::frame) line(plat::frame, x1, y1, x2, y2, plat::drawColor);
}

void DrawRectangle(int x1, int y1, int x2, int y2) {
    if (plat::frame) rect(plat::frame, x1, y1, x2, y2, plat::drawColor);
}

void DrawRectFill(int x1, int y1, int x2, int y2) {
    if (plat::frame) rectfill(plat::frame, x1, y1, x2, y2, plat::drawColor);
}

void DrawCircle(int x, int y, int radius) {
    if (plat::frame && radius >= 0) circle(plat::frame, x, y, radius, plat::drawColor);
}

void DrawCircleFill(int x, int y, int radius) {
    if (plat::frame && radius >= 0) circlefill(plat::frame, x, y, radius, plat::drawColor);
}

void DrawArc(int x, int y, int startDegrees, int endDegrees, int radius) {
    // Allegro's angles run counter-clockwise from the right, 256 to the turn: the same sense.
    if (!plat::frame || radius < 0) return;
    // 90 degrees becomes 64 Allegro units and 360 becomes 256.
    arc(plat::frame, x, y, ftofix(startDegrees * 256.0 / 360.0), ftofix(endDegrees * 256.0 / 360.0),
        radius, plat::drawColor);
}

void DrawFloodFill(int x, int y) {
    // A seed point outside the frame does nothing.
    if (!plat::frame || x < 0 || y < 0 || x >= plat::frame->w || y >= plat::frame->h) return;
    floodfill(plat::frame, x, y, plat::drawColor);
}

// [SECTION] Pictures

struct Datafile {
    // `pictures` has one slot per datafile object, in object order, so DataBitmap's index is the
    // object index and DataCount counts every object, pictures or not.
    DATAFILE* objects = nullptr;
    std::vector<BITMAP*> pictures;  // per object: a 32-bit picture, or null
    std::vector<BITMAP*> converted; // the copies made for that, freed with the datafile
};

// Null when the file cannot be loaded; the caller owns the result and frees it with
// UnloadDatafile.
Datafile* GetData(const char* name) {
    DATAFILE* objects = load_datafile(name);
    if (!objects) return nullptr;
    auto* data = new Datafile{objects, {}, {}};
    for (int i = 0; objects[i].type != DAT_END; ++i) {
        BITMAP* picture = nullptr;
        if (objects[i].type == DAT_BITMAP) {
            BITMAP* original = static_cast<BITMAP*>(objects[i].dat);
            picture = ToFrameDepth(original);
            // Only copies made here are recorded; the originals belong to the datafile and go with
            // unload_datafile.
            if (picture != original) data->converted.push_back(picture);
        }
        data->pictures.push_back(picture);
    }
    return data;
}

Bitmap* DataBitmap(Datafile* data, int index) {
    if (!data || index < 0 || index >= (int)data->pictures.size()) return nullptr;
    return AsHandle(data->pictures[index]);
}

int DataCount(Datafile* data) { return data ? (int)data->pictures.size() : 0; }

void UnloadDatafile(Datafile* data) {
    if (!data) return;
    // The copies are freed before the datafile they were made from.
    for (BITMAP* copy : data->converted) destroy_bitmap(copy);
    unload_datafile(data->objects);
    delete data;
}

Bitmap* CreateBitmap(int width, int height) { return AsHandle(plat::NewBitmap(width, height)); }

void DestroyBitmap(Bitmap* bitmap) {
    if (bitmap) destroy_bitmap(AsAllegro(bitmap));
}

int BitmapWidth(const Bitmap* bitmap) { return bitmap ? AsAllegro(bitmap)->w : 0; }
int BitmapHeight(const Bitmap* bitmap) { return bitmap ? AsAllegro(bitmap)->h : 0; }

void Blit(Bitmap* source, Bitmap* target, int sx, int sy, int tx, int ty, int width, int height) {
    BITMAP* from = TargetOrFrame(source);
    BITMAP* to = TargetOrFrame(target);
    if (from && to) blit(from, to, sx, sy, tx, ty, width, height);
}

void StretchBlit(Bitmap* source, Bitmap* target, int sx, int sy, int sw, int sh, int tx, int ty, int tw,
                 int th) {
    BITMAP* from = TargetOrFrame(source);
    BITMAP* to = TargetOrFrame(target);
    if (!from || !to || tw <= 0 || th <= 0) return;
    // Allegro clips the target side only: keep the source rectangle inside its bitmap.
    sx = std::clamp(sx, 0, from->w);
    sy = std::clamp(sy, 0, from->h);
    sw = std::min(sw, from->w - sx);
    sh = std::min(sh, from->h - sy);
    if (sw <= 0 || sh <= 0) return;
    stretch_blit(from, to, sx, sy, sw, sh, tx, ty, tw, th);
}

// The bitmap is copied at its own size, with its top-left corner at (x, y).
void PutImage(Bitmap* bitmap, int x, int y) {
    if (bitmap && plat::frame) blit(AsAllegro(bitmap), plat::frame, 0, 0, x, y, AsAllegro(bitmap)->w, AsAllegro(bitmap)->h);
}

void PutImageAdjust(Bitmap* bitmap, int x, int y, int width, int height) {
    // The whole bitmap is stretched into the rectangle, and nothing is drawn when there is no
    // frame.
    plat::StretchInto(AsAllegro(bitmap), plat::frame, x, y, width, height);
}

// Both corners are inclusive: (250, 334) to (774, 434) gives 525×101. The caller owns the copy,
// which PutImage at (x1, y1) puts back, as PlaySoundExtract does.
Bitmap* GetImage(int x1, int y1, int x2, int y2) {
    if (!plat::frame) return nullptr;
    BITMAP* copy = plat::NewBitmap(x2 - x1 + 1, y2 - y1 + 1);
    if (copy) blit(plat::frame, copy, x1, y1, 0, 0, copy->w, copy->h);
    return AsHandle(copy);
}

// [SECTION] Fonts, sound and keys at start-up

void InitFont() { plat::TextStartup(); }
void CloseFont() { plat::TextShutdown(); }
void SetFontMode(int) {}  // text is always drawn without a background box

void InitSound() {
    device::OpenSound();  // without a device the samples still run their course, silently
}

void CloseSound() {
    // Playing samples are released before the device closes.
    plat::SoundShutdown();
    device::CloseSound();
}

void SetExitKey(int) {}  // no key ends the program behind the quiz's back
