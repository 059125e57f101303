// input.cpp -- keyboard, mouse, mouse areas and the name entry's line reader. Backends post what
// happened (PostKey, PostMouse, PostCloseRequest); every operation here first asks the backend to
// do so (device::Pump) and, when nothing new came, lets the machine rest (device::Rest) so that
// the quiz's polling loops do not burn a whole core.
#include <cstring>
#include <deque>

#include "platform/device.h"
#include "platform/internal.h"

namespace {

struct MouseArea {
    int x1, y1, x2, y2;
    bool alive;
};

struct InputState {
    std::deque<int> keys;  // waiting key codes, oldest first
    int mouseX = 0, mouseY = 0, buttons = 0;
    bool pressPending = false;  // a button went down and is not up again yet
    int unseenPress = 0;        // buttons pressed and let go before any poll saw them down
    bool pressObserved = false; // a poll of the buttons saw the pending press: the program used it
    bool clickLatched = false;  // a click (a press, then every button up) since ClickMouse answered 1
    bool closeRequested = false;
    bool somethingNew = false;  // an event arrived since the last poll
    std::vector<MouseArea> areas;
    int cursorX = 0, cursorY = 0;  // where ReadLn echoes
};

InputState input;

constexpr size_t kKeyBufferSize = 64;
constexpr int kReadLnMaxCharacters = 28;

// Gathers input; a window close ends the program the way Escape does. `mayRest` is false for a
// peek that a loop makes beside another poll which rests anyway.
void Poll(bool mayRest = true) {
    input.somethingNew = false;
    device::Pump();
    if (input.closeRequested) {
        input.closeRequested = false;
        throw ProgramExit{0, ""};
    }
    if (!input.somethingNew && mayRest) device::Rest();
}

int ButtonCode(int buttons) {
    if (buttons & 1) return 1;
    if (buttons & 2) return 2;
    return 0;
}

}  // namespace

namespace plat {

void PostKey(int code) {
    if (input.keys.size() < kKeyBufferSize) input.keys.push_back(code);
    input.somethingNew = true;
}

void PostMouse(int x, int y, int buttons) {
    // A click counts once its button is up again: whatever it opens starts with the button up,
    // and waits for a click of its own.
    // A press the program already saw through the buttons' state (to stop a sound, close a
    // picture, end a wait) has done its work: it does not come back later as a click.
    if (buttons == 0 && input.pressPending) {
        input.pressPending = false;
        input.clickLatched = !input.pressObserved;
        input.pressObserved = false;
    }
    if (x != input.mouseX || y != input.mouseY || buttons != input.buttons) input.somethingNew = true;
    input.mouseX = x;
    input.mouseY = y;
    input.buttons = buttons;
}

void PostPress(int buttons) {
    input.pressPending = true;
    input.pressObserved = false;
    input.unseenPress = buttons;
    input.somethingNew = true;
}

void PostCloseRequest() {
    input.closeRequested = true;
    input.somethingNew = true;
}

void InputReset() { input = InputState{}; }

bool InputPending() { return !input.keys.empty() || input.pressPending || input.clickLatched; }

}  // namespace plat

// [SECTION] Mouse

void InitMouse() {
    input.areas.clear();
    input.pressPending = input.pressObserved = input.clickLatched = false;
}

void CloseMouse() { input.areas.clear(); }

int DefineMouseArea(int x1, int y1, int x2, int y2) {
    input.areas.push_back({x1, y1, x2, y2, true});
    return (int)input.areas.size() - 1;
}

void DestroyMouseArea(int number) {
    if (number < 0 || number >= (int)input.areas.size()) return;
    input.areas[number].alive = false;
    // The next area defined takes the freed number again, as the video's close cross expects.
    while (!input.areas.empty() && !input.areas.back().alive) input.areas.pop_back();
}

int GetMouseArea() {
    Poll();
    for (size_t i = 0; i < input.areas.size(); ++i) {
        const MouseArea& a = input.areas[i];
        if (a.alive && input.mouseX >= a.x1 && input.mouseX <= a.x2 && input.mouseY >= a.y1 &&
            input.mouseY <= a.y2)
            return (int)i;
    }
    return -1;
}

int ClickMouse() {
    Poll();
    if (!input.clickLatched) return 0;
    input.clickLatched = false;
    input.unseenPress = 0;  // taken as a click: no poll is to see its button down any more
    return 1;
}

int GetMouseButton() {
    Poll();
    // A click quicker than the polling still shows its button down to one poll.
    const int buttons = input.buttons ? input.buttons : input.unseenPress;
    input.unseenPress = 0;
    if (buttons && input.pressPending) input.pressObserved = true;
    else if (buttons && input.clickLatched) input.clickLatched = false;  // a quick click, seen now
    return ButtonCode(buttons);
}

int GetMouseX() { return input.mouseX; }
int GetMouseY() { return input.mouseY; }

void WaitClick() {
    input.pressPending = input.pressObserved = input.clickLatched = false;
    while (!input.clickLatched) Poll();
    input.clickLatched = false;
    input.unseenPress = 0;
}

// [SECTION] Keys

int KeyPressed() {
    Poll();
    return input.keys.empty() ? 0 : 1;
}

int GetKeyPressed() {
    // The question loop asks for Escape, then for a click: one rest per turn is enough.
    Poll(false);
    if (input.keys.empty()) return 0;
    int code = input.keys.front();
    input.keys.pop_front();
    return code;
}

int ReadKey() {
    for (;;) {
        Poll();
        if (!input.keys.empty()) {
            int code = input.keys.front();
            input.keys.pop_front();
            return code;
        }
    }
}

void ClearKeyBuf() {
    device::Pump(false);
    input.keys.clear();
}

// [SECTION] Line entry

void MoveTo(int x, int y) {
    input.cursorX = x;
    input.cursorY = y;
}

// Echoes the line at the MoveTo position in the current colour and size, with a caret while it
// is being typed. Stores Latin-1 bytes: a character beyond Latin-1 cannot be typed.
void ReadLn(char* buffer) {
    const int x = input.cursorX, y = input.cursorY;
    const int height = TextHeight() + 2;
    // Kept in a holder: a window closed during the entry unwinds through here.
    OwnedBitmap saved(plat::frame ? GetImage(x, y, GetMaxX(), y + height) : nullptr);
    Bitmap* under = saved.get();
    char line[kReadLnMaxCharacters + 1] = {0};
    int length = 0;
    auto redraw = [&](bool caret) {
        if (under) PutImage(under, x, y);
        int width = plat::frame ? plat::DrawLatin1(plat::frame, x, y, line) : 0;
        if (caret && plat::frame) plat::DrawLatin1(plat::frame, x + width, y, "_");
        ShowScreen();
    };
    redraw(true);
    for (;;) {
        int code = ReadKey();
        if (code == plat::KeyEnter || code == '\n') break;
        if (code == plat::KeyBackspace) {
            if (length > 0) line[--length] = 0;
        } else if (((code >= 32 && code < 127) || (code >= 160 && code <= 255)) &&
                   length < kReadLnMaxCharacters) {
            line[length++] = (char)code;
            line[length] = 0;
        } else {
            continue;
        }
        redraw(true);
    }
    redraw(false);
    std::memcpy(buffer, line, (size_t)length + 1);
}
