// scenario_main.cpp -- zorbi-scenario SCRIPT: runs the whole quiz on the headless backend in the
// current folder, playing the script's input, and reports the question bank and how it ended.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/config.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "questions/bank.h"

namespace {

// Bank fields hold Latin-1, as the quiz stores them, so they are converted through a 1024-byte
// buffer for a UTF-8 report.
std::string Utf8(const char* latin1) {
    char text[1024];
    Latin1ToUtf8(latin1, text, sizeof text);
    return text;
}

// Prints one line per question the game is configured for, capped at kBankSize so that a larger
// configured count never indexes past the bank. Within a line, '|' separates the three text lines
// and '@' precedes an answer's image.
void PrintBank() {
    for (int i = 0; i < gameConfig.questionCount && i < kBankSize; ++i) {
        const QuestionRecord& r = questionBank[i];
        std::string line = "bank " + std::to_string(i) + ": q=" + Utf8(r.questionLine[0]) + "|" +
                           Utf8(r.questionLine[1]) + "|" + Utf8(r.questionLine[2]) + " img=" + Utf8(r.questionImage) +
                           " snd=" + Utf8(r.questionSound) + " vid=" + Utf8(r.questionVideo);
        for (int k = 0; k < 4; ++k) {
            const AnswerEntry& a = r.answer[k];
            line += " a" + std::to_string(k + 1) + "=" + Utf8(a.line[0]) + "|" + Utf8(a.line[1]) + "|" +
                    Utf8(a.line[2]) + "@" + Utf8(a.image);
        }
        line += " correct=" + Utf8(r.correctAnswer);
        printf("%s\n", line.c_str());
    }
    fflush(stdout);
}

}  // namespace

// Exits with 2 for a usage, read or parse failure, 1 when the headless backend records a run
// error, and otherwise 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: zorbi-scenario SCRIPT\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        fprintf(stderr, "zorbi-scenario: cannot read %s\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    headless::Script script;
    std::string error;
    if (!headless::ParseScript(text.str(), script, error)) {
        fprintf(stderr, "zorbi-scenario: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    // The backend is configured, seeded and given its commands, and the observer registered, all
    // before RunZorbi, so the bank prints as soon as the quiz reports its questions ready.
    headless::Configure(script.width, script.height);
    if (script.seeded) SeedRandom(script.seed);
    headless::StartScript(script.commands, true);
    SetQuestionsReadyObserver(PrintBank);
    // A script that stops the quiz ends the run with ScenarioStopped, which prints "stopped"
    // instead of an exit status.
    try {
        int status = RunZorbi();
        printf("exit %d\n", status);
    } catch (const headless::ScenarioStopped&) {
        printf("stopped\n");
    }
    fflush(stdout);
    // The run error is checked after either ending, so it turns even a normal quiz exit into exit
    // code 1.
    if (!headless::RunError().empty()) {
        fprintf(stderr, "zorbi-scenario: %s\n", headless::RunError().c_str());
        return 1;
    }
    return 0;
}
