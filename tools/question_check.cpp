// question_check.cpp -- the checks of "zorbi-questions check", and the conversions of pack and
// unpack. Lines are cut exactly as questions/loader.cpp cuts them, but measured before the
// loader's copies shorten them. Messages are composed in Latin-1 (the literals are) and handed
// out in UTF-8.
#include "tools/question_check.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "core/settings.h"
#include "questions/bank.h"

namespace qcheck {
namespace {

namespace fs = std::filesystem;

constexpr int kHeaderLines = 3;
// Each question has its text, four answers, the number of the correct answer, and a seventh line
// that CheckLayout lets the last question lack.
constexpr int kLinesPerQuestion = 7;
// Field widths come from the record arrays themselves, so they follow any change to the loader's
// structures. The second extent is the width of one text line, and one byte less than the extent
// is counted as text.
constexpr size_t kQuestionField = std::extent_v<decltype(QuestionRecord::questionLine), 1> - 1;
constexpr size_t kAnswerField = std::extent_v<decltype(AnswerEntry::line), 1> - 1;
constexpr size_t kNameField = std::extent_v<decltype(QuestionRecord::questionImage)> - 1;
// Every media name array shares one width, so the single kNameField limit serves question
// pictures, sounds, videos and answer pictures. Changing one array alone stops the build here.
static_assert(std::extent_v<decltype(QuestionRecord::questionSound)> - 1 == kNameField &&
              std::extent_v<decltype(QuestionRecord::questionVideo)> - 1 == kNameField &&
              std::extent_v<decltype(AnswerEntry::image)> - 1 == kNameField);

// A question line may end with any of the three markers, and an answer line only with the picture
// marker. The bytes are kept as char arrays so that they can become the string_view that Cut
// searches.
const char kQuestionMarkers[] = {(char)kPictureMarker, (char)kSoundMarker, (char)kVideoMarker};
const char kAnswerMarkers[] = {(char)kPictureMarker};

// Extensions are compared after Lower. "ogg" appears both as a sound and as a video, which is why
// the sound hint in CheckMedia excludes video types.
const char* const kPictureTypes[] = {"jpg", "jpeg", "png", "bmp", "gif"};
const char* const kSoundTypes[] = {"mp3", "wav", "ogg"};
const char* const kVideoTypes[] = {"mp4", "webm", "ogv", "ogg", "mpg", "mpeg", "avi"};

// Windows-1252's characters at 0x80-0x9F, where Latin-1 has invisible controls; 0: unassigned.
const char32_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// What to type instead of the characters teachers' editors put in most often.
struct Replacement {
    // The code point a teacher's editor produced.
    char32_t code;
    // The Latin-1 text suggested in its place.
    const char* latin1;
};
// Searched linearly by DecodeSource and CheckScrambledCharacters; a code point that is not listed
// only adds no suggestion to the message.
const Replacement kReplacements[] = {{0x2018, "'"},  {0x2019, "'"},  {0x201C, "\""},    {0x201D, "\""},
                                     {0x0152, "OE"}, {0x0153, "oe"}, {0x2026, "..."},   {0x2013, "-"},
                                     {0x2014, "-"},  {0x2212, "-"},  {0x20AC, "euros"}, {0x202F, " "},
                                     {0x2009, " "},  {0x2022, "-"},  {0x0178, "Y"}};

// Each Latin-1 byte is the code point of the same value, so bytes from 0x80 up become two bytes.
// For example, 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
std::string Utf8(std::string_view latin1) {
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

// Encodes one code point in one to four bytes. For example, U+3042 gives E3 81 82: 0xE0|3, then
// 0x80|0x01, then 0x80|0x02.
std::string CodeToUtf8(char32_t code) {
    std::string utf8;
    if (code < 0x80) {
        utf8 += (char)code;
    } else if (code < 0x800) {
        utf8 += (char)(0xC0 | (code >> 6));
        utf8 += (char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        utf8 += (char)(0xE0 | (code >> 12));
        utf8 += (char)(0x80 | ((code >> 6) & 0x3F));
        utf8 += (char)(0x80 | (code & 0x3F));
    } else {
        utf8 += (char)(0xF0 | (code >> 18));
        utf8 += (char)(0x80 | ((code >> 12) & 0x3F));
        utf8 += (char)(0x80 | ((code >> 6) & 0x3F));
        utf8 += (char)(0x80 | (code & 0x3F));
    }
    return utf8;
}

// The code point at `at` and the bytes it takes; 0 when the bytes there are no well-formed UTF-8.
size_t Utf8Char(const std::string& text, size_t at, char32_t& code) {
    // The caller keeps `at` inside the text; only the continuation bytes are checked against the
    // size.
    const unsigned char lead = (unsigned char)text[at];
    size_t length;
    char32_t least;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // A lead byte 110xxxxx keeps 5 bits. `least` is the smallest code point that really needs
        // this many bytes.
        length = 2, least = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, least = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, least = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = (unsigned char)text[at + i];
        // Each continuation byte must be 10xxxxxx and adds 6 bits to the code.
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 would decode to 0, below 0x80), values above U+10FFFF, and
    // surrogate halves.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Uppercase digits, most significant first, padded to an even count. For example, 0x5 gives "05",
// 0x2019 gives "2019", and 0 gives "00" because the do-while writes at least one digit.
std::string Hex(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value);
    if (text.size() % 2) text.insert(text.begin(), '0');
    return text;
}

// A newline never occurs here, since lines are already split at '\n'. A carriage return counts as
// a space.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Returns a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// ASCII letters are folded to lowercase with |0x20. Latin-1 letters are 0xC0-0xFF, except the
// multiplication and division signs at 0xD7 and 0xF7.
bool IsLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// A separator or a blank line: nothing a teacher would want asked.
bool IsFiller(std::string_view line) {
    // An empty line has no letter, so it counts as filler.
    return std::none_of(line.begin(), line.end(), [](char c) { return IsLetterOrDigit((unsigned char)c); });
}

// " 2 " qualifies; "2)", "0" and "5" do not.
bool IsLoneDigit(std::string_view line) {
    line = Trim(line);
    return line.size() == 1 && line[0] >= '1' && line[0] <= '4';
}

// A user text for a message: quoted, shortened, with its invisible characters shown as "?".
std::string Quote(std::string_view text, size_t most = 40) {
    // The text is cut to `most` bytes before control bytes are masked, and "..." shows the cut.
    // The guillemets are Latin-1 bytes, so the result must go through Utf8 before it is handed
    // out.
    std::string shown(text.substr(0, most));
    for (char& c : shown)
        if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';
    if (text.size() > most) shown += "...";
    return "« " + shown + " »";
}

// Only ASCII is folded; accented letters are left as they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = (char)(c | 0x20);
    return lower;
}

// The text after the last dot, in lowercase. For example, "photo.JPG" gives "jpg", while "photo"
// and "photo." both give an empty string.
std::string Extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : Lower(name.substr(dot + 1));
}

// std::find compares the std::string with each const char* by content.
template <size_t N>
bool Among(const std::string& extension, const char* const (&types)[N]) {
    return std::find(std::begin(types), std::end(types), extension) != std::end(types);
}

// Builds the French list: for the sound types it gives ".mp3, .wav et .ogg".
template <size_t N>
std::string TypeList(const char* const (&types)[N]) {
    std::string list;
    for (size_t i = 0; i < N; ++i) list += std::string(i == 0 ? "" : i + 1 == N ? " et " : ", ") + "." + types[i];
    return list;
}

bool IsMediaType(const std::string& extension) {
    return Among(extension, kPictureTypes) || Among(extension, kSoundTypes) || Among(extension, kVideoTypes);
}

// "photo.jpg", "tour eiffel.png", "son_3.mp3": a name, then a dot and an extension with a letter.
// "m" (10 µm), " 3 km ?" (environ ~ 3 km ?), "3.14" are text that a marker cut off.
bool LooksLikeFileName(std::string_view name) {
    // A leading dot (".jpg") is rejected, so a name needs text before its extension.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = name.substr(dot + 1);
    // The extension must have 1 to 5 characters.
    if (extension.empty() || extension.size() > 5) return false;
    bool letter = false;
    for (char c : extension) {
        const unsigned char u = (unsigned char)c;
        // Only ASCII letters and digits are allowed in the extension.
        if (u >= 0x80 || !IsLetterOrDigit(u)) return false;
        // The extension needs at least one non-digit, so "3.14" (extension "14") is taken for
        // text.
        letter |= !(c >= '0' && c <= '9');
    }
    // " 3 km ?" and "m" already failed at the missing dot above.
    if (!letter) return false;
    // A name with spaces is taken for a name only when it ends like a medium.
    return name.find(' ') == std::string_view::npos || IsMediaType(Lower(extension));
}

// The views point into the line that was cut, so that line must outlive the CutLine.
struct CutLine {
    std::vector<std::string_view> segments;  // the texts, the last one without its media name
    // 0 when the last segment has no marker.
    char marker = 0;
    // Everything after the marker, with its spaces kept.
    std::string_view name;
};

// As the loader does: up to three segments at "|", the third taking the rest; the last segment
// ends at its first marker, and what follows is the media name.
CutLine Cut(std::string_view line, std::string_view markers) {
    // An empty line still yields one empty segment.
    CutLine cut;
    size_t begin = 0;
    for (;;) {
        // A '|' is looked for only while fewer than two segments are stored, so the third keeps
        // any further bars: "a|b|c|d" gives "a", "b" and "c|d".
        const size_t bar = cut.segments.size() < 2 ? line.find('|', begin) : std::string_view::npos;
        if (bar == std::string_view::npos) {
            cut.segments.push_back(line.substr(begin));
            break;
        }
        cut.segments.push_back(line.substr(begin, bar - begin));
        begin = bar + 1;
    }
    // Only the last segment is searched for markers, and its first marker splits off the name. A
    // marker in an earlier segment stays in the text.
    std::string_view& last = cut.segments.back();
    const size_t at = last.find_first_of(markers);
    if (at != std::string_view::npos) {
        cut.marker = last[at];
        cut.name = last.substr(at + 1);
        last = last.substr(0, at);
    }
    return cut;
}

// A final '\n' adds no empty last line. "a\n\nb" gives "a", "" and "b", and an empty text gives no
// lines at all.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// French plural: 0 and 1 stay singular.
std::string Plural(int count, const char* word) {
    return std::to_string(count) + " " + word + (count > 1 ? "s" : "");
}

// Indexes 0 to 2 only, which is as many segments as Cut produces.
const char* Ordinal(size_t index) {
    static const char* const names[] = {"1re", "2e", "3e"};
    return names[index];
}

// Checks one file. Run moves report_ out, so each Checker is run once, and options_ must outlive
// it.
class Checker {
public:
    explicit Checker(const CheckOptions& options) : options_(options) {}
    CheckReport Run(const std::string& bytes);

private:
    // `index` is 0-based and the finding stores it as a 1-based line. The message is converted
    // from Latin-1 here.
    void Add(int index, Severity severity, Problem problem, const std::string& latin1Message) {
        AddUtf8(index, severity, problem, Utf8(latin1Message));
    }
    // For messages that already hold UTF-8 (a foreign character, a file name from the disk), which
    // a second conversion would garble.
    void AddUtf8(int index, Severity severity, Problem problem, std::string message) {
        report_.findings.push_back({index + 1, severity, problem, std::move(message)});
    }
    int LineCount() const { return (int)lines_.size(); }

    std::string DecodeSource(const std::string& bytes);
    void CheckScrambledCharacters(int index);
    void CheckLineEnds();
    int CheckLayout();
    void ReportMissing(int wanted);
    void ReportUnread(int read);
    void CheckQuestion(int question);
    void CheckTextLine(int index, int question, int answer);
    bool CheckMedia(int index, const CutLine& cut, bool inQuestion, const std::string& role);
    void CheckMediaFile(int index, char marker, const std::string& stored);
    void CheckCorrectAnswer(int index, int question);
    std::string ShiftHint(int index, bool describeLine) const;

    const CheckOptions& options_;
    CheckReport report_;
    // Filled by Run; CheckLineEnds strips each line's final CR before the other checks read it.
    std::vector<std::string> lines_;  // Latin-1, as the quiz reads them, without a final CR
};

CheckReport Checker::Run(const std::string& bytes) {
    // The kind decides how the bytes become Latin-1 lines.
    report_.kind = DetectFileKind(bytes);
    std::string text;
    // A source goes through the same conversion as pack, and what cannot be converted is reported
    // on the way.
    if (report_.kind == FileKind::Source) {
        text = DecodeSource(bytes);
    } else {
        text = bytes;
        // The XOR mask undoes itself, so this turns a scrambled file back into its Latin-1 text.
        ScrambleQuestionText(text);
    }
    lines_ = SplitLines(text);
    // Only scrambled files are checked for raw UTF-8 and Windows bytes; source bytes were already
    // checked by DecodeSource.
    if (report_.kind == FileKind::Scrambled)
        for (int i = 0; i < LineCount(); ++i) CheckScrambledCharacters(i);
    // Must run before the layout and line checks, which expect lines without their final CR.
    CheckLineEnds();
    // The count may exceed kBankSize; every question found in the file is then checked.
    report_.questionCount = CheckLayout();
    for (int q = 0; q < report_.questionCount; ++q) CheckQuestion(q);
    // Sorting is by line only, and stable so that findings on one line keep the order in which
    // they were added.
    std::stable_sort(report_.findings.begin(), report_.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(report_);
}

// The source as the Latin-1 text pack would make of it; what pack cannot convert is reported,
// once a line, and stands as "?" (or as the byte itself) for the other checks.
std::string Checker::DecodeSource(const std::string& bytes) {
    std::string text;
    size_t at = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        Add(0, Severity::Error, Problem::ByteOrderMark,
            "le fichier commence par une marque d'ordre des octets (BOM) : pack le refuse ; "
            "enregistrez-le en « UTF-8 sans BOM »");
        at = 3;
    }
    int index = 0;
    bool foreignSeen = false, invalidSeen = false;
    while (at < bytes.size()) {
        const unsigned char byte = (unsigned char)bytes[at];
        // The flags reset at each newline, so each line reports at most one malformed byte and one
        // foreign character. The newline itself is then decoded and copied like any other byte.
        if (byte == '\n') {
            ++index;
            foreignSeen = invalidSeen = false;
        }
        char32_t code;
        const size_t length = Utf8Char(bytes, at, code);
        if (length == 0) {
            if (!invalidSeen) {
                invalidSeen = true;
                std::string message = "l'octet 0x" + Hex(byte) + " n'est pas du texte UTF-8";
                // A byte from 0xA0 up is a printable Latin-1 character. Showing it, for example
                // 0xE9 as é, points to a file saved in Latin-1.
                if (byte >= 0xA0) message += " (" + Quote(std::string(1, (char)byte)) + " en Latin-1)";
                Add(index, Severity::Error, Problem::NotUtf8,
                    message +
                        " : enregistrez le fichier source en UTF-8 (il semble l'être en Latin-1 "
                        "ou Windows-1252)");
            }
            // The raw byte is kept, which is how it reads as Latin-1, so the later checks still
            // see a character in its place.
            text += (char)byte;
            ++at;
            continue;
        }
        // Code points up to U+00FF are the Latin-1 byte of the same value.
        if (code <= 0xFF) {
            text += (char)code;
        } else {
            // One '?' stands for the whole multi-byte character, so the line keeps the length
            // pack's refusal would leave unused.
            text += '?';
            if (!foreignSeen) {
                foreignSeen = true;
                // The character itself is outside Latin-1, so it is encoded with CodeToUtf8 and
                // only the literals go through Utf8. The message therefore goes out with AddUtf8.
                std::string message =
                    Utf8("le caractère « ") + CodeToUtf8(code) +
                    Utf8(" » (U+" + Hex(code) +
                         ") n'existe pas dans l'alphabet du quiz (Latin-1) : pack refuse le fichier");
                for (const Replacement& r : kReplacements)
                    if (r.code == code) message += Utf8(std::string(" ; écrivez plutôt ") + Quote(r.latin1));
                AddUtf8(index, Severity::Error, Problem::NotLatin1, message);
            }
        }
        at += length;
    }
    return text;
}

void Checker::CheckScrambledCharacters(int index) {
    const std::string& line = lines_[index];
    bool utf8Seen = false, windowsSeen = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = (unsigned char)line[i];
        const unsigned char next = i + 1 < line.size() ? (unsigned char)line[i + 1] : 0;
        // A C2 or C3 lead followed by a continuation byte is the UTF-8 form of U+0080-U+00FF,
        // which is what a source scrambled without conversion looks like.
        if ((c == 0xC2 || c == 0xC3) && (next & 0xC0) == 0x80) {
            if (!utf8Seen) {
                utf8Seen = true;
                // Rebuilds the intended Latin-1 byte: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
                const char meant = (char)(((c & 0x03) << 6) | (next & 0x3F));
                Add(index, Severity::Error, Problem::UnconvertedUtf8,
                    "texte UTF-8 brouillé sans conversion : le quiz affichera " + Quote(line.substr(i, 2)) +
                        " au lieu de " + Quote(std::string(1, meant)) +
                        " ; brouillez la source avec zorbi-questions pack");
            }
            // Skips the continuation byte, so it is not also taken for a Windows byte below.
            ++i;
        } else if (c >= 0x80 && c <= 0x9F && !windowsSeen) {
            windowsSeen = true;
            // The table is indexed from 0x80. A 0 entry leaves the character unnamed and gets no
            // suggestion.
            const char32_t code = kWindows1252[c - 0x80];
            std::string message = Utf8("l'octet 0x" + Hex(c));
            if (code) message += Utf8(" est le caractère Windows « ") + CodeToUtf8(code) + Utf8(" »,");
            message += Utf8(" que le quiz n'affiche pas (Latin-1 n'a là que des caractères invisibles)");
            for (const Replacement& r : kReplacements)
                if (r.code == code && code) message += Utf8(std::string(" ; écrivez plutôt ") + Quote(r.latin1));
            AddUtf8(index, Severity::Error, Problem::Windows1252, message);
        }
    }
}

// Carriage returns stay in the quiz's texts and media names: one finding for the whole file, and
// the final one of each line is set aside so that the other checks see the line as meant.
void Checker::CheckLineEnds() {
    // Every line holding a CR is counted, but only a final CR is removed. A CR inside a line
    // stays, and CheckTextLine skips it.
    int first = -1, count = 0;
    for (int i = 0; i < LineCount(); ++i) {
        std::string& line = lines_[i];
        if (line.find('\r') == std::string::npos) continue;
        if (first < 0) first = i;
        ++count;
        if (line.back() == '\r') line.pop_back();
    }
    // A single finding, placed on the first affected line.
    if (first >= 0)
        Add(first, Severity::Error, Problem::CarriageReturn,
            "fin de ligne Windows (retour chariot, CR) sur " + Plural(count, "ligne") +
                " : le quiz garde ce caractère dans les textes et les noms de fichiers ; enregistrez le "
                "fichier avec des fins de ligne Unix (LF)");
}

// Decides how many questions are read, and reports lines missing for them or left unread.
int Checker::CheckLayout() {
    const int lines = LineCount();
    // A question count set in the options overrides the layout guess, capped at kBankSize.
    if (options_.questionCount > 0) {
        const int read = std::min(options_.questionCount, kBankSize);
        ReportMissing(read);
        ReportUnread(read);
        return read;
    }
    // A whole question needs its six first lines; the last one's separator may be missing.
    const int whole = lines >= kHeaderLines + 6 ? (lines - kHeaderLines + 1) / kLinesPerQuestion : 0;
    // The first line after the whole questions.
    const int tail = kHeaderLines + whole * kLinesPerQuestion;
    bool begun = false;
    // Leftover lines made only of separators or blanks are ignored, while a leftover line with a
    // letter or digit means that one more question was started.
    for (int i = tail; i < lines; ++i) begun |= !IsFiller(lines_[i]);
    // With no whole question, the first one is reported missing even when no line follows the
    // header.
    if (whole == 0 || begun) ReportMissing(whole + 1);
    // The warning is placed on the first line of the first question the quiz never reads.
    if (whole > kBankSize)
        Add(kHeaderLines + kBankSize * kLinesPerQuestion, Severity::Warning, Problem::TooManyQuestions,
            "le fichier contient " + std::to_string(whole) + " questions, le quiz en lit au plus " +
                std::to_string(kBankSize) + " : les questions " + std::to_string(kBankSize + 1) + " à " +
                std::to_string(whole) + " ne seront jamais posées");
    return whole;
}

void Checker::ReportMissing(int wanted) {
    static const char* const roles[6] = {"la question",  "la réponse 1", "la réponse 2",
                                         "la réponse 3", "la réponse 4", "le numéro de la bonne réponse"};
    const int lines = LineCount();
    int first = 0;  // the first question lacking one of its six lines, from 1
    // A question is complete once its sixth line (base + 5) exists. `first` becomes the first
    // question for which it does not.
    for (int q = 1; q <= wanted && !first; ++q)
        if (kHeaderLines + (q - 1) * kLinesPerQuestion + 5 >= lines) first = q;
    if (!first) return;
    std::string message = "le fichier s'arrête " +
                          (lines ? "après la ligne " + std::to_string(lines) : std::string("avant la 1re ligne"));
    // Header lines are missing only when the file is shorter than the header.
    if (lines < kHeaderLines) message += " ; il manque " + Plural(kHeaderLines - lines, "ligne") + " d'en-tête";
    const int base = kHeaderLines + (first - 1) * kLinesPerQuestion;
    int absent = first;  // the first question with none of its lines
    // The question is partly present, so its missing roles are listed from the first absent one.
    // For example, with 12 lines and first = 2, base is 10, and roles 2 to 5 are listed: "la
    // réponse 2, la réponse 3, la réponse 4 et le numéro…".
    if (base < lines) {
        message += " ; il manque à la question " + std::to_string(first) + " ";
        for (int role = lines - base; role < 6; ++role)
            message += std::string(role == lines - base ? "" : role == 5 ? " et " : ", ") + roles[role];
        // The partly present question is named above, so the absent ones start after it.
        absent = first + 1;
    }
    if (absent == wanted) message += " ; la question " + std::to_string(absent) + " est absente";
    if (absent < wanted)
        message += " ; les questions " + std::to_string(absent) + " à " + std::to_string(wanted) + " sont absentes";
    // The layout hint is added only when nothing was read past the header.
    if (options_.questionCount > 0)
        message += " (le quiz lit " + Plural(wanted, "question") + ")";
    else if (wanted == 1 && base >= lines)
        message += " : il faut 3 lignes d'en-tête puis 7 lignes par question";
    // Placed on the line just past the end of the file.
    Add(lines, Severity::Error, Problem::MissingLines, message);
}

void Checker::ReportUnread(int read) {
    // The first line after the questions that are read.
    const int end = kHeaderLines + read * kLinesPerQuestion;
    for (int i = end; i < LineCount(); ++i) {
        // Only the first line with a letter or digit is reported, and the return below keeps it to
        // one finding.
        if (IsFiller(lines_[i])) continue;
        // The same count of whole questions as in CheckLayout, used to show how many the file
        // really holds.
        const int whole =
            LineCount() >= kHeaderLines + 6 ? (LineCount() - kHeaderLines + 1) / kLinesPerQuestion : 0;
        std::string message = "le quiz lit " + Plural(read, "question") + ", jusqu'à la ligne " +
                              std::to_string(end) + " : cette ligne et les suivantes ne sont pas lues";
        if (whole > read)
            message +=
                " (le fichier contient " + Plural(whole, "question") + " complète" + (whole > 1 ? "s)" : ")");
        message += " ; une question en trop, ou des lignes décalées ?";
        Add(i, Severity::Error, Problem::UnreadLines, message);
        return;
    }
}

void Checker::CheckQuestion(int question) {
    // Each line is checked only when it exists, so a question cut off by the end of the file reads
    // nothing past lines_.
    const int base = kHeaderLines + question * kLinesPerQuestion;
    const int lines = LineCount();
    if (base < lines) CheckTextLine(base, question, 0);
    for (int answer = 1; answer <= 4; ++answer)
        if (base + answer < lines) CheckTextLine(base + answer, question, answer);
    if (base + 5 < lines) CheckCorrectAnswer(base + 5, question);
    // Each later answer is compared with the earlier ones after trimming, so "Paris " matches
    // "Paris". Blank answers are skipped, and the break keeps it to one warning per answer.
    for (int b = 2; b <= 4 && base + b < lines; ++b) {
        const std::string_view later = Trim(lines_[base + b]);
        for (int a = 1; a < b; ++a) {
            if (later.empty() || Trim(lines_[base + a]) != later) continue;
            Add(base + b, Severity::Warning, Problem::SameAnswers,
                "les réponses " + std::to_string(a) + " et " + std::to_string(b) + " de la question " +
                    std::to_string(question + 1) + " sont identiques");
            break;
        }
    }
}

// A question line (answer 0) or an answer line.
void Checker::CheckTextLine(int index, int question, int answer) {
    const std::string& line = lines_[index];
    const bool inQuestion = answer == 0;
    const std::string role =
        inQuestion ? "la question " + std::to_string(question + 1)
                   : "la réponse " + std::to_string(answer) + " de la question " + std::to_string(question + 1);

    // Only the first control character is reported.
    for (unsigned char c : line) {
        // In a source, bytes 0x80-0x9F come from U+0080-U+009F or from malformed bytes kept as
        // they are. Scrambled files have their own check for them.
        const bool c1 = report_.kind == FileKind::Source && c >= 0x80 && c <= 0x9F;
        if (c >= 0x20 && c != 0x7F && !c1) continue;
        if (c == '\r') continue;  // reported with the line ends
        Add(index, Severity::Warning, Problem::ControlCharacter,
            (c == '\t' ? std::string("une tabulation") : "un caractère invisible (0x" + Hex(c) + ")") + " dans " +
                role + " : le quiz ne l'affiche pas, les mots se collent ; mettez une espace");
        break;
    }
    // The whole line is measured here, after its final CR was removed; the segments are measured
    // separately below.
    if (line.size() > kMaxLineLength)
        Add(index, Severity::Error, Problem::LineTooLong,
            "la ligne fait " + std::to_string(line.size()) + " caractères, le quiz n'en lit que " +
                std::to_string(kMaxLineLength) + " : la fin " +
                Quote(std::string_view(line).substr(kMaxLineLength)) + " est perdue");

    // Questions accept all three markers, answers only the picture marker.
    const CutLine cut = Cut(line, inQuestion ? std::string_view(kQuestionMarkers, sizeof kQuestionMarkers)
                                             : std::string_view(kAnswerMarkers, sizeof kAnswerMarkers));
    const size_t field = inQuestion ? kQuestionField : kAnswerField;
    // Each segment, including the last one without its media name, is measured against the
    // record's field width.
    for (size_t i = 0; i < cut.segments.size(); ++i) {
        const std::string_view segment = cut.segments[i];
        if (segment.size() <= field) continue;
        // A line without '|' is named by its role alone.
        const std::string which =
            cut.segments.size() > 1 ? std::string("la ") + Ordinal(i) + " ligne de " + role : role;
        Add(index, Severity::Error, Problem::TextTooLong,
            which + " fait " + std::to_string(segment.size()) + " caractères, le quiz n'en garde que " +
                std::to_string(field) + " : " + Quote(segment.substr(field)) + " est perdu");
    }
    // A third segment after an empty second one is reported, as long as the third holds more than
    // spaces.
    if (cut.segments.size() == 3 && cut.segments[1].empty() && !Trim(cut.segments[2]).empty())
        Add(index, Severity::Error, Problem::HiddenLine,
            "la 2e ligne de " + role + " est vide : la 3e, " + Quote(cut.segments[2]) + ", ne sera pas affichée");

    // CheckMedia runs only when a marker was found, and returns true only when the marker names a
    // file.
    const bool hasMedia = cut.marker && CheckMedia(index, cut, inQuestion, role);
    const bool empty =
        std::all_of(cut.segments.begin(), cut.segments.end(), [](std::string_view s) { return Trim(s).empty(); });
    // A question needs text even when it has a medium, while an answer that names a file may have
    // none.
    if (empty && inQuestion)
        Add(index, Severity::Error, Problem::EmptyQuestion, role + " n'a pas de texte");
    else if (empty && !hasMedia)
        Add(index, Severity::Error, Problem::EmptyAnswer, role + " est vide");
}

// True when the marker names a file (right or wrong), false when it cut the text.
bool Checker::CheckMedia(int index, const CutLine& cut, bool inQuestion, const std::string& role) {
    const char marker = cut.marker;
    const std::string markerText = Quote(std::string(1, marker));
    const std::string_view name = cut.name;
    const std::string_view trimmed = Trim(name);
    // Nothing but spaces follows the marker.
    if (trimmed.empty()) {
        Add(index, Severity::Error, Problem::EmptyMediaName,
            "le caractère " + markerText +
                " en fin de ligne n'annonce aucun fichier : le quiz le retire du texte de " + role);
        return false;
    }
    // Anything other than the picture or sound marker is taken as the video marker.
    const char* medium = (unsigned char)marker == kPictureMarker ? "d'image"
                         : (unsigned char)marker == kSoundMarker ? "de son"
                                                                 : "de vidéo";
    // The text after the marker doesn't read as a file name, so the marker is taken to have cut
    // the text.
    if (!LooksLikeFileName(trimmed)) {
        std::string message = "le caractère " + markerText + " coupe le texte de " + role + " : " + Quote(name) +
                              " serait pris pour un nom de fichier " + medium + " et ne serait pas affiché";
        // Only the last segment is searched for markers, so a final "|" leaves the marker in an
        // earlier segment. With three segments, a further "|" would just be absorbed into the
        // third.
        message += cut.segments.size() < 3
                       ? " ; pour garder ce caractère dans le texte, terminez la ligne par « | »"
                       : " ; reformulez la dernière ligne sans ce caractère";
        Add(index, Severity::Error, Problem::MarkerCutsText, message);
        return false;
    }

    // The untrimmed name is measured, since its spaces belong to the stored name.
    if (name.size() > kNameField)
        Add(index, Severity::Error, Problem::NameTooLong,
            "le nom de fichier " + Quote(name, 60) + " fait " + std::to_string(name.size()) +
                " caractères, le quiz n'en garde que " + std::to_string(kNameField));
    if (trimmed.size() != name.size())
        Add(index, Severity::Warning, Problem::MediaNameSpaces,
            "le nom de fichier " + Quote(name) +
                " commence ou finit par une espace, qui fait partie du nom cherché");
    // Such a name still counts as a file, but its type and folder are not checked.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        Add(index, Severity::Error, Problem::UnsafeMediaName,
            "le nom de fichier " + Quote(name) +
                " contient « / », « \\ » ou « .. » : le fichier doit être "
                "directement dans son dossier, le quiz refuse de chercher ailleurs");
        return true;
    }
    if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return (unsigned char)c >= 0x80; }))
        Add(index, Severity::Warning, Problem::AccentedMediaName,
            "le nom de fichier " + Quote(name) +
                " a des accents : le quiz cherche ce nom en Latin-1, qui n'est "
                "pas l'écriture des noms de fichiers du disque (UTF-8) ; préférez un nom sans accents");

    // Types and hints use the trimmed name.
    const std::string extension = Extension(trimmed);
    const bool picture = (unsigned char)marker == kPictureMarker, sound = (unsigned char)marker == kSoundMarker;
    std::string expected;
    // `expected` is set only when the extension doesn't fit the marker's kind.
    if (picture && !Among(extension, kPictureTypes))
        expected = "le quiz montre les images " + TypeList(kPictureTypes);
    else if (sound && !Among(extension, kSoundTypes))
        expected = "le quiz joue les sons " + TypeList(kSoundTypes);
    else if (!picture && !sound && !Among(extension, kVideoTypes))
        expected = "le quiz joue les vidéos " + TypeList(kVideoTypes);
    if (!expected.empty()) {
        std::string hint;
        // The hints name the marker that would fit the extension. "ogg", listed both as sound and
        // as video, gets the video hint.
        if (!inQuestion && (Among(extension, kSoundTypes) || Among(extension, kVideoTypes)))
            hint = " ; une réponse ne peut avoir qu'une image";
        else if (inQuestion && !picture && Among(extension, kPictureTypes))
            hint = " ; pour une image, mettez « § » devant le nom";
        else if (inQuestion && !sound && Among(extension, kSoundTypes) && !Among(extension, kVideoTypes))
            hint = " ; pour un son, mettez « µ » devant le nom";
        else if (inQuestion && (picture || sound) && Among(extension, kVideoTypes))
            hint = " ; pour une vidéo, mettez « ~ » devant le nom";
        Add(index, Severity::Warning, Problem::UnsupportedMedia,
            "le fichier " + Quote(trimmed) + " ne sera pas lu : " + expected + hint);
    }
    // The disk is checked only when a media folder is given, using the untrimmed name cut to
    // kNameField as the record keeps it.
    if (!options_.mediaFolder.empty()) CheckMediaFile(index, marker, std::string(name.substr(0, kNameField)));
    return true;
}

// `stored` is the name as the quiz keeps it, looked up as the quiz does: its Latin-1 bytes.
void Checker::CheckMediaFile(int index, char marker, const std::string& stored) {
    const char* folderName = (unsigned char)marker == kPictureMarker ? "images"
                             : (unsigned char)marker == kSoundMarker ? "sons"
                                                                     : "videos";
    // Looks in <media folder>/questions/<images|sons|videos>.
    const fs::path folder = fs::path(options_.mediaFolder) / "questions" / folderName;
    std::error_code error;
    // The error_code overload reports a missing folder or file as false instead of throwing.
    if (fs::is_regular_file(folder / stored, error)) return;
    std::string hint;
    // A directory that can't be opened or read ends the scan, leaving no hint.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string found = it->path().filename().string();
        // A UTF-8 match replaces any case hint; a case hint is taken only while no hint is set.
        if (found == Utf8(stored))
            hint = Utf8(
                " ; un fichier porte ce nom écrit en UTF-8, mais le quiz le cherche en Latin-1 : "
                "renommez-le, et le nom dans la question, sans accents");
        else if (hint.empty() && Lower(found) == Lower(stored))
            hint =
                Utf8(" ; il existe « ") + found + Utf8(" » : les majuscules et minuscules doivent être les mêmes");
    }
    // The literal parts and the stored Latin-1 name go through Utf8, while the folder and the hint
    // are already UTF-8.
    AddUtf8(index, Severity::Error, Problem::MissingMedia,
            Utf8("le fichier questions/" + std::string(folderName) + "/" + stored.substr(0, 60) +
                 " est introuvable dans ") +
                options_.mediaFolder + hint);
}

void Checker::CheckCorrectAnswer(int index, int question) {
    const std::string& line = lines_[index];
    const std::string role = "la bonne réponse de la question " + std::to_string(question + 1);
    // The first character must be 1 to 4, so " 2" fails here, and IsLoneDigit adds the hint about
    // the leading space.
    if (line.empty() || line[0] < '1' || line[0] > '4') {
        std::string message = role + (line.empty() ? " est une ligne vide" : " est " + Quote(line)) +
                              " : la ligne doit commencer par 1, 2, 3 ou 4";
        if (IsLoneDigit(line)) message += ", sans espace devant";
        Add(index, Severity::Error, Problem::BadCorrectAnswer, message + ShiftHint(index, true));
        return;
    }
    // "1)" is harmless; "1 ou 2", or "1789" from a slipped answer, is not what the quiz will take.
    const std::string_view rest = Trim(std::string_view(line).substr(1));
    if (!rest.empty())
        Add(index, IsFiller(rest) ? Severity::Warning : Severity::Error, Problem::CorrectAnswerExtra,
            role + " est " + Quote(line) + " : le quiz ne lit que le premier caractère, « " + line[0] + " »" +
                ShiftHint(index, false));
}

// Lines are counted, not recognised: a lone 1 to 4 near the line where one was expected tells
// how far the lines slipped; without one, a line that reads like a separator or a text tells that
// they slipped.
std::string Checker::ShiftHint(int index, bool describeLine) const {
    // Looks outward from distance 1 to 3, before then after, and never into the header. For
    // example, a lone "3" found at index 19 for a check at index 20 reads as one line too few.
    for (int distance = 1; distance <= 3; ++distance) {
        for (int side : {-1, 1}) {
            const int at = index + side * distance;
            if (at < kHeaderLines || at >= LineCount() || !IsLoneDigit(lines_[at])) continue;
            return " ; la ligne " + std::to_string(at + 1) + " (" + Quote(lines_[at]) +
                   ") ressemble à un numéro de bonne réponse : il y a sans doute " + Plural(distance, "ligne") +
                   (side < 0 ? " en moins" : " en trop") +
                   " dans cette question ou plus haut, et les lignes suivantes sont décalées";
        }
    }
    // Without a nearby digit, only a line with a bad first character is described.
    const std::string_view line = Trim(lines_[index]);
    if (!describeLine || line.empty()) return "";
    if (IsFiller(line))
        return " ; elle ressemble à une ligne de séparation : des lignes sont sans doute décalées (une ligne "
               "manque plus haut)";
    // A line with fewer than two letters or digits is not described.
    if (std::count_if(line.begin(), line.end(), [](char c) { return IsLetterOrDigit((unsigned char)c); }) < 2)
        return "";
    return " ; elle ressemble à une question ou à une réponse : des lignes sont sans doute décalées (une "
           "ligne manque ou est en trop plus haut)";
}

}  // namespace

int CheckReport::Count(Severity severity) const {
    return (int)std::count_if(findings.begin(), findings.end(),
                              [severity](const Finding& f) { return f.severity == severity; });
}

// Counts control bytes and newlines as they are and after unmasking. The reading with fewer
// controls wins, and a tie goes to the one with more newlines. When both tie too, including on
// empty input, the file is taken for a source.
FileKind DetectFileKind(const std::string& bytes) {
    const auto isControl = [](unsigned char c) {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
    };
    long asIsControls = 0, asIsFeeds = 0, unscrambledControls = 0, unscrambledFeeds = 0;
    for (char byte : bytes) {
        const unsigned char c = (unsigned char)byte, u = (unsigned char)(c ^ settings::questionFileMask);
        asIsControls += isControl(c);
        asIsFeeds += c == '\n';
        unscrambledControls += isControl(u);
        unscrambledFeeds += u == '\n';
    }
    if (unscrambledControls != asIsControls)
        return unscrambledControls < asIsControls ? FileKind::Scrambled : FileKind::Source;
    return unscrambledFeeds > asIsFeeds ? FileKind::Scrambled : FileKind::Source;
}

// A fresh Checker for each file, since Run hands its report out.
CheckReport CheckQuestionFile(const std::string& bytes, const CheckOptions& options) {
    return Checker(options).Run(bytes);
}

// Formats "name:line: erreur : message". The message is already UTF-8 and is appended as it is.
std::string FormatFinding(const std::string& fileName, const Finding& finding) {
    return fileName + ":" + std::to_string(finding.line) + ": " +
           (finding.severity == Severity::Error ? "erreur" : "avertissement") + " : " + finding.message;
}

// The literals are Latin-1 and converted with the numbers.
std::string FormatSummary(const CheckReport& report) {
    return Utf8(std::to_string(report.questionCount) +
                " question(s) vérifiée(s) : " + std::to_string(report.Count(Severity::Error)) + " erreur(s), " +
                std::to_string(report.Count(Severity::Warning)) + " avertissement(s)");
}

bool SourceToLatin1(const std::string& utf8, std::string& latin1, int& badLine) {
    latin1.clear();
    int line = 1;
    for (size_t at = 0; at < utf8.size();) {
        if (utf8[at] == '\n') ++line;
        char32_t code;
        const size_t length = Utf8Char(utf8, at, code);
        if (length == 0 || code > 0xFF) {
            badLine = line;
            return false;
        }
        latin1 += (char)code;
        at += length;
    }
    return true;
}

// The reverse of SourceToLatin1 for any Latin-1 text.
std::string Latin1TextToUtf8(const std::string& latin1) {
    return Utf8(latin1);
}

// XOR with the mask is its own inverse, so the same call scrambles and unscrambles.
void ScrambleQuestionText(std::string& bytes) {
    for (char& byte : bytes) byte = (char)(byte ^ settings::questionFileMask);
}

}  // namespace qcheck
