// headless.h -- the headless backend's controls: the frame size, the script of input it plays,
// its virtual clock and what it last presented. Used by the scenario runner and the tests.
//
// Limits: no pointer is drawn into the frame, and sound is silent (samples still last their
// decoded duration on the virtual clock).
#pragma once

#include <string>
#include <vector>

namespace headless {

// Thrown by an input poll once the script has run out: the program was waiting for input.
struct ScenarioStopped {};

struct Command {
    enum Kind { Type, Key, Click, RightClick, VirtualClick, Wait, Snapshot } kind;
    std::string text;     // Type: UTF-8 text; Key: key name; Snapshot: file
    int x = 0, y = 0;     // clicks
    double seconds = 0;   // Wait
    int line = 0;         // in the script, for messages
};

struct Script {
    int width = 1024, height = 768;
    bool seeded = false;
    unsigned seed = 0;
    std::vector<Command> commands;
};

// Parses a script; false with a message naming the line when it is malformed.
bool ParseScript(const std::string& text, Script& script, std::string& error);

// The frame size of the next InitGraph.
void Configure(int width, int height);
// Plays `commands` from the next poll on. With `stopWhenDone`, the first poll after the last
// command throws ScenarioStopped.
void StartScript(const std::vector<Command>& commands, bool stopWhenDone);
void ClearScript();
// A command that could not be carried out (a snapshot that could not be written), or empty.
const std::string& RunError();

long long VirtualMillis();
// Writes what the last ShowScreen presented as a PNG file.
bool WriteSnapshot(const std::string& path);

}  // namespace headless
