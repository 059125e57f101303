// platform.h -- the screen, input, sound, file, clock and web operations the quiz is written against.
//
// The quiz logic calls only what is declared here. Two backends sit behind it (device.h): the real
// one (full screen, keyboard, mouse, sound card, wall clock) linked into `zorbi`, and a headless one
// (memory frame, scripted input, virtual clock, silent sound) linked into `zorbi-scenario` and the
// tests. Drawing, text, pictures and sound decoding are shared by both.
//
// Conventions: pixels, (0, 0) top left; colours are indices of the 16-colour palette unless set
// with SetColorRGB; texts are Latin-1 bytes under "ASC8" and UTF-8 under "UTF8".
#pragma once

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

// Ends the program from any depth: RunZorbi catches it, releases what is still held and returns
// `status`. A non-empty `reason` is printed as one line on standard error.
struct ProgramExit {
    int status = 0;
    std::string reason;
};

struct Bitmap;    // an off-screen picture; the frame itself is never handed out
struct Datafile;  // the pictures packed into the program file

// [SECTION] Set-up and close. Called once by start-up, in the order given, before anything else.
void SpriteMode(int mode);   // sprites are drawn with their magic-pink pixels transparent
void DrawingMode(int mode);  // solid drawing
void InitGraph(int mode, int depth, int flags);  // opens the full screen (or a 1024 x 768 window)
void InitMouse();            // also forgets every mouse area: callers define theirs right after
void InitFont();
void SetFontMode(int mode);  // text is drawn without a background box
void InitSound();            // a missing sound device leaves the program silent, never stops it
void SetExitKey(int key);    // 0: no key closes the program by itself
void CloseMouse();
void CloseFont();
void CloseSound();
void CloseGraph();

// [SECTION] Frame. Drawing goes to a hidden frame; ShowScreen makes it visible.
void ShowScreen();
void Clear();                // paints the frame black
int GetMaxX();               // last pixel column of the frame
int GetMaxY();               // last pixel row
void HideMouse();
void ShowMouse();

// [SECTION] Drawing, on the frame.
void SetColor(int paletteIndex);
void SetColorRGB(int red, int green, int blue);
void DrawLine(int x1, int y1, int x2, int y2);
void DrawRectangle(int x1, int y1, int x2, int y2);
void DrawRectFill(int x1, int y1, int x2, int y2);
void DrawCircle(int x, int y, int radius);
void DrawCircleFill(int x, int y, int radius);
void DrawArc(int x, int y, int startDegrees, int endDegrees, int radius);  // 0 right, 90 up
void DrawFloodFill(int x, int y);  // fills the region of the seed's colour around (x, y)

// [SECTION] Text.
void SetUFormat(const char* format);  // "ASC8" or "UTF8"
void DimText(int presetSize);         // 0 (smallest) to 5, scaled with the screen
void SetDimText(int pixelHeight);
void SetFontAttribute(int attribute);  // for all later text: bit 0 italic, bit 1 bold (2 is bold)
int TextHeight();
int OutTextLength(const char* text);
void TextXY(int x, int y, const char* text);        // left edge x, top y
void CenterTextXY(int x, int y, const char* text);  // centred on (x, y), both ways
void OutCenterTextXY(int x, int y, const char* text);  // same, with "#i", "#b", "#u" ... "#"
const char* NbToTxt(long number);  // decimal text, valid until the next call
void MoveTo(int x, int y);         // where ReadLn echoes
void ReadLn(char* buffer);         // at most 28 characters; ends on Enter; Latin-1 bytes stored

// [SECTION] Pictures.
Datafile* GetData(const char* name);  // "#": the pictures packed into the program file
Bitmap* DataBitmap(Datafile* data, int index);  // object `index` as a picture, null if it holds none
int DataCount(Datafile* data);
void UnloadDatafile(Datafile* data);
Bitmap* CreateBitmap(int width, int height);
void DestroyBitmap(Bitmap* bitmap);  // null is fine
// A bitmap freed when its holder goes: for pictures held across a wait that may end the program.
struct BitmapDeleter {
    void operator()(Bitmap* bitmap) const { DestroyBitmap(bitmap); }
};
using OwnedBitmap = std::unique_ptr<Bitmap, BitmapDeleter>;
int BitmapWidth(const Bitmap* bitmap);
int BitmapHeight(const Bitmap* bitmap);
// A null source or target stands for the frame.
void Blit(Bitmap* source, Bitmap* target, int sx, int sy, int tx, int ty, int width, int height);
void StretchBlit(Bitmap* source, Bitmap* target, int sx, int sy, int sw, int sh,
                 int tx, int ty, int tw, int th);
void PutImage(Bitmap* bitmap, int x, int y);
void PutImageAdjust(Bitmap* bitmap, int x, int y, int width, int height);
Bitmap* GetImage(int x1, int y1, int x2, int y2);  // a copy of the frame's rectangle, corners included
Bitmap* GetDataIMG(const char* path, int flags);   // a picture file; null when it cannot be read
void ShowPictureAdjust(const char* path, int x, int y, int width, int height);
// Draws the frame of an animated GIF due now; `frameState` starts at -1 and belongs to the player.
void ShowGIFAdjust(const char* path, int x, int y, int width, int height, int* frameState);
void FreeGIFS();

// [SECTION] Mouse and keys. Every poll that finds nothing pending gives the machine a short rest.
int DefineMouseArea(int x1, int y1, int x2, int y2);  // areas are numbered from 0
void DestroyMouseArea(int number);
int GetMouseArea();      // the area under the pointer, -1 for none
int ClickMouse();        // 1 once after each click: a press, then every button up again
int GetMouseButton();    // 0 none, 1 left, 2 right
int GetMouseX();
int GetMouseY();
void WaitClick();        // waits for a new click
int KeyPressed();        // 1 while a key waits in the buffer; the key stays there
int GetKeyPressed();     // the waiting key's code (27 Escape), 0 when none; no wait
int ReadKey();           // waits for a key and takes it
void ClearKeyBuf();

// [SECTION] Sound.
int PlaySnd(const char* path, int flags);  // starts once; 1 when it has ended (or cannot play)
void StopSnd(const char* path);            // stops it and forgets it, so it can start again

// [SECTION] Video. One extract at a time; times in milliseconds from the start of the extract.
// Pictures are timed against ClockMillis(); the sound track plays through the sound output in
// step with them. A file that cannot be played (missing, damaged, no picture track) gives an end
// time equal to the current time, both 0.
void OpenVideo(const char* path);
// Draws the picture due now, scaled into the rectangle, on the frame and on screen. Pictures that
// came due while nobody asked are skipped. The playback time starts at the first call.
void PlayVideo(int x, int y, int width, int height, int flags);
long long GetVideoCurrentTime();  // exactly GetVideoEndTime() once the extract has played through
long long GetVideoEndTime();      // an estimate until the end of the file is reached
void CloseVideo();                // stops the pictures and the sound; safe when none is open
// What the playback did so far, for the tests and the benchmark.
struct VideoStats {
    long long framesDecoded = 0;
    long long framesShown = 0;    // pictures drawn
    long long framesDropped = 0;  // pictures decoded but already overtaken when they were due
    long long soundFramesQueued = 0;  // sound frames handed to the sound output
    long long soundDriftMs = 0;       // sound heard now minus the playback time, at the last call
    long long maxSoundDriftMs = 0;    // the largest drift seen while sound was playing
    bool hasSound = false;            // the sound track goes to a sound output
};
VideoStats GetVideoStats();

// [SECTION] Files.
int ModeAccessFile(const char* path, int mode);  // 1 when the file can be read
FILE* WaitAccessFile(const char* path, int mode);  // 0: read, 1: write anew; null on failure
// Replaces `path` whole with `contents` through a new file beside it, flushed and renamed over it.
bool WriteFileAtomically(const char* path, const char* contents, size_t length);

// [SECTION] Clock and chance.
void Delay(int milliseconds);
time_t ClockSeconds();  // calendar seconds; virtual under the headless backend
long long ClockMillis();  // milliseconds since an arbitrary start
int Random(int n);      // 0 to n - 1
void SeedRandom(unsigned seed);  // repeatable runs; start-up seeds from the system's entropy

// [SECTION] Web.
void SetProxy(const char* endpoint);  // "host:port", or "NULL" for a direct connection
int URL_Access(const char* url);       // -1 when the request failed
