// progress.cpp -- the pupil's progress file, replaced whole at each save so that a crash or a
// power cut never leaves it cut short.
#include "player/progress.h"

#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "platform/platform.h"

PlayerIdentity player;

namespace {

void AppendNewline(char (&text)[30]) {
    size_t length = strlen(text);
    if (length + 1 < sizeof text) {
        text[length] = '\n';
        text[length + 1] = 0;
    }
}

void WriteProgress(const char* contents) {
    if (!WriteFileAtomically(scratch.pathBuffer, contents, strlen(contents))) {
        char path[512];
        Latin1ToUtf8(scratch.pathBuffer, path, sizeof path);
        fprintf(stderr, "zorbi: cannot write the progress file %s\n", path);
    }
}

}  // namespace

std::string SafeFileNamePart(const char* typed) {
    std::string safe;
    for (const unsigned char* p = (const unsigned char*)typed; *p; ++p) {
        if (*p < 32 || (*p >= 127 && *p < 160) || strchr("/\\:*?\"<>|", *p) != nullptr) {
            safe += '_';
        } else if (*p >= 160) {
            // An accented letter typed anyway: named in UTF-8, as the system's file names are.
            safe += (char)(0xC0 | (*p >> 6));
            safe += (char)(0x80 | (*p & 0x3F));
        } else {
            safe += (char)*p;
        }
    }
    // ".." anywhere would climb out of the players' folder.
    for (size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at)) safe.replace(at, 2, "__");
    return safe;
}

void BuildProgressPath() {
    // Called before the names get their newline: the path is made of the names as typed.
    std::string lastName = SafeFileNamePart(player.lastName);
    std::string firstName = SafeFileNamePart(player.firstName);
    std::string prefix = SafeFileNamePart(gameConfig.playerFilePrefix);
    FormatText(scratch.pathBuffer, "%s%s%s%s_%s.txt", baseFolder, "joueurs//",
             prefix.c_str(), lastName.c_str(), firstName.c_str());
}

void WriteFirstProgress() {
    BuildProgressPath();
    char contents[128];
    FormatText(contents, "%s\n%s\n%s\n0\n0\n9999\n", player.lastName, player.firstName,
             player.groupLine);
    WriteProgress(contents);
}

void SavePlayerProgress() {
    if (player.firstSavePending == 1) {
        BuildProgressPath();
        AppendNewline(player.lastName);
        AppendNewline(player.firstName);
        AppendNewline(player.groupLine);
        player.firstSavePending = 0;
    }
    FormatText(session.correctCountText, "%02d\n", session.correctCount);
    FormatText(session.wrongCountText, "%02d\n", session.wrongCount);
    FormatText(session.totalTimeText, "%04d\n", (int)session.totalTime);
    char contents[128];
    FormatText(contents, "%s%s%s%s%s%s", player.lastName, player.firstName, player.groupLine,
             session.correctCountText, session.wrongCountText, session.totalTimeText);
    WriteProgress(contents);
}

void CopyPlayerDisplayNames() {
    CopyText(player.displayLastName, player.lastName);
    CopyText(player.displayFirstName, player.firstName);
}
