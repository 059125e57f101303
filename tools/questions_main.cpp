// questions_main.cpp -- zorbi-questions: turns a readable question file (UTF-8, the quiz's line
// layout) into the scrambled file the quiz reads, and back, and checks either kind of file for
// what would make the quiz wrong. Messages are for teachers: French, in UTF-8.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "questions/bank.h"
#include "tools/question_check.h"

namespace {

// The literals are Latin-1 at run time; the terminal reads UTF-8.
std::string Text(const char* latin1) {
    return qcheck::Latin1TextToUtf8(latin1);
}

// Appends to bytes without clearing it, so callers pass an empty string. Returns false when the
// path cannot be opened or a read fails; an empty file succeeds with no bytes.
bool ReadFile(const char* path, std::string& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    const bool read = !std::ferror(file);  // a folder opens, but does not read
    std::fclose(file);
    return read;
}

// Truncates any existing file. Success is the stream state after the write, so a failed open or a
// short write returns false.
bool WriteFile(const char* path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), (std::streamsize)bytes.size());
    return (bool)file;
}

// Returns 2, the exit code for a bad command line or an impossible check, so callers can return
// Usage() directly.
int Usage() {
    fputs(Text("usage : zorbi-questions pack SOURCE.txt QUESTIONS\n"
               "        zorbi-questions unpack QUESTIONS SOURCE.txt\n"
               "        zorbi-questions check QUESTIONS|SOURCE.txt [--count N] [--media DOSSIER]\n"
               "  check : N, de 1 à 10, le nombre de questions que le quiz lit (sans --count : toutes les\n"
               "  questions complètes du fichier) ; DOSSIER, le dossier des données qui contient\n"
               "  questions/images, questions/sons et questions/videos (sans --media : fichiers non vérifiés).\n"
               "  Sortie 0 : aucune erreur ; 1 : erreurs trouvées ; 2 : vérification impossible.\n")
              .c_str(),
          stderr);
    return 2;
}

// Callers pass text already in UTF-8, with argv parts added as they are, and choose the exit code
// themselves.
void Fail(const std::string& utf8) {
    fputs(("zorbi-questions : " + utf8 + "\n").c_str(), stderr);
}

// argv[2] is the file to check. Exits with 2 on bad options or an unreadable file, 1 when any
// finding is an error, and otherwise 0, so warnings alone still give 0.
int Check(int argc, char** argv) {
    if (argc < 3) return Usage();
    qcheck::CheckOptions options;
    // Options come in name and value pairs from argv[3]. A name without a value, or an unknown
    // name, shows the usage. A repeated option keeps its last value.
    for (int i = 3; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[i + 1];
        if (option == "--count") {
            char* end = nullptr;
            const long count = std::strtol(value, &end, 10);
            // Rejects an empty value, trailing text and out-of-range counts. For example, "3x"
            // stops strtol at 'x', so *end is not 0, and "0" is below 1.
            if (*value == 0 || *end != 0 || count < 1 || count > kBankSize) {
                Fail(Text("--count attend un nombre de questions de 1 à ") + std::to_string(kBankSize));
                return 2;
            }
            options.questionCount = (int)count;
        } else if (option == "--media") {
            std::error_code error;
            // The error_code overload keeps an unreadable path from throwing; such a path simply
            // reads as not a directory.
            if (!std::filesystem::is_directory(std::filesystem::path(value) / "questions", error)) {
                Fail(std::string(value) + Text(" n'a pas de dossier questions/ : --media attend le dossier des "
                                               "données (par exemple build/demo-run/InfosZorbi)"));
                return 2;
            }
            options.mediaFolder = value;
        } else {
            return Usage();
        }
    }
    std::string bytes;
    if (!ReadFile(argv[2], bytes)) {
        Fail(Text("impossible de lire ") + argv[2]);
        return 2;
    }
    const qcheck::CheckReport report = qcheck::CheckQuestionFile(bytes, options);
    printf("%s : %s\n", argv[2],
           Text(report.kind == qcheck::FileKind::Scrambled ? "fichier brouillé, tel que le quiz le lit"
                                                           : "source lisible en UTF-8, à brouiller avec pack")
               .c_str());
    for (const qcheck::Finding& finding : report.findings)
        printf("%s\n", qcheck::FormatFinding(argv[2], finding).c_str());
    // Without --count, questionCount stays 0, so the tool reports how many whole questions it
    // found instead.
    if (options.questionCount == 0)
        printf("%s\n", Text(("Le fichier contient " + std::to_string(report.questionCount) +
                             " question(s) complète(s) ; --count N vérifie ce que lit un quiz de N questions.")
                                .c_str())
                           .c_str());
    printf("%s\n", qcheck::FormatSummary(report).c_str());
    return report.Count(qcheck::Severity::Error) > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    if (verb == "check") return Check(argc, argv);
    // pack and unpack need exactly an input and an output path; anything else shows the usage with
    // exit 2, while read, write and conversion failures exit with 1.
    if (argc != 4 || (verb != "pack" && verb != "unpack")) return Usage();
    std::string input;
    if (!ReadFile(argv[2], input)) {
        Fail(Text("impossible de lire ") + argv[2]);
        return 1;
    }
    // Packing a scrambled file, or unpacking a readable one, would garble it: most often the two
    // file names were swapped.
    const qcheck::FileKind kind = qcheck::DetectFileKind(input);
    std::string output;
    if (verb == "pack") {
        if (kind == qcheck::FileKind::Scrambled) {
            Fail(argv[2] + Text(" est déjà brouillé : pack attend la source lisible"));
            return 1;
        }
        int badLine = 0;
        // Stops at the first character Latin-1 cannot hold and reports its line; nothing is
        // written in that case.
        if (!qcheck::SourceToLatin1(input, output, badLine)) {
            Fail(std::string(argv[2]) + ", ligne " + std::to_string(badLine) +
                 Text(" : un caractère que le quiz ne peut pas afficher (hors Latin-1), ou un texte qui n'est "
                      "pas en UTF-8 ; zorbi-questions check ") +
                 argv[2] + Text(" donne le détail"));
            return 1;
        }
        // Scrambling comes after the conversion because the scrambled file holds Latin-1 text.
        qcheck::ScrambleQuestionText(output);
    } else {
        if (kind == qcheck::FileKind::Source) {
            Fail(argv[2] + Text(" n'est pas brouillé : unpack attend le fichier de questions du quiz"));
            return 1;
        }
        // XOR with the same mask is its own inverse, so scrambling the input again unscrambles it
        // in place before the Latin-1 to UTF-8 step.
        qcheck::ScrambleQuestionText(input);
        output = qcheck::Latin1TextToUtf8(input);
    }
    // The output path is only opened once every conversion has succeeded, so a refused pack or
    // unpack leaves it untouched.
    if (!WriteFile(argv[3], output)) {
        Fail(Text("impossible d'écrire ") + argv[3]);
        return 1;
    }
    return 0;
}
