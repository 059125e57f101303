// device.h -- the seam between the shared platform code and a backend. The real backend
// (real/device_allegro.cpp) is linked into the program; the headless one (headless/) into the
// scenario runner and the tests. The choice is made once per binary, at link time.
#pragma once

#include <allegro.h>
#include <cstdint>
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

// Streamed sound, for a video's sound track: signed 16-bit interleaved frames (1 or 2 channels),
// heard back to back in the order queued; when the queue runs dry, silence plays meanwhile. One
// stream at a time. A backend without a sound device answers -1, and the caller keeps time by
// the clock alone. The headless backend takes the frames and discards them, draining its queue
// on the virtual clock as a device would.
int OpenAudioStream(int rate, int channels);
int AudioStreamRoom(int stream);    // frames QueueAudio takes now
int AudioStreamQueued(int stream);  // frames queued and not heard yet: the wait of a frame queued now
// Queues up to the room; frames beyond it are dropped. False when the stream is not open.
bool QueueAudio(int stream, const int16_t* samples, int frames);
void CloseAudioStream(int stream);

}  // namespace device
