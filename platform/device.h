// device.h -- the seam between the shared platform code and a backend. The real backend
// (real/device_allegro.cpp) is linked into the program; the headless one (headless/) into the
// scenario runner and the tests. The choice is made once per binary, at link time.
#pragma once

#include <allegro.h>
#include <ctime>

namespace device {

// Starts Allegro in the backend's system mode. False when it cannot start.
bool StartSystem();
void StopSystem();

// Opens the display and gives its size in pixels. Called by InitGraph.
bool OpenDisplay(int& width, int& height);
void CloseDisplay();

// Makes `image` (the whole frame) visible. The real backend copies it to the screen.
void Present(BITMAP* image);
// The mouse pointer is drawn over the presented image only while shown.
void SetPointerVisible(bool visible);

// Collects pending keyboard and mouse input and posts it (internal.h). Called by every poll,
// with `forInput` false when the caller only empties the key buffer: the headless backend then
// plays no new command of its script, since the program is not asking for input.
void Pump(bool forInput = true);
// A poll found nothing pending: the real backend sleeps a few milliseconds, the headless one
// lets a few virtual milliseconds pass.
void Rest();
void Sleep(int milliseconds);

long long Millis();     // monotonic
time_t Seconds();       // calendar

// Sound output. A backend without a device answers false, and samples play silently.
bool OpenSound();
void CloseSound();
int StartVoice(SAMPLE* sample);  // a voice number, or -1
bool VoiceFinished(int voice);
void StopVoice(int voice);

}  // namespace device
