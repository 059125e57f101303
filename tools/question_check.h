// question_check.h -- the question file tool's work, without its command line: reading a question
// file line by line the way the quiz does and reporting what would make the quiz show something
// else than the teacher wrote, and the conversions behind pack and unpack.
#pragma once

#include <string>
#include <vector>

namespace qcheck {

enum class Severity { Error, Warning };

enum class Problem {
    MissingLines,        // the file ends before the questions the quiz reads
    UnreadLines,         // text after the last line the quiz reads
    TooManyQuestions,    // more questions than the quiz can ever ask
    BadCorrectAnswer,    // the right answer's line does not start with 1 to 4
    CorrectAnswerExtra,  // text after the right answer's digit, which the quiz ignores
    LineTooLong,         // the quiz reads 254 characters of a line
    TextTooLong,         // a question or answer line longer than its field
    NameTooLong,         // a media file name longer than its field
    NotLatin1,           // a character of a readable source that the quiz cannot show
    NotUtf8,             // a readable source that is not UTF-8
    ByteOrderMark,       // a readable source starting with a byte order mark
    Windows1252,         // a byte 0x80-0x9F in a scrambled file: a Windows character
    UnconvertedUtf8,     // UTF-8 scrambled without its conversion to Latin-1
    CarriageReturn,      // Windows line ends
    ControlCharacter,
    MarkerCutsText,  // a § µ ~ followed by text that is no file name
    EmptyMediaName,  // a § µ ~ at the very end of the line
    EmptyQuestion,
    EmptyAnswer,
    HiddenLine,  // a third line after an empty second one, which is never drawn
    SameAnswers,
    UnsafeMediaName,  // a media name that would leave its folder
    MissingMedia,
    UnsupportedMedia,   // an extension the quiz cannot show or play
    MediaNameSpaces,    // spaces around a media name, which are part of the file name
    AccentedMediaName,  // the quiz looks the name up in Latin-1, not in the disk's UTF-8
};

struct Finding {
    int line;  // counted from 1; one past the end for lines the file lacks
    Severity severity;
    Problem problem;
    std::string message;  // French, UTF-8
};

enum class FileKind { Source, Scrambled };

struct CheckOptions {
    int questionCount = 0;    // the questions the quiz reads; 0: as many whole ones as the file holds
    std::string mediaFolder;  // the data folder holding questions/images, sons, videos; empty: unchecked
};

struct CheckReport {
    FileKind kind = FileKind::Source;
    int questionCount = 0;          // the questions checked
    std::vector<Finding> findings;  // in line order
    int Count(Severity severity) const;
};

// A scrambled file is told from a readable source by the bytes alone: the reading (as it is, or
// unscrambled) with fewer control characters (below 32 other than tab, line feed and carriage
// return, and 127) wins; on a tie, the one with more line feeds; on a further tie, the source.
// With the quiz's mask, capital letters turn into control characters either way, so real texts
// are never a tie.
FileKind DetectFileKind(const std::string& bytes);

CheckReport CheckQuestionFile(const std::string& bytes, const CheckOptions& options);

// "FILE:LINE: erreur : message", in UTF-8.
std::string FormatFinding(const std::string& fileName, const Finding& finding);
// "N question(s) vérifiée(s) : E erreur(s), W avertissement(s)", in UTF-8.
std::string FormatSummary(const CheckReport& report);

// Pack: UTF-8 to Latin-1; false at the first character Latin-1 cannot hold, with its line.
bool SourceToLatin1(const std::string& utf8, std::string& latin1, int& badLine);
// Unpack: Latin-1 to UTF-8.
std::string Latin1TextToUtf8(const std::string& latin1);
// XOR with the question file mask: scrambles and unscrambles.
void ScrambleQuestionText(std::string& bytes);

}  // namespace qcheck
