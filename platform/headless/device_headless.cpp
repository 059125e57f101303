// device_headless.cpp -- the headless backend: a memory frame of any size, input from a script,
// a virtual clock that moves as the program polls and waits, and no sound device.
#include <stb_image_write.h>
#include <unistd.h>

#include "platform/device.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"

namespace headless {
void RunScriptStep();     // script.cpp
void StopIfScriptDone();
}

namespace {

struct HeadlessState {
    int width = 1024, height = 768;
    long long virtualMillis = 0;
};

HeadlessState state;

// The video's sound stream: nothing is kept but how much is queued, which drains on the virtual
// clock at the stream's rate, so that the player sees the queue a real device would give it.
struct HeadlessAudioStream {
    int id = -1;  // -1: none open
    int rate = 0;
    long long queued = 0;      // frames
    long long drainedAt = 0;   // virtual milliseconds of the last drain
};
HeadlessAudioStream audioStream;
int audioStreamCount = 0;
// The queue a device would hold: enough to ride over a slow frame, small enough to stay in step.
constexpr int kAudioStreamMilliseconds = 150;

HeadlessAudioStream* DrainedStream(int stream) {
    if (stream < 0 || stream != audioStream.id) return nullptr;
    const long long now = state.virtualMillis;
    // Whole frames heard between the two instants, so that rounding never accumulates.
    const long long heard = now * audioStream.rate / 1000 - audioStream.drainedAt * audioStream.rate / 1000;
    audioStream.queued = audioStream.queued > heard ? audioStream.queued - heard : 0;
    audioStream.drainedAt = now;
    return &audioStream;
}

// The calendar starts on a fixed day, so that runs are repeatable.
constexpr time_t kVirtualEpoch = 1800000000;
// What an idle poll costs on the virtual clock; the real backend sleeps as long.
constexpr int kRestMilliseconds = 10;

void ProgramFileName(char* output, int size) {
    ssize_t length = readlink("/proc/self/exe", output, (size_t)size - 1);
    output[length > 0 ? length : 0] = 0;
}

}  // namespace

namespace headless {

void Configure(int width, int height) {
    state.width = width;
    state.height = height;
}

long long VirtualMillis() { return state.virtualMillis; }

void AdvanceMillis(long long milliseconds) { state.virtualMillis += milliseconds; }

bool WriteSnapshot(const std::string& path) {
    BITMAP* image = plat::shown;
    if (!image) return false;
    std::vector<unsigned char> rgb((size_t)image->w * image->h * 3);
    size_t at = 0;
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x) {
            int pixel = getpixel(image, x, y);
            rgb[at++] = (unsigned char)getr32(pixel);
            rgb[at++] = (unsigned char)getg32(pixel);
            rgb[at++] = (unsigned char)getb32(pixel);
        }
    return stbi_write_png(path.c_str(), image->w, image->h, 3, rgb.data(), image->w * 3) != 0;
}

}  // namespace headless

namespace device {

bool StartSystem() {
    state.virtualMillis = 0;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return false;
    // Allegro's bare system cannot name the program file, where the pictures are packed.
    system_driver->get_executable_name = ProgramFileName;
    return true;
}

void StopSystem() { allegro_exit(); }

bool OpenDisplay(int& width, int& height) {
    if (state.width < 64 || state.height < 48 || state.width > 8192 || state.height > 8192) return false;
    width = state.width;
    height = state.height;
    return true;
}

void CloseDisplay() {}
void Present(BITMAP*) {}
void SetPointerVisible(bool) {}

void Pump(bool forInput) {
    state.virtualMillis += 1;
    if (forInput) headless::RunScriptStep();
}

void Rest() {
    headless::StopIfScriptDone();
    state.virtualMillis += kRestMilliseconds;
}

// A wait lets the script go on in small steps, so that a snapshot can catch a screen that is only
// shown for the length of a delay.
void Sleep(int milliseconds) {
    constexpr int kStepMilliseconds = 10;
    while (milliseconds > 0) {
        headless::RunScriptStep();
        const int step = milliseconds < kStepMilliseconds ? milliseconds : kStepMilliseconds;
        state.virtualMillis += step;
        milliseconds -= step;
    }
}

long long Millis() { return state.virtualMillis; }
time_t Seconds() { return kVirtualEpoch + (time_t)(state.virtualMillis / 1000); }

bool OpenSound() { return false; }
void CloseSound() {}
int StartVoice(SAMPLE*) { return -1; }
bool VoiceFinished(int) { return true; }
void StopVoice(int) {}

int OpenAudioStream(int rate, int channels) {
    if (rate < 1000 || rate > 384000 || channels < 1 || channels > 2) return -1;
    audioStream = HeadlessAudioStream{++audioStreamCount, rate, 0, state.virtualMillis};
    return audioStream.id;
}

int AudioStreamRoom(int stream) {
    HeadlessAudioStream* open = DrainedStream(stream);
    if (!open) return 0;
    const long long capacity = (long long)open->rate * kAudioStreamMilliseconds / 1000;
    return open->queued < capacity ? (int)(capacity - open->queued) : 0;
}

int AudioStreamQueued(int stream) {
    HeadlessAudioStream* open = DrainedStream(stream);
    return open ? (int)open->queued : 0;
}

bool QueueAudio(int stream, const int16_t*, int frames) {
    if (!DrainedStream(stream)) return false;
    const int room = AudioStreamRoom(stream);
    audioStream.queued += frames < 0 ? 0 : frames < room ? frames : room;
    return true;
}

void CloseAudioStream(int stream) {
    if (stream >= 0 && stream == audioStream.id) audioStream = HeadlessAudioStream{};
}

}  // namespace device
