// device_allegro.cpp -- the real backend: the whole screen (or a 1024 x 768 window), keyboard,
// mouse and sound card through Allegro, and the wall clock.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/device.h"
#include "platform/internal.h"

namespace {

std::atomic<int> closeButtonPressed{0};  // the window's close button, or ALT+F4
bool displayOpen = false;
bool soundOpen = false;

void OnCloseButton() { closeButtonPressed = 1; }

// Presses seen by Allegro's input thread: a click quicker than our polling is still a click.
std::atomic<int> buttonPresses{0};
std::atomic<int> pressedButtons{0};

void OnMouseEvent(int flags) {
    if (flags & MOUSE_FLAG_LEFT_DOWN) pressedButtons |= 1;
    if (flags & MOUSE_FLAG_RIGHT_DOWN) pressedButtons |= 2;
    if (flags & (MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_RIGHT_DOWN)) ++buttonPresses;
}

int seenPresses = 0;

// ALT+F4 is told from the raw key events as they come: by the time the key is read from the
// buffer, ALT may have been let go already.
std::atomic<bool> altDown{false};

void OnRawKey(int scancode) {
    const bool released = scancode & 0x80;
    const int key = scancode & 0x7F;
    if (key == KEY_ALT || key == KEY_ALTGR) altDown = !released;
    if (key == KEY_F4 && !released && altDown) closeButtonPressed = 1;
}

// A poll that finds nothing waits this long: the dial still turns on time and a click is taken
// within a frame, while an idle question costs next to no processor time.
constexpr int kRestMilliseconds = 10;

// The video's sound stream: Allegro's audio stream, a looping sample refilled a fragment at a
// time, fed from a queue of our own so that frames can be handed over whenever they are decoded.
struct RealAudioStream {
    AUDIOSTREAM* stream = nullptr;
    int id = -1;
    int channels = 0;
    int capacity = 0;             // frames the waiting queue holds at most
    std::vector<int16_t> waiting; // queued frames not copied into the sample yet, interleaved
    long long written = 0;        // frames copied into the looping sample since the start
    long long played = 0;         // of those, frames the voice has gone past
    int loopFrames = 0;           // the looping sample: two halves of fragments
    int halfFrames = 0;
};
RealAudioStream audioStream;
int audioStreamCount = 0;
constexpr int kFragmentFrames = 512;
constexpr int kWaitingMilliseconds = 100;

// Where the voice stands, counted from the start: its position in the loop, taken as the last
// pass that is not beyond what was written. The loop is never filled whole, so this is exact as
// long as the voice is fed; a voice that ran past the written frames counts as caught up.
void UpdatePlayed(RealAudioStream& s) {
    const int position = voice_get_position(s.stream->voice);
    if (position < 0 || s.written == 0) return;
    const long long behind = ((s.written - position) % s.loopFrames + s.loopFrames) % s.loopFrames;
    const long long played = s.written - behind;
    s.played = played < s.played ? s.written : played;
}

// Copies waiting frames into every fragment Allegro gives back. Silence goes in only when the
// voice would otherwise run into old frames; a stream starts once half a loop is waiting.
void ServiceStream(RealAudioStream& s) {
    if (!s.stream) return;
    UpdatePlayed(s);
    const int channels = s.channels;
    for (;;) {
        const long long pending = s.written - s.played;
        const int waitingFrames = (int)(s.waiting.size() / channels);
        if (pending + kFragmentFrames >= s.loopFrames) break;
        if (s.written == 0 && waitingFrames < s.halfFrames) break;
        if (waitingFrames < kFragmentFrames && pending >= s.halfFrames) break;
        auto* buffer = static_cast<uint16_t*>(get_audio_stream_buffer(s.stream));
        if (!buffer) break;
        const int frames = waitingFrames < kFragmentFrames ? waitingFrames : kFragmentFrames;
        const size_t count = (size_t)frames * channels;
        // Allegro's 16-bit samples are unsigned.
        for (size_t i = 0; i < count; ++i) buffer[i] = (uint16_t)((uint16_t)s.waiting[i] ^ 0x8000u);
        for (size_t i = count; i < (size_t)kFragmentFrames * channels; ++i) buffer[i] = 0x8000u;
        s.waiting.erase(s.waiting.begin(), s.waiting.begin() + (long)count);
        free_audio_stream_buffer(s.stream);
        s.written += kFragmentFrames;
        UpdatePlayed(s);
    }
}

RealAudioStream* ServicedStream(int stream) {
    if (stream < 0 || stream != audioStream.id || !audioStream.stream) return nullptr;
    ServiceStream(audioStream);
    return &audioStream;
}

void StopStream() {
    if (audioStream.stream) stop_audio_stream(audioStream.stream);
    audioStream = RealAudioStream{};
}

}  // namespace

namespace device {

bool StartSystem() {
    if (allegro_init() != 0) return false;
    install_timer();
    install_keyboard();
    install_mouse();
    mouse_callback = OnMouseEvent;
    keyboard_lowlevel_callback = OnRawKey;
    set_close_button_callback(OnCloseButton);
    return true;
}

void StopSystem() { allegro_exit(); }

bool OpenDisplay(int& width, int& height) {
    set_color_depth(32);
    int desktopWidth = 0, desktopHeight = 0;
    bool opened = false;
    if (get_desktop_resolution(&desktopWidth, &desktopHeight) == 0 && desktopWidth > 0)
        opened = set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, desktopWidth, desktopHeight, 0, 0) == 0;
    if (!opened) opened = set_gfx_mode(GFX_AUTODETECT_WINDOWED, 1024, 768, 0, 0) == 0;
    if (!opened) return false;
    set_window_title("Zorbi");
    enable_hardware_cursor();
    select_mouse_cursor(MOUSE_CURSOR_ARROW);
    show_mouse(nullptr);
    width = SCREEN_W;
    height = SCREEN_H;
    displayOpen = true;
    return true;
}

void CloseDisplay() {
    if (!displayOpen) return;
    show_mouse(nullptr);
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    displayOpen = false;
}

void Present(BITMAP* image) {
    if (!displayOpen || !image) return;
    scare_mouse();
    blit(image, screen, 0, 0, 0, 0, image->w, image->h);
    unscare_mouse();
}

void SetPointerVisible(bool visible) {
    if (displayOpen) show_mouse(visible ? screen : nullptr);
}

void Pump(bool) {
    if (closeButtonPressed) {
        closeButtonPressed = 0;
        plat::PostCloseRequest();
    }
    if (keyboard_needs_poll()) poll_keyboard();
    while (keypressed()) {
        int scancode = 0;
        int character = ureadkey(&scancode);
        if (scancode == KEY_F4 && (key_shifts & KB_ALT_FLAG)) continue;  // seen as it came
        if (scancode == KEY_ESC) plat::PostKey(plat::KeyEscape);
        else if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD) plat::PostKey(plat::KeyEnter);
        else if (scancode == KEY_BACKSPACE) plat::PostKey(plat::KeyBackspace);
        else if (character > 0) plat::PostKey(character);
    }
    if (mouse_needs_poll()) poll_mouse();
    const int presses = buttonPresses.load();
    if (presses != seenPresses) {
        seenPresses = presses;
        plat::PostPress(pressedButtons.exchange(0));
    }
    plat::PostMouse(mouse_x, mouse_y, mouse_b);
}

void Rest() { std::this_thread::sleep_for(std::chrono::milliseconds(kRestMilliseconds)); }

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

long long Millis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

time_t Seconds() { return time(nullptr); }

bool OpenSound() {
    // The sound libraries report a machine without a sound card at length on standard error;
    // the quiz then simply runs silently, so keep their report out of the program's own output.
    fflush(stderr);
    int savedError = dup(2);
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, 2);
    soundOpen = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0;
    if (savedError >= 0) {
        dup2(savedError, 2);
        close(savedError);
    }
    if (devNull >= 0) close(devNull);
    return soundOpen;
}

void CloseSound() {
    StopStream();  // its voice goes before the sound system does
    if (soundOpen) remove_sound();
    soundOpen = false;
}

int StartVoice(SAMPLE* sample) {
    if (!soundOpen || !sample) return -1;
    int voice = allocate_voice(sample);
    if (voice >= 0) voice_start(voice);
    return voice;
}

bool VoiceFinished(int voice) { return voice < 0 || voice_get_position(voice) < 0; }

void StopVoice(int voice) {
    if (voice >= 0 && soundOpen) deallocate_voice(voice);
}

int OpenAudioStream(int rate, int channels) {
    StopStream();
    if (!soundOpen || rate < 1000 || rate > 384000 || channels < 1 || channels > 2) return -1;
    AUDIOSTREAM* stream = play_audio_stream(kFragmentFrames, 16, channels == 2, rate, 255, 128);
    if (!stream) return -1;
    audioStream.stream = stream;
    audioStream.id = ++audioStreamCount;
    audioStream.channels = channels;
    audioStream.halfFrames = stream->len * stream->bufcount;
    audioStream.loopFrames = 2 * audioStream.halfFrames;
    // Room for the waiting queue to start the stream, whatever the driver's fragment count.
    const int wanted = (int)((long long)rate * kWaitingMilliseconds / 1000);
    audioStream.capacity = wanted > audioStream.loopFrames ? wanted : audioStream.loopFrames;
    return audioStream.id;
}

int AudioStreamRoom(int stream) {
    RealAudioStream* s = ServicedStream(stream);
    if (!s) return 0;
    const int waitingFrames = (int)(s->waiting.size() / s->channels);
    return waitingFrames < s->capacity ? s->capacity - waitingFrames : 0;
}

int AudioStreamQueued(int stream) {
    RealAudioStream* s = ServicedStream(stream);
    if (!s) return 0;
    return (int)(s->written - s->played) + (int)(s->waiting.size() / s->channels);
}

bool QueueAudio(int stream, const int16_t* samples, int frames) {
    RealAudioStream* s = ServicedStream(stream);
    if (!s) return false;
    const int room = AudioStreamRoom(stream);
    if (frames > room) frames = room;
    if (frames > 0 && samples) {
        s->waiting.insert(s->waiting.end(), samples, samples + (size_t)frames * s->channels);
        ServiceStream(*s);
    }
    return true;
}

void CloseAudioStream(int stream) {
    if (stream >= 0 && stream == audioStream.id) StopStream();
}

}  // namespace device
