// device_allegro.cpp -- the real backend: the whole screen (or a 1024 x 768 window), keyboard,
// mouse and sound card through Allegro, and the wall clock.
#include <chrono>
#include <thread>

#include "platform/device.h"
#include "platform/internal.h"

namespace {

volatile int closeButtonPressed = 0;
bool displayOpen = false;
bool soundOpen = false;

void OnCloseButton() { closeButtonPressed = 1; }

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

void Pump() {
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
    soundOpen = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0;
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
