// headless_fixture.cpp -- the platform on its headless backend, for tests that draw.
#include "tests/headless_fixture.h"

#include "platform/headless/headless.h"
#include "platform/internal.h"

// Opens the headless backend with the requested frame size and an empty script before any Init
// call runs, so the graphics, mouse, font and sound setup all see that configuration.
void StartHeadlessPlatform(int width, int height) {
    headless::Configure(width, height);
    headless::ClearScript();
    InitGraph(3, 2, 0);
    InitMouse();
    InitFont();
    InitSound();
}

void StopHeadlessPlatform() {
    CloseMouse();
    CloseFont();
    CloseSound();
    CloseGraph();
    // Clears the script again so that no leftover commands reach the next test.
    headless::ClearScript();
}

static unsigned PixelOf(BITMAP* image, int x, int y) {
    // A missing bitmap or a point outside it reads as 0, which is black, and getpixel is never
    // called out of range.
    if (!image || x < 0 || y < 0 || x >= image->w || y >= image->h) return 0;
    int pixel = getpixel(image, x, y);
    // Packs the three 32-bit channels as 0xRRGGBB and drops alpha, so results compare directly
    // with the tests' colour constants.
    return ((unsigned)getr32(pixel) << 16) | ((unsigned)getg32(pixel) << 8) | (unsigned)getb32(pixel);
}

unsigned FramePixel(int x, int y) { return PixelOf(plat::frame, x, y); }
unsigned ShownPixel(int x, int y) { return PixelOf(plat::shown, x, y); }
