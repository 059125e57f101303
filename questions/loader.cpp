// loader.cpp -- unscrambles the question file and cuts its lines into the question records.
// Lines are counted, not recognised: line 4 + 7(n - 1) is always the question line of question n.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/config.h"
#include "core/settings.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "platform/platform.h"
#include "questions/bank.h"

QuestionRecord questionBank[kBankSize];

namespace {

struct Segments {
    const char* start[3] = {};
    size_t length[3] = {};
    int count = 0;
};

// Up to three segments at "|": the third takes the whole rest, further "|" included.
Segments Split(const char* line, size_t length) {
    // For "a|b|c|d" the segments are "a", "b" and "c|d": after the second bar memchr is no longer
    // called, so the third segment runs to the end of the line. A line without bars gives one
    // segment, and an empty line gives one segment of length 0.
    Segments segments;
    size_t begin = 0;
    for (;;) {
        const int index = segments.count++;
        segments.start[index] = line + begin;
        const void* bar = index < 2 ? memchr(line + begin, '|', length - begin) : nullptr;
        if (!bar) {
            segments.length[index] = length - begin;
            return segments;
        }
        size_t at = (size_t)((const char*)bar - line);
        segments.length[index] = at - begin;
        begin = at + 1;
    }
}

// The last segment ends at the first marker byte; the rest of the line is the media name.
// Returns the marker found, or 0.
unsigned char CutMedia(Segments& segments, const unsigned char* markers, size_t markerCount,
                       const char*& name, size_t& nameLength) {
    // Only the last segment is searched, and the first marker byte in it wins, so a line carries
    // at most one media name. For "Which city?|is shown here§city.png" the second segment is cut
    // to "is shown here" and the name is "city.png".
    const int last = segments.count - 1;
    for (size_t i = 0; i < segments.length[last]; ++i) {
        unsigned char byte = (unsigned char)segments.start[last][i];
        if (memchr(markers, byte, markerCount)) {
            name = segments.start[last] + i + 1;
            nameLength = segments.length[last] - i - 1;
            segments.length[last] = i;
            return byte;
        }
    }
    return 0;
}

// N lets one copy serve both the 250-character question lines and the 50-character answer lines;
// lines past segments.count are not written.
template <size_t N>
void CopyLines(char (&lines)[3][N], const Segments& segments) {
    for (int i = 0; i < segments.count; ++i) CopyTextPart(lines[i], segments.start[i], segments.length[i]);
}

}  // namespace

void ParseQuestionLine(const char* line, size_t length, QuestionRecord& record) {
    static const unsigned char markers[] = {kPictureMarker, kSoundMarker, kVideoMarker};
    Segments segments = Split(line, length);
    const char* name = nullptr;
    size_t nameLength = 0;
    switch (CutMedia(segments, markers, sizeof markers, name, nameLength)) {
    case kPictureMarker: CopyTextPart(record.questionImage, name, nameLength); break;
    case kSoundMarker: CopyTextPart(record.questionSound, name, nameLength); break;
    case kVideoMarker: CopyTextPart(record.questionVideo, name, nameLength); break;
    default: break;
    }
    CopyLines(record.questionLine, segments);
}

void ParseAnswerLine(const char* line, size_t length, AnswerEntry& answer) {
    static const unsigned char markers[] = {kPictureMarker};
    Segments segments = Split(line, length);
    const char* name = nullptr;
    size_t nameLength = 0;
    if (CutMedia(segments, markers, sizeof markers, name, nameLength)) CopyTextPart(answer.image, name, nameLength);
    CopyLines(answer.line, segments);
}

void ParseQuestionText(const char* text, size_t length, int questionCount) {
    // A negative count reads nothing; a count above ten is held to the bank's size.
    if (questionCount < 0) return;
    if (questionCount > kBankSize) questionCount = kBankSize;
    // There are three header lines, then seven lines per question: for three questions, at most 24
    // lines are read.
    const long lineCount = 3 + 7L * questionCount;
    size_t at = 0;
    for (long L = 0; L < lineCount && at < length; ++L) {
        const char* end = (const char*)memchr(text + at, '\n', length - at);
        size_t lineLength = (end ? (size_t)(end - text) : length) - at;
        const char* line = text + at;
        // at moves past the whole line and its newline before lineLength is cut, so the characters
        // beyond kMaxLineLength are skipped rather than read as the next line.
        at += lineLength + (end ? 1 : 0);
        if (lineLength > kMaxLineLength) lineLength = kMaxLineLength;  // the rest is skipped
        if (L < 3) continue;
        // Line L = 10 gives record (10 - 3) / 7 = 1 and role 0, the question line of question 2.
        // Roles 1 to 4 are answers 1 to 4, role 5 is the expected answer, and role 6 is read past.
        QuestionRecord& record = questionBank[(L - 3) / 7];
        const int role = (int)((L - 3) % 7);
        if (role == 0) {
            ParseQuestionLine(line, lineLength, record);
        } else if (role <= 4) {
            ParseAnswerLine(line, lineLength, record.answer[role - 1]);
        } else if (role == 5) {
            // Only the first character is kept, so "3" and "3 (Paris)" both give "3"; an empty
            // line gives an empty answer.
            record.correctAnswer[0] = lineLength > 0 ? line[0] : 0;
            record.correctAnswer[1] = 0;
        }
    }
}

bool LoadQuestionFile(const char* path) {
    FILE* stream = WaitAccessFile(path, 0);
    if (!stream) return false;
    // Ten questions take a few kilobytes; a file far larger than any quiz is read no further.
    constexpr size_t kMaxFileBytes = 1 << 20;
    // With 4096-byte chunks, the size check before each read stops at exactly 1 MiB, a multiple of
    // the chunk size.
    std::vector<char> text;
    char chunk[4096];
    size_t got;
    while (text.size() < kMaxFileBytes && (got = fread(chunk, 1, sizeof chunk, stream)) > 0)
        text.insert(text.end(), chunk, chunk + got);
    CloseFileRetry(stream);
    // Each byte is XORed with settings::questionFileMask, and newlines are only recognised after
    // this pass; running the same pass again scrambles the text back.
    for (char& byte : text) byte = (char)(byte ^ settings::questionFileMask);
    ParseQuestionText(text.data(), text.size(), gameConfig.questionCount);
    // An empty or short file still gives true; only a file that cannot be opened gives false.
    return true;
}
