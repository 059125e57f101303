// config.cpp -- reading the game configuration, with the fixed read widths of its format.
#include "core/config.h"

#include <cstdlib>
#include <cstring>

#include "core/text_util.h"
#include "core/zorbi.h"
#include "platform/platform.h"

GameConfig gameConfig;
char baseFolder[256] = ".//InfosZorbi//";

namespace {

// Drops the last character the read produced: in a well-formed file, the line's newline.
void DropLastCharacter(char* text) {
    size_t length = strlen(text);
    if (length > 0) text[length - 1] = 0;
}

}  // namespace

bool ParseGameConfig(FILE* stream, GameConfig& config) {
    char line[8][50] = {};
    int linesRead = 0;
    for (int i = 0; i < 8; ++i) {
        if (!fgets(line[i], kConfigReadWidths[i], stream)) break;
        ++linesRead;
    }
    for (int i = 0; i < 7; ++i) DropLastCharacter(line[i]);  // the eighth keeps its newline
    CopyText(config.playerFilePrefix, line[2]);
    CopyText(config.questionCountText, line[4]);
    long seconds = std::atol(line[7]);
    config.timePerQuestion = (int16_t)(seconds > 32767 ? 32767 : seconds < -32768 ? -32768 : seconds);
    // A count outside the bank or a time below one second would break the quiz: refuse them here.
    int count = std::atoi(config.questionCountText);
    return linesRead == 8 && count >= 1 && count <= kMaxQuestions && config.timePerQuestion >= 1;
}

void ReadGameConfig() {
    FormatText(scratch.pathBuffer, "%s%s", baseFolder, "infos//infos_jeu");
    if (ModeAccessFile(scratch.pathBuffer, 0) != 1)
        FailureScreen("Fichiers de configuration introuvables !", "Veuillez contacter l'administrateur.",
                      std::string("configuration introuvable : ") + scratch.pathBuffer);
    FILE* stream = WaitAccessFile(scratch.pathBuffer, 0);
    if (!stream)
        FailureScreen("Fichiers de configuration introuvables !", "Veuillez contacter l'administrateur.",
                      std::string("configuration illisible : ") + scratch.pathBuffer);
    bool valid = ParseGameConfig(stream, gameConfig);
    CloseFileRetry(stream);
    if (!valid)
        FailureScreen("Fichier de configuration invalide !", "Veuillez contacter l'administrateur.",
                      std::string("configuration invalide (huit lignes, de 1 à 10 questions, au moins 1 "
                                  "seconde par question) : ") + scratch.pathBuffer);
}
