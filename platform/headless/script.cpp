// script.cpp -- plays a scenario's input into the headless backend, one command each time the
// program polls for input or waits, in virtual time.
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/headless/headless.h"
#include "platform/internal.h"

namespace headless {
void AdvanceMillis(long long milliseconds);  // device_headless.cpp
}

namespace {

constexpr int kClickHoldMilliseconds = 50;
constexpr long long kIdleBeforeStopMilliseconds = 1000;
constexpr long long kUntakenInputGraceMilliseconds = 10000;
constexpr long long kTakeInputMilliseconds = 1000;

struct Player {
    std::vector<headless::Command> commands;
    size_t next = 0;
    bool stopWhenDone = false;
    bool running = false;           // a command is still in progress
    long long until = 0;            // when the running command is over
    long long doneAt = -1;          // when the last command was over
    long long startedAt = 0;        // when the latest command started
    int mouseX = 0, mouseY = 0, buttons = 0;
    std::string error;
};

Player player;

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool ParseInt(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    long parsed = std::strtol(word.c_str(), &end, 10);
    if (*end != 0 || parsed < -100000 || parsed > 100000) return false;
    value = (int)parsed;
    return true;
}


// Decodes UTF-8; a byte that starts no valid sequence stands for its Latin-1 character.
std::vector<int> CodePoints(const std::string& text) {
    std::vector<int> points;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) valid = ((unsigned char)text[i + k] >> 6) == 2;
        if (!valid) {
            points.push_back(c);
            ++i;
            continue;
        }
        int point = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) point = (point << 6) | ((unsigned char)text[i + k] & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

bool KnownKey(const std::string& name) {
    if (name == "ENTER" || name == "ESC" || name == "SPACE" || name == "BACKSPACE" || name == "ALT+F4")
        return true;
    return CodePoints(name).size() == 1;  // one character
}

void PressKey(const std::string& name) {
    if (name == "ENTER") plat::PostKey(plat::KeyEnter);
    else if (name == "ESC") plat::PostKey(plat::KeyEscape);
    else if (name == "SPACE") plat::PostKey(' ');
    else if (name == "BACKSPACE") plat::PostKey(plat::KeyBackspace);
    else if (name == "ALT+F4") plat::PostCloseRequest();
    else
        for (int point : CodePoints(name)) plat::PostKey(point);
}

// The same scaling as the quiz's layout: single-precision factors, products truncated.
int ScaleX(int x) { return (int)((long double)x * (long double)((float)(GetMaxX() + 1) * 0.0009765625f)); }
int ScaleY(int y) { return (int)((long double)y * (long double)((float)(GetMaxY() + 1) / 768.0f)); }

void Start(const headless::Command& command) {
    long long now = headless::VirtualMillis();
    switch (command.kind) {
    case headless::Command::Type:
        for (int point : CodePoints(command.text)) plat::PostKey(point);
        break;
    case headless::Command::Key:
        PressKey(command.text);
        break;
    case headless::Command::Click:
    case headless::Command::RightClick:
    case headless::Command::VirtualClick:
        if (command.kind == headless::Command::VirtualClick) {
            player.mouseX = ScaleX(command.x);
            player.mouseY = ScaleY(command.y);
        } else {
            player.mouseX = command.x;
            player.mouseY = command.y;
        }
        player.buttons = command.kind == headless::Command::RightClick ? 2 : 1;
        plat::PostPress(player.buttons);
        player.running = true;
        player.until = now + kClickHoldMilliseconds;
        break;
    case headless::Command::Wait:
        player.running = true;
        player.until = now + (long long)(command.seconds * 1000.0);
        break;
    case headless::Command::Snapshot:
        if (!headless::WriteSnapshot(command.text) && player.error.empty())
            player.error = "line " + std::to_string(command.line) + ": cannot write " + command.text;
        break;
    }
}

}  // namespace

namespace headless {

bool ParseScript(const std::string& text, Script& script, std::string& error) {
    script = Script{};
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    bool anyCommand = false;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find(' ');
        std::string verb = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
        std::istringstream words(rest);
        std::string a, b, extra;
        words >> a >> b >> extra;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        Command command{Command::Type, "", 0, 0, 0, lineNumber};
        if (verb == "size") {
            if (anyCommand) return fail("size must be the first command");
            if (!ParseInt(a, script.width) || !ParseInt(b, script.height) || !extra.empty() ||
                script.width < 64 || script.height < 48 || script.width > 8192 || script.height > 8192)
                return fail("size takes a width and a height in pixels");
            anyCommand = true;
            continue;
        }
        anyCommand = true;
        if (verb == "seed") {
            int seed = 0;
            if (!ParseInt(a, seed) || !b.empty()) return fail("seed takes one number");
            script.seeded = true;
            script.seed = (unsigned)seed;
            continue;
        }
        if (verb == "type") {
            if (space == std::string::npos) return fail("type needs a text");
            command.kind = Command::Type;
            command.text = raw.substr(raw.find("type") + 5);  // spaces inside the text count
            if (!command.text.empty() && command.text.back() == '\r') command.text.pop_back();
        } else if (verb == "key") {
            if (!KnownKey(a) || !b.empty()) return fail("unknown key '" + a + "'");
            command.kind = Command::Key;
            command.text = a;
        } else if (verb == "click" || verb == "rclick" || verb == "vclick") {
            if (!ParseInt(a, command.x) || !ParseInt(b, command.y) || !extra.empty())
                return fail(verb + " takes x and y");
            command.kind = verb == "click" ? Command::Click : verb == "rclick" ? Command::RightClick
                                                                              : Command::VirtualClick;
        } else if (verb == "wait") {
            char* end = nullptr;
            command.seconds = std::strtod(a.c_str(), &end);
            if (a.empty() || *end != 0 || command.seconds < 0 || command.seconds > 100000 || !b.empty())
                return fail("wait takes a number of seconds");
            command.kind = Command::Wait;
        } else if (verb == "snapshot") {
            if (a.empty() || !b.empty()) return fail("snapshot takes one file name");
            command.kind = Command::Snapshot;
            command.text = a;
        } else {
            return fail("unknown command '" + verb + "'");
        }
        script.commands.push_back(command);
    }
    return true;
}

void StartScript(const std::vector<Command>& commands, bool stopWhenDone) {
    player = Player{};
    player.commands = commands;
    player.stopWhenDone = stopWhenDone;
}

void ClearScript() { player = Player{}; }

const std::string& RunError() { return player.error; }

// Once the script has run out, a program that keeps polling and finds nothing waits for input
// that will never come. A short grace lets it finish what needs no input (a last wait for the
// buttons to be up, say); input left untaken is given a few virtual seconds to be read.
void StopIfScriptDone() {
    if (!player.stopWhenDone || player.running || player.next < player.commands.size()) return;
    if (player.doneAt < 0) player.doneAt = VirtualMillis();
    const long long idle = VirtualMillis() - player.doneAt;
    if (idle >= kIdleBeforeStopMilliseconds && (!plat::InputPending() || idle > kUntakenInputGraceMilliseconds))
        throw ScenarioStopped{};
}

// One step per poll or wait: finish the running command when its time has come, else start the
// next one. Mouse state is posted at every step so the input layer always sees the pointer.
void RunScriptStep() {
    if (player.running) {
        if (VirtualMillis() >= player.until) {
            player.running = false;
            player.buttons = 0;
        }
    } else if (player.next < player.commands.size() &&
               (!plat::InputPending() || VirtualMillis() - player.startedAt >= kTakeInputMilliseconds)) {
        // The previous command's keys and click are taken first (or given up on after a while),
        // so that a snapshot shows what was typed before it.
        player.startedAt = VirtualMillis();
        Start(player.commands[player.next++]);
    }
    plat::PostMouse(player.mouseX, player.mouseY, player.buttons);
}

}  // namespace headless
