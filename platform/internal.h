// internal.h -- what the files of the platform layer share among themselves. Never included by
// the quiz logic: it brings in Allegro.
#pragma once

#include <allegro.h>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// A Bitmap handed to the quiz is an Allegro bitmap under an opaque name.
inline BITMAP* AsAllegro(Bitmap* bitmap) { return reinterpret_cast<BITMAP*>(bitmap); }
inline const BITMAP* AsAllegro(const Bitmap* bitmap) { return reinterpret_cast<const BITMAP*>(bitmap); }
inline Bitmap* AsHandle(BITMAP* bitmap) { return reinterpret_cast<Bitmap*>(bitmap); }

namespace plat {

// [SECTION] graphics.cpp
extern BITMAP* frame;   // where every drawing call goes
extern BITMAP* shown;   // the frame as the last ShowScreen presented it
extern int drawColor;   // the current colour, packed for the frame
extern bool pointerVisible;
int PaletteColor(int index);  // the packed colour of a palette index
BITMAP* NewBitmap(int width, int height);  // 32-bit memory bitmap, black; null on failure
// Copies `source` stretched into the rectangle, clipped to `target`; handles any sizes.
void StretchInto(BITMAP* source, BITMAP* target, int x, int y, int width, int height);
float ScreenScaleY();  // (GetMaxY() + 1) / 768: the preset text sizes follow it

// [SECTION] text.cpp
void TextStartup();   // loads the fonts built into the program
void TextShutdown();
// Draws Latin-1 text with its top-left corner at (x, y) in the current colour, size and
// attribute, whatever the text format in force; returns its width in pixels.
int DrawLatin1(BITMAP* target, int x, int y, const char* text);
int Latin1Width(const char* text);

// [SECTION] images.cpp
// Decodes a picture file (JPEG, PNG, BMP, GIF: its first frame) into a 32-bit bitmap; null when the
// file is missing, not a picture, or too large to be a real one.
BITMAP* LoadPictureFile(const char* path);
void ImagesShutdown();  // frees the animations ShowGIFAdjust keeps

// [SECTION] sound.cpp
// A decoded sound: signed 16-bit interleaved samples.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    long long DurationMs() const {
        return rate > 0 && channels > 0 ? (long long)samples.size() * 1000 / (rate * channels) : 0;
    }
};
// Decodes MP3, Ogg Vorbis or WAV by content; false when the file cannot be read or decoded.
bool DecodeSoundFile(const char* path, Pcm& out);
void SoundShutdown();  // stops and forgets every sample

// [SECTION] input.cpp. Backends post what happened; the operations read it from here.
enum : int { KeyEscape = 27, KeyEnter = 13, KeyBackspace = 8 };
void PostKey(int code);  // a Unicode character, or one of the codes above
void PostMouse(int x, int y, int buttons);  // buttons: bit 0 left, bit 1 right
void PostPress(int buttons);  // buttons went down: ClickMouse answers 1 once every button is up again
void PostCloseRequest();  // the window's close button, or ALT+F4
void InputReset();
bool InputPending();  // a key or a click waits to be taken

}  // namespace plat
