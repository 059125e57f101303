// Checking question files: each problem the quiz would meet is found at its line, in a readable
// source and in a scrambled file alike; pack and unpack convert without loss and refuse what the
// quiz cannot show; the demo's questions pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/config.h"
#include "core/settings.h"
#include "questions/bank.h"
#include "tools/question_check.h"

namespace {

namespace fs = std::filesystem;
using qcheck::CheckOptions;
using qcheck::CheckQuestionFile;
using qcheck::CheckReport;
using qcheck::FileKind;
using qcheck::Problem;
using qcheck::Severity;

// The file the broken ones are made from, in Latin-1 (the test's literals are): lines 1-3 the
// header, 4-10 the first question, 11-17 the second.
const std::vector<std::string> kClean = {
    "Quiz de test", "Deux questions", "--",
    "Quelle est la capitale|de la France ?", "Paris", "Lyon", "Marseille", "Lille", "1", "--",
    "Combien font 7 × 8 ?", "54", "56", "63", "48", "2", "--"};

// Source is the UTF-8 text a teacher edits; Scrambled is the Latin-1 text run through
// ScrambleQuestionText, as the quiz reads it.
enum class Form { Source, Scrambled };

struct Line {
    std::string text;
    bool raw = false;  // already in the file's final encoding, for the bytes Latin-1 cannot hold
};

// Line numbers count from 1 in the file as edited so far.
struct Edit {
    enum Op { Set, Drop, After, Raw, End } op;  // End: the file stops before the line
    int line;
    std::string text;
};

std::vector<Line> Apply(const std::vector<Edit>& edits) {
    std::vector<Line> lines;
    for (const std::string& text : kClean) lines.push_back({text});
    for (const Edit& edit : edits) {
        // Subtracting 1 turns the 1-based line number into an index into lines.
        const auto at = lines.begin() + (edit.line - 1);
        switch (edit.op) {
        case Edit::Set: *at = {edit.text}; break;
        case Edit::Raw: *at = {edit.text, true}; break;
        case Edit::Drop: lines.erase(at); break;
        case Edit::After: lines.insert(at + 1, {edit.text}); break;
        case Edit::End: lines.erase(at, lines.end()); break;
        }
    }
    return lines;
}

// Every line, the last included, ends with a newline. In Source form each line not marked raw is
// converted from Latin-1 to UTF-8; in Scrambled form the Latin-1 bytes, newlines included, are
// scrambled as one text.
std::string Encode(const std::vector<Line>& lines, Form form) {
    std::string bytes;
    for (const Line& line : lines)
        bytes += (form == Form::Source && !line.raw ? qcheck::Latin1TextToUtf8(line.text) : line.text) + "\n";
    if (form == Form::Scrambled) qcheck::ScrambleQuestionText(bytes);
    return bytes;
}

using Found = std::vector<std::pair<int, Problem>>;

// Sorting by line, then by problem, makes the comparison ignore the order in which the check
// reports its findings.
Found Findings(const CheckReport& report) {
    Found found;
    for (const qcheck::Finding& f : report.findings) found.push_back({f.line, f.problem});
    std::sort(found.begin(), found.end());
    return found;
}

// The listing is printed only when an expectation fails, under the file name "q".
std::string Listing(const CheckReport& report) {
    std::string text;
    for (const qcheck::Finding& f : report.findings) text += qcheck::FormatFinding("q", f) + "\n";
    return text;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Cases whose bytes only make sense in one encoding run in that form alone; the rest run in both.
enum class Forms { Both, SourceOnly, ScrambledOnly };

struct BrokenCase {
    const char* what;
    std::vector<Edit> edits;
    Found expected;  // exactly these findings, by line and problem
    int count = 0;   // --count; 0: the whole questions the file holds
    Forms forms = Forms::Both;
};

const BrokenCase kBrokenCases[] = {
    // Lines missing or left over.
    {"ends before the last right answer", {{Edit::End, 16, ""}}, {{16, Problem::MissingLines}}},
    {"same, two questions asked", {{Edit::End, 16, ""}}, {{16, Problem::MissingLines}}, 2},
    {"header only", {{Edit::End, 4, ""}}, {{4, Problem::MissingLines}}},
    {"three questions asked of two", {}, {{18, Problem::MissingLines}}, 3},
    {"one question asked of two", {}, {{11, Problem::UnreadLines}}, 1},
    {"a third question begun",
     {{Edit::After, 17, "Question 3 ?"}, {Edit::After, 18, "Oui"}},
     {{20, Problem::MissingLines}}},
    {"a blank line and a separator after the last question",
     {{Edit::After, 17, ""}, {Edit::After, 18, "*****"}}, {}, 2},
    {"last separator missing", {{Edit::Drop, 17, ""}}, {}, 2},

    // The right answer, and lines that slipped.
    {"right answer 5", {{Edit::Set, 9, "5"}}, {{9, Problem::BadCorrectAnswer}}},
    {"right answer empty", {{Edit::Set, 9, ""}}, {{9, Problem::BadCorrectAnswer}}},
    {"right answer after a space", {{Edit::Set, 9, " 1"}}, {{9, Problem::BadCorrectAnswer}}},
    {"right answer with a bracket", {{Edit::Set, 9, "1)"}}, {{9, Problem::CorrectAnswerExtra}}},
    {"right answer with a doubt", {{Edit::Set, 9, "1 ou 2"}}, {{9, Problem::CorrectAnswerExtra}}},
    {"an answer missing", {{Edit::Drop, 6, ""}}, {{9, Problem::BadCorrectAnswer}, {16, Problem::BadCorrectAnswer}}},
    {"an answer too many",
     {{Edit::After, 5, "Paris (capitale)"}},
     {{9, Problem::BadCorrectAnswer}, {16, Problem::CorrectAnswerExtra}}},  // "48" is read as 4

    // Lengths, at their limits.
    {"line of 262 characters",
     {{Edit::Set, 4, Repeat('x', 100) + "|" + Repeat('y', 100) + "|" + Repeat('z', 60)}},
     {{4, Problem::LineTooLong}}},
    {"line of 255",
     {{Edit::Set, 4, Repeat('x', 100) + "|" + Repeat('y', 100) + "|" + Repeat('z', 53)}},
     {{4, Problem::LineTooLong}}},
    {"line of 254", {{Edit::Set, 4, Repeat('x', 100) + "|" + Repeat('y', 100) + "|" + Repeat('z', 52)}}, {}},
    {"question line of 250", {{Edit::Set, 4, "Q|" + Repeat('q', 250)}}, {{4, Problem::TextTooLong}}},
    {"question line of 249", {{Edit::Set, 4, "Q|" + Repeat('q', 249)}}, {}},
    {"answer of 50", {{Edit::Set, 5, Repeat('a', 50)}}, {{5, Problem::TextTooLong}}},
    {"answer of 49", {{Edit::Set, 5, Repeat('a', 49)}}, {}},
    {"answer's third line of 50", {{Edit::Set, 5, "un|deux|" + Repeat('a', 50)}}, {{5, Problem::TextTooLong}}},
    {"file name of 50", {{Edit::Set, 11, "Combien ?§" + Repeat('n', 46) + ".jpg"}}, {{11, Problem::NameTooLong}}},
    {"file name of 49", {{Edit::Set, 11, "Combien ?§" + Repeat('n', 45) + ".jpg"}}, {}},

    // Characters.
    {"curly apostrophe", {{Edit::Raw, 5, "L\xE2\x80\x99ombre"}}, {{5, Problem::NotLatin1}}, 0, Forms::SourceOnly},
    {"source saved in Latin-1", {{Edit::Raw, 5, "Caf\xE9"}}, {{5, Problem::NotUtf8}}, 0, Forms::SourceOnly},
    {"byte order mark", {{Edit::Raw, 1, "\xEF\xBB\xBFQuiz de test"}}, {{1, Problem::ByteOrderMark}}, 0,
     Forms::SourceOnly},
    {"Windows apostrophe", {{Edit::Set, 5, "L\x92ombre"}}, {{5, Problem::Windows1252}}, 0, Forms::ScrambledOnly},
    {"UTF-8 scrambled as it is", {{Edit::Set, 5, "Caf\xC3\xA9"}}, {{5, Problem::UnconvertedUtf8}}, 0,
     Forms::ScrambledOnly},
    {"Windows line ends",
     {{Edit::Set, 1, kClean[0] + "\r"}, {Edit::Set, 5, "Paris\r"}},
     {{1, Problem::CarriageReturn}}},
    {"Windows line end after a picture", {{Edit::Set, 11, "Q ?§chat.jpg\r"}}, {{11, Problem::CarriageReturn}}},
    {"tab", {{Edit::Set, 5, "Pa\tris"}}, {{5, Problem::ControlCharacter}}},

    // Markers that cut the text, or name nothing.
    {"10 µm", {{Edit::Set, 11, "Une cellule mesure 10 µm"}}, {{11, Problem::MarkerCutsText}}},
    {"about ~ 3 km", {{Edit::Set, 11, "Environ ~ 3 km ?"}}, {{11, Problem::MarkerCutsText}}},
    {"~3.14", {{Edit::Set, 11, "Vrai ou faux :|pi vaut ~3.14"}}, {{11, Problem::MarkerCutsText}}},
    {"µ in a third line, before a bar",
     {{Edit::Set, 11, "Vrai|ou faux :|10 µm|au plus"}},
     {{11, Problem::MarkerCutsText}}},
    {"~ before a web address",
     {{Edit::Set, 11, "Pour en savoir plus ~ voir zorbi.fr"}},
     {{11, Problem::MarkerCutsText}}},
    {"§ in an answer", {{Edit::Set, 5, "Le § 3 du règlement"}}, {{5, Problem::MarkerCutsText}}},
    {"µ kept by a closing bar", {{Edit::Set, 11, "Une cellule mesure 10 µm|"}}, {}},
    {"µ in an earlier line", {{Edit::Set, 11, "Une cellule de 10 µm|est-elle visible ?"}}, {}},
    {"marker at the end", {{Edit::Set, 4, kClean[3] + "§"}}, {{4, Problem::EmptyMediaName}}},

    // Empty texts.
    {"empty answer", {{Edit::Set, 6, ""}}, {{6, Problem::EmptyAnswer}}},
    {"blank answer lines", {{Edit::Set, 6, "  |  "}}, {{6, Problem::EmptyAnswer}}},
    {"picture for an answer", {{Edit::Set, 6, "§lyon.jpg"}}, {}},
    {"empty question", {{Edit::Set, 4, ""}}, {{4, Problem::EmptyQuestion}}},
    {"question of a picture alone", {{Edit::Set, 4, "§carte.png"}}, {{4, Problem::EmptyQuestion}}},
    {"third line after an empty second", {{Edit::Set, 4, "Quelle est||la capitale ?"}}, {{4, Problem::HiddenLine}}},
    {"same answer twice", {{Edit::Set, 7, "Paris"}}, {{7, Problem::SameAnswers}}},

    // Media names.
    {"names the quiz takes",
     {{Edit::Set, 11, "Où ?§tour eiffel.JPG"}, {Edit::Set, 4, "Qui ?µcri.ogg"}, {Edit::Set, 5, "Lui§_a.gif"}},
     {}},
    {"parent folder", {{Edit::Set, 11, "Q ?§../chat.jpg"}}, {{11, Problem::UnsafeMediaName}}},
    {"sub-folder", {{Edit::Set, 11, "Q ?~films/clip.mp4"}}, {{11, Problem::UnsafeMediaName}}},
    {"picture type", {{Edit::Set, 11, "Q ?§chat.tiff"}}, {{11, Problem::UnsupportedMedia}}},
    {"sound type", {{Edit::Set, 11, "Q ?µcri.flac"}}, {{11, Problem::UnsupportedMedia}}},
    {"video type", {{Edit::Set, 11, "Q ?~film.mkv"}}, {{11, Problem::UnsupportedMedia}}},
    {"sound behind a picture marker", {{Edit::Set, 11, "Q ?§cri.mp3"}}, {{11, Problem::UnsupportedMedia}}},
    {"sound for an answer", {{Edit::Set, 5, "Oui§cri.wav"}}, {{5, Problem::UnsupportedMedia}}},
    {"space before the name", {{Edit::Set, 11, "Q ?§ chat.jpg"}}, {{11, Problem::MediaNameSpaces}}},
    {"accented name", {{Edit::Set, 11, "Q ?§été.jpg"}}, {{11, Problem::AccentedMediaName}}},
};

// Each case runs in each form it allows, with its question count. The detected kind must match the
// form, and the findings must equal the expected list exactly, so an extra finding fails as surely
// as a missing one. The limits the rows pin down: a line of 254 bytes passes and 255 fails; a
// displayed question line of 249 characters passes and 250 fails; an answer of 49 passes and 50
// fails; a media name of 49 passes and 50 fails.
TEST(QuestionCheck, FindsEachProblemAtItsLine) {
    for (const BrokenCase& c : kBrokenCases) {
        for (Form form : {Form::Source, Form::Scrambled}) {
            if ((c.forms == Forms::SourceOnly && form != Form::Source) ||
                (c.forms == Forms::ScrambledOnly && form != Form::Scrambled))
                continue;
            // The trace names the case and the form in any failure inside this iteration.
            SCOPED_TRACE(std::string(c.what) + (form == Form::Source ? " (source)" : " (scrambled)"));
            CheckOptions options;
            options.questionCount = c.count;
            const CheckReport report = CheckQuestionFile(Encode(Apply(c.edits), form), options);
            EXPECT_EQ(report.kind, form == Form::Source ? FileKind::Source : FileKind::Scrambled);
            // The expected list is sorted the same way Findings sorts the report.
            Found expected = c.expected;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Findings(report), expected) << Listing(report);
        }
    }
}

// Count 0 reads every question and count 2 asks for both, so each reports 2; asking for 1 reports
// 1.
TEST(QuestionCheck, CleanFileHasNoFindingAndCountsItsQuestions) {
    for (Form form : {Form::Source, Form::Scrambled}) {
        for (int count : {0, 2}) {
            CheckOptions options;
            options.questionCount = count;
            const CheckReport report = CheckQuestionFile(Encode(Apply({}), form), options);
            EXPECT_TRUE(report.findings.empty()) << Listing(report);
            EXPECT_EQ(report.questionCount, 2);
        }
    }
    // The first field of the options is the question count to check.
    EXPECT_EQ(CheckQuestionFile(Encode(Apply({}), Form::Source), {1, ""}).questionCount, 1);
}

// What follows the digit is ignored: harmless punctuation, or a sign that the teacher meant
// something else or that lines slipped.
TEST(QuestionCheck, TextAfterTheRightAnswerIsAnErrorUnlessPunctuation) {
    const struct {
        const char* line;
        Severity severity;
    } cases[] = {
        {"1)", Severity::Warning}, {"1 .", Severity::Warning}, {"1 ou 2", Severity::Error}, {"1789", Severity::Error}};
    for (const auto& c : cases) {
        const CheckReport report = CheckQuestionFile(Encode(Apply({{Edit::Set, 9, c.line}}), Form::Source), {});
        // ASSERT ends the test when the findings differ, so findings[0] is read only when exactly
        // that one finding exists.
        ASSERT_EQ(Findings(report), (Found{{9, Problem::CorrectAnswerExtra}})) << c.line;
        EXPECT_EQ(report.findings[0].severity, c.severity) << c.line;
    }
}

TEST(QuestionCheck, WarnsOfQuestionsBeyondWhatTheQuizReads) {
    std::vector<Line> lines(kClean.begin(), kClean.begin() + 3);
    for (int q = 0; q < kBankSize + 1; ++q)
        for (int i = 3; i < 10; ++i) lines.push_back({kClean[i]});
    const CheckReport report = CheckQuestionFile(Encode(lines, Form::Scrambled), {});
    EXPECT_EQ(report.questionCount, kBankSize + 1);
    EXPECT_EQ(Findings(report), (Found{{3 + 7 * kBankSize + 1, Problem::TooManyQuestions}})) << Listing(report);
    EXPECT_EQ(report.Count(Severity::Error), 0);
}

// The messages tell the teacher what happened and what to do.
TEST(QuestionCheck, MessagesExplain) {
    // Each case looks up the first finding on its line and expects its message to contain a UTF-8
    // fragment. A case listed twice checks two fragments of the same message.
    const struct {
        const char* what;
        std::vector<Edit> edits;
        int line;
        std::string says;  // UTF-8
    } cases[] = {
        {"a line missing", {{Edit::Drop, 6, ""}}, 9, "la ligne 8"},
        {"a line missing", {{Edit::Drop, 6, ""}}, 9, "1 ligne en moins"},
        {"a line too many", {{Edit::After, 5, "Paris (capitale)"}}, 9, "1 ligne en trop"},
        {"a separator in its place", {{Edit::Set, 9, "--"}}, 9, "ligne de s\xC3\xA9paration"},
        {"10 µm", {{Edit::Set, 11, "Une cellule mesure 10 µm"}}, 11, "terminez la ligne par \xC2\xAB | \xC2\xBB"},
        {"curly apostrophe", {{Edit::Raw, 5, "L\xE2\x80\x99ombre"}}, 5, "\xC2\xAB \xE2\x80\x99 \xC2\xBB (U+2019)"},
        {"curly apostrophe", {{Edit::Raw, 5, "L\xE2\x80\x99ombre"}}, 5, "plut\xC3\xB4t \xC2\xAB ' \xC2\xBB"},
        {"file ends early", {{Edit::End, 16, ""}}, 16,
         "il manque \xC3\xA0 la question 2 le num\xC3\xA9ro de la bonne r\xC3\xA9ponse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckReport report = CheckQuestionFile(Encode(Apply(c.edits), Form::Source), {});
        const auto it = std::find_if(report.findings.begin(), report.findings.end(),
                                     [&](const qcheck::Finding& f) { return f.line == c.line; });
        // Asserting stops the case before the end iterator would be dereferenced.
        ASSERT_NE(it, report.findings.end()) << Listing(report);
        EXPECT_NE(it->message.find(c.says), std::string::npos) << it->message;
    }
}

TEST(QuestionCheck, PrintsFindingsAndSummaryInUtf8) {
    // A question count of 2, with a wrong right answer for question 1, gives exactly one finding.
    const CheckReport report = CheckQuestionFile(Encode(Apply({{Edit::Set, 9, "5"}}), Form::Source), {2, ""});
    ASSERT_EQ(report.findings.size(), 1u);
    const std::string finding = qcheck::FormatFinding("q.txt", report.findings[0]);
    // rfind from position 0 can match only at the start, so a result of 0 means the printed
    // finding begins with the expected prefix.
    EXPECT_EQ(finding.rfind("q.txt:9: erreur : la bonne r\xC3\xA9ponse de la question 1", 0), 0u) << finding;
    // The expected summary is a Latin-1 literal of this file, converted so it compares with the
    // UTF-8 the summary is printed in.
    EXPECT_EQ(qcheck::FormatSummary(report),
              qcheck::Latin1TextToUtf8("2 question(s) vérifiée(s) : 1 erreur(s), 0 avertissement(s)"));
}

// Kinds are told from the bytes alone. A Latin-1 source still reads as a source, a scrambled file
// is recognised even without capitals or with carriage-return line ends, and an empty text counts
// as a source.
TEST(QuestionFileKind, IsToldFromTheBytes) {
    // These are scrambled in place before the table below copies them.
    std::string lowercase = "oui\nnon\npeut-etre\n";
    qcheck::ScrambleQuestionText(lowercase);
    std::string windowsEnds = "Quiz\r\nQuestion\r\n";
    qcheck::ScrambleQuestionText(windowsEnds);
    const struct {
        const char* what;
        std::string bytes;
        FileKind kind;
    } cases[] = {
        {"source", Encode(Apply({}), Form::Source), FileKind::Source},
        {"scrambled", Encode(Apply({}), Form::Scrambled), FileKind::Scrambled},
        {"source in Latin-1", "Quelle est la capitale ?\nPr\xE9sident\n", FileKind::Source},
        {"scrambled without capitals", lowercase, FileKind::Scrambled},
        {"scrambled Windows line ends", windowsEnds, FileKind::Scrambled},
        {"empty", "", FileKind::Source},
    };
    for (const auto& c : cases) EXPECT_EQ(qcheck::DetectFileKind(c.bytes), c.kind) << c.what;
}

// Each test gets a temporary folder, named by process id, holding one-byte files in
// questions/images, questions/sons and questions/videos. Check scrambles the edited clean file and
// checks it for 2 questions, looking media up under that folder.
class QuestionMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorbi_question_check_" + std::to_string(getpid()));
        // Chien.JPG differs from chien.jpg only in case, and the accented file's name is written
        // in UTF-8 bytes, so questions naming them in another case or encoding do not find them.
        for (const char* file : {"images/chat.jpg", "images/Chien.JPG", "images/\xC3\xA9t\xC3\xA9.jpg",
                                 "sons/cri.mp3", "videos/film.mp4"})
            Touch(file);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Touch(const std::string& name) {
        const fs::path path = dir_ / "questions" / name;
        fs::create_directories(path.parent_path());
        // The temporary stream writes and closes at the end of the statement, so the file is
        // complete before any check.
        std::ofstream(path) << "x";
    }

    CheckReport Check(const std::vector<Edit>& edits) {
        return CheckQuestionFile(Encode(Apply(edits), Form::Scrambled), {2, dir_.string()});
    }

    fs::path dir_;
};

// A name found in its folder gives no finding. A missing one gives MissingMedia naming the path
// looked for, or the file that differs only in case. A picture behind the sound marker is both
// refused and looked up among the sounds. A name leaving its folder gives UnsafeMediaName alone.
TEST_F(QuestionMediaTest, LooksEachFileUpInItsFolder) {
    const struct {
        const char* what;
        Edit edit;
        Found expected;
        std::string says;  // UTF-8, in the first finding
    } cases[] = {
        {"picture", {Edit::Set, 11, "Q ?§chat.jpg"}, {}, ""},
        {"sound", {Edit::Set, 11, "Q ?µcri.mp3"}, {}, ""},
        {"video", {Edit::Set, 11, "Q ?~film.mp4"}, {}, ""},
        {"answer's picture", {Edit::Set, 5, "Le chat§chat.jpg"}, {}, ""},
        {"absent", {Edit::Set, 11, "Q ?§absent.png"}, {{11, Problem::MissingMedia}}, "questions/images/absent.png"},
        {"other case", {Edit::Set, 11, "Q ?§chien.jpg"}, {{11, Problem::MissingMedia}}, "Chien.JPG"},
        {"picture behind the sound marker",
         {Edit::Set, 11, "Q ?µchat.jpg"},
         {{11, Problem::UnsupportedMedia}, {11, Problem::MissingMedia}},
         "mettez \xC2\xAB \xC2\xA7 \xC2\xBB"},
        {"accented name written in UTF-8 on the disk",
         {Edit::Set, 11, "Q ?§été.jpg"},
         {{11, Problem::AccentedMediaName}, {11, Problem::MissingMedia}},
         "porte ce nom"},
        {"outside its folder", {Edit::Set, 11, "Q ?§../sons/cri.mp3"}, {{11, Problem::UnsafeMediaName}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckReport report = Check({c.edit});
        Found expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Findings(report), expected) << Listing(report);
        // An empty says is found at position 0 of any listing, so those rows check the findings
        // only.
        EXPECT_NE(Listing(report).find(c.says), std::string::npos) << Listing(report);
    }
}

// The check and the loader cut a line the same way: the file the loader would open is the one
// the check looks for.
TEST_F(QuestionMediaTest, LooksUpTheNameTheLoaderReads) {
    // Each line is split by the quiz's own ParseQuestionLine, and every media name it yields is
    // created in its folder. The check of the same line must then find nothing, so any difference
    // in where the two cut the text shows up as a finding. The names differ between lines, so
    // files made for one line cannot satisfy another.
    for (const char* line : {"A|B|C|D§p1.png", "A§x.jpg|B§p2.png", "Un|deux|trois~clip.webm", "A|Bµcri2.wav"}) {
        SCOPED_TRACE(line);
        // Value-initialising the record leaves every name empty, so only the names the parse sets
        // are created.
        QuestionRecord record{};
        ParseQuestionLine(line, strlen(line), record);
        if (record.questionImage[0]) Touch(std::string("images/") + record.questionImage);
        if (record.questionSound[0]) Touch(std::string("sons/") + record.questionSound);
        if (record.questionVideo[0]) Touch(std::string("videos/") + record.questionVideo);
        const CheckReport report = Check({{Edit::Set, 11, line}});
        EXPECT_TRUE(report.findings.empty()) << Listing(report);
    }
}

// A UTF-8 source is packed to Latin-1 and scrambled. The check passes it, the quiz's parser reads
// the unscrambled text, and converting back to UTF-8 gives the source byte for byte.
TEST(PackAndUnpack, RoundTripThroughWhatTheQuizReads) {
    const std::string source = "Zorbi\nEn-t\xC3\xAAte\n--\n"
                               "\xC3\x89t\xC3\xA9 ou hiver ?|Ecoutez \xC2\xB5son.mp3\n"
                               "Le chat|domestique\xC2\xA7photo.jpg\nAucune\nPlusieurs\n\xC3\xBF\n1\n";
    std::string latin1;
    int badLine = 0;
    // On success latin1 holds the converted text; badLine matters only when the conversion
    // refuses.
    ASSERT_TRUE(qcheck::SourceToLatin1(source, latin1, badLine));
    EXPECT_EQ(latin1, "Zorbi\nEn-tête\n--\nÉté ou hiver ?|Ecoutez µson.mp3\n"
                      "Le chat|domestique§photo.jpg\nAucune\nPlusieurs\nÿ\n1\n");

    std::string packed = latin1;
    qcheck::ScrambleQuestionText(packed);
    // The first byte is 'Z' combined by XOR with questionFileMask. Both sides are cast to unsigned
    // char so that the sign of char cannot sway the comparison.
    EXPECT_EQ((unsigned char)packed[0], (unsigned char)('Z' ^ settings::questionFileMask));
    const CheckReport report = CheckQuestionFile(packed, {1, ""});
    EXPECT_EQ(report.kind, FileKind::Scrambled);
    EXPECT_TRUE(report.findings.empty()) << Listing(report);

    // The quiz's own reading of the packed file.
    std::string unscrambled = packed;
    // Scrambling the packed text a second time gives back the Latin-1, which is how the test reads
    // what the quiz sees.
    qcheck::ScrambleQuestionText(unscrambled);
    // Parsing one question fills the global questionBank: the bar splits the question's display
    // lines, µ names its sound and § names an answer's picture.
    ParseQuestionText(unscrambled.data(), unscrambled.size(), 1);
    EXPECT_STREQ(questionBank[0].questionLine[0], "Été ou hiver ?");
    EXPECT_STREQ(questionBank[0].questionSound, "son.mp3");
    EXPECT_STREQ(questionBank[0].answer[0].image, "photo.jpg");
    EXPECT_STREQ(questionBank[0].answer[3].line[0], "ÿ");
    // questionBank is global, so the record is cleared for the tests that run after this one.
    questionBank[0] = QuestionRecord{};

    EXPECT_EQ(qcheck::Latin1TextToUtf8(unscrambled), source);
}

TEST(PackAndUnpack, PackRefusesWhatLatin1CannotHoldWithItsLine) {
    const struct {
        const char* what;
        std::string source;
        int line;
    } cases[] = {
        {"curly apostrophe", "Zorbi\n--\nL\xE2\x80\x99ombre\n", 3},
        {"oe ligature", "Le c\xC5\x93ur\n", 1},
        {"byte order mark", "\xEF\xBB\xBFZorbi\n", 1},
        {"Latin-1 byte", "Zorbi\nCaf\xE9\n", 2},
        {"cut sequence at the end", "Zorbi\n\xC3", 2},
        {"overlong encoding", "\xC0\xA9\n", 1},
    };
    for (const auto& c : cases) {
        std::string latin1;
        int badLine = 0;
        EXPECT_FALSE(qcheck::SourceToLatin1(c.source, latin1, badLine)) << c.what;
        EXPECT_EQ(badLine, c.line) << c.what;
    }
}

// A file that cannot be opened reads as an empty string, which the caller asserts against.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The demo's source, and the scrambled file the build makes of it, with the demo's question
// count and its media folders.
TEST(DemoQuestions, PassTheCheck) {
    // The question count comes from the demo's own configuration, so the check asks as many
    // questions as the demo does, and media are looked up under the demo's data folder.
    const std::string data = std::string(ZORBI_DEMO_RUN) + "/InfosZorbi";
    FILE* config = fopen((data + "/infos/infos_jeu").c_str(), "rb");
    ASSERT_NE(config, nullptr);
    GameConfig game;
    const bool valid = ParseGameConfig(config, game);
    // The file is closed before the assertion, which would otherwise return with it still open.
    fclose(config);
    ASSERT_TRUE(valid);
    // atoi yields 0 for text without a leading number, and a count of 0 makes the check read every
    // question in the file.
    const CheckOptions options{atoi(game.questionCountText), data};
    // The source and the scrambled file made from it are both checked with the same options.
    for (const std::string& path : {std::string(ZORBI_SOURCE_DIR) + "/demo/sources/questions_demo_zorbi.txt",
                                    data + "/questions/questions_demo_zorbi.txt"}) {
        SCOPED_TRACE(path);
        const std::string bytes = ReadAll(path);
        ASSERT_FALSE(bytes.empty());
        const CheckReport report = CheckQuestionFile(bytes, options);
        EXPECT_TRUE(report.findings.empty()) << Listing(report);
    }
}

}  // namespace
