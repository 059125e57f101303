// device_allegro.cpp -- the real backend: the whole screen (or a 1024 x 768 window), keyboard,
// mouse and sound card through Allegro, and the wall clock.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "platform/device.h"
#include "platform/internal.h"

namespace {

std::atomic<int> closeButtonPressed{0};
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

// A poll that finds nothing waits this long: the dial still turns on time and a click is taken
// within a frame, while an idle question costs next to no processor time.
constexpr int kRestMilliseconds = 5;

}  // namespace

namespace device {

bool StartSystem() {
    if (allegro_init() != 0) return false;
    install_timer();
    install_keyboard();
    install_mouse();
    mouse_callback = OnMouseEvent;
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
        if (scancode == KEY_F4 && (key_shifts & KB_ALT_FLAG)) plat::PostCloseRequest();
        else if (scancode == KEY_ESC) plat::PostKey(plat::KeyEscape);
        else if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD) plat::PostKey(plat::KeyEnter);
        else if (scancode == KEY_BACKSPACE) plat::PostKey(plat::KeyBackspace);
        else if (character > 0) plat::PostKey(character);
    }
    if (mouse_needs_poll()) poll_mouse();
    int buttons = mouse_b;
    const int presses = buttonPresses.load();
    if (presses != seenPresses) {
        seenPresses = presses;
        plat::PostPress();
        // A click quicker than our polling still shows its button down to this one poll.
        int pressed = pressedButtons.exchange(0);
        if (buttons == 0) buttons = pressed;
    }
    plat::PostMouse(mouse_x, mouse_y, buttons);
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

}  // namespace device
