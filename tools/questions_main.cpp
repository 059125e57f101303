// questions_main.cpp -- zorbi-questions: turns a readable question file (UTF-8, the quiz's line
// layout) into the scrambled file the quiz reads, and back.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings.h"

namespace {

bool ReadFile(const char* path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const char* path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), (std::streamsize)bytes.size());
    return (bool)file;
}

// UTF-8 to Latin-1; false at the first character Latin-1 cannot hold, with its line number.
bool ToLatin1(const std::string& utf8, std::string& latin1, int& badLine) {
    latin1.clear();
    int line = 1;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = (unsigned char)utf8[i];
        if (c == '\n') ++line;
        if (c < 0x80) {
            latin1 += (char)c;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && ((unsigned char)utf8[i + 1] >> 6) == 2) {
            latin1 += (char)(((c & 0x03) << 6) | ((unsigned char)utf8[++i] & 0x3F));
        } else {
            badLine = line;
            return false;
        }
    }
    return true;
}

std::string ToUtf8(const std::string& latin1) {
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += (char)c;
        } else {
            utf8 += (char)(0xC0 | (c >> 6));
            utf8 += (char)(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

void Scramble(std::string& bytes) {
    for (char& byte : bytes) byte = (char)(byte ^ settings::questionFileMask);
}

int Usage() {
    fprintf(stderr,
            "usage: zorbi-questions pack SOURCE.txt QUESTIONS\n"
            "       zorbi-questions unpack QUESTIONS SOURCE.txt\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const std::string verb = argv[1];
    std::string input;
    if (!ReadFile(argv[2], input)) {
        fprintf(stderr, "zorbi-questions: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string output;
    if (verb == "pack") {
        int badLine = 0;
        if (!ToLatin1(input, output, badLine)) {
            fprintf(stderr, "zorbi-questions: %s, line %d: a character that the quiz cannot show (outside Latin-1)\n",
                    argv[2], badLine);
            return 1;
        }
        Scramble(output);
    } else if (verb == "unpack") {
        Scramble(input);
        output = ToUtf8(input);
    } else {
        return Usage();
    }
    if (!WriteFile(argv[3], output)) {
        fprintf(stderr, "zorbi-questions: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
