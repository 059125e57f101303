// Reading the scrambled question file: how lines are cut into texts and media names, how lines
// are counted, and what happens to files that do not follow the layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/config.h"
#include "core/settings.h"
#include "questions/bank.h"

namespace {

// Starts from a zeroed record, so every field the parser leaves alone reads as "" in the
// expectations below.
QuestionRecord Question(const std::string& line) {
    QuestionRecord record{};
    ParseQuestionLine(line.data(), line.size(), record);
    return record;
}

// Same as Question, for one answer line, again from a zeroed entry so fields left unset compare
// equal to "".
AnswerEntry Answer(const std::string& line) {
    AnswerEntry answer{};
    ParseAnswerLine(line.data(), line.size(), answer);
    return answer;
}

// One expected cut of a question line: the three text segments in order, then the image, sound and
// video names, each "" when the line names none.
struct QuestionCase {
    const char* line;
    const char* lines[3];
    const char* image;
    const char* sound;
    const char* video;
};

// § is the byte 0xA7 and µ the byte 0xB5: the test is compiled with Latin-1 literals.
const QuestionCase kQuestionCases[] = {
    {"Quelle est la capitale de la France ?", {"Quelle est la capitale de la France ?", "", ""}, "", "", ""},
    {"Quel est cet animal ?§chat.jpg", {"Quel est cet animal ?", "", ""}, "chat.jpg", "", ""},
    {"Écoutez cet extrait.|Quel instrument entendez-vous ?µextrait.mp3",
     {"Écoutez cet extrait.", "Quel instrument entendez-vous ?", ""}, "", "extrait.mp3", ""},
    {"Regardez.|Que voit-on ?~film.mp4", {"Regardez.", "Que voit-on ?", ""}, "", "", "film.mp4"},
    {"A|B|C|D", {"A", "B", "C|D"}, "", "", ""},
    {"A§x.jpg|B", {"A§x.jpg", "B", ""}, "", "", ""},  // markers in an earlier segment are text
    {"Une cellule mesure 10 µm", {"Une cellule mesure 10 ", "", ""}, "", "m", ""},
    {"A|B|C§", {"A", "B", "C"}, "", "", ""},          // a marker at the end names nothing
    {"Q§a.jpgµb.mp3", {"Q", "", ""}, "a.jpgµb.mp3", "", ""},  // the first marker wins
    {"Question|", {"Question", "", ""}, "", "", ""},
    {"A||C", {"A", "", "C"}, "", "", ""},
    {"|B", {"", "B", ""}, "", "", ""},
    {"Nom§photo.jpg\r", {"Nom", "", ""}, "photo.jpg\r", "", ""},  // a carriage return stays
};

// Each case is traced with its input line, so a failing field is reported together with the line
// that produced it.
TEST(QuestionLine, CutsSegmentsAndMediaNames) {
    for (const QuestionCase& c : kQuestionCases) {
        SCOPED_TRACE(c.line);
        QuestionRecord r = Question(c.line);
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(r.questionLine[i], c.lines[i]) << "line " << i;
        EXPECT_STREQ(r.questionImage, c.image);
        EXPECT_STREQ(r.questionSound, c.sound);
        EXPECT_STREQ(r.questionVideo, c.video);
    }
}

// Per these cases, µ and ~ stay in an answer's text, a second § becomes part of the picture name,
// and the third segment keeps any further | unsplit.
TEST(AnswerLine, OnlyTheSectionSignNamesAPicture) {
    struct Case {
        const char* line;
        const char* lines[3];
        const char* image;
    } cases[] = {
        {"Le chat|domestique§chat2.jpg", {"Le chat", "domestique", ""}, "chat2.jpg"},
        {"10 µm", {"10 µm", "", ""}, ""},
        {"Vers ~ 3 h", {"Vers ~ 3 h", "", ""}, ""},
        {"", {"", "", ""}, ""},
        {"A§a.png§b.png", {"A", "", ""}, "a.png§b.png"},
        {"un|deux|trois|quatre§p.gif", {"un", "deux", "trois|quatre"}, "p.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AnswerEntry a = Answer(c.line);
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(a.line[i], c.lines[i]) << "line " << i;
        EXPECT_STREQ(a.image, c.image);
    }
}

// The 300- and 260-character segments both come out at 249 characters, and the 80-character image
// name at 49; the overflow of the first segment does not spill into the second, which still starts
// after the |.
TEST(QuestionLine, OverlongTextsAreCutAtTheirFields) {
    const std::string longText(300, 'x');
    QuestionRecord r = Question(longText + "|" + std::string(260, 'y') + "§" + std::string(80, 'n'));
    EXPECT_EQ(strlen(r.questionLine[0]), 249u);
    EXPECT_EQ(strlen(r.questionLine[1]), 249u);
    EXPECT_EQ(strlen(r.questionImage), 49u);
    AnswerEntry a = Answer(std::string(70, 'a') + "|b§" + std::string(70, 'p'));
    EXPECT_EQ(strlen(a.line[0]), 49u);
    EXPECT_STREQ(a.line[1], "b");
    EXPECT_EQ(strlen(a.image), 49u);
}

// The global questionBank is cleared before each test, so records left by an earlier test cannot
// satisfy the checks for empty fields.
class QuestionText : public ::testing::Test {
protected:
    void SetUp() override { memset(questionBank, 0, sizeof questionBank); }
    void Parse(const std::string& text, int count) { ParseQuestionText(text.data(), text.size(), count); }

    // The seven lines of one question: its text, four answers named after it, the correct answer
    // "2", and the separator "--".
    static std::string OneQuestion(const std::string& name) {
        return name + "\n" + name + " a1\n" + name + " a2\n" + name + " a3\n" + name + " a4\n2\n--\n";
    }
};

TEST_F(QuestionText, SevenLinesPerQuestionAfterThreeHeaderLines) {
    Parse("h1\nh2\nh3\n" + OneQuestion("Q1") + OneQuestion("Q2"), 2);
    EXPECT_STREQ(questionBank[0].questionLine[0], "Q1");
    EXPECT_STREQ(questionBank[0].answer[3].line[0], "Q1 a4");
    EXPECT_STREQ(questionBank[0].correctAnswer, "2");
    EXPECT_STREQ(questionBank[1].questionLine[0], "Q2");
    EXPECT_STREQ(questionBank[1].answer[0].line[0], "Q2 a1");
}

// With a count of 1, the second record stays empty. With a count of 0, nothing is read at all,
// even past a 5000-character header line.
TEST_F(QuestionText, ReadsNoMoreThanTheQuestionsInPlay) {
    Parse("h1\nh2\nh3\n" + OneQuestion("Q1") + OneQuestion("Q2"), 1);
    EXPECT_STREQ(questionBank[1].questionLine[0], "");
    memset(questionBank, 0, sizeof questionBank);
    Parse("header\n" + std::string(5000, 'h') + "\nh3\n" + OneQuestion("Q1"), 0);
    EXPECT_STREQ(questionBank[0].questionLine[0], "");
}

// The last line is still read without a trailing newline, and records the file does not reach keep
// their cleared fields.
TEST_F(QuestionText, ShortFilesLeaveTheRestEmpty) {
    // No separating line after the last question, no newline at the very end.
    Parse("h1\nh2\nh3\nQ1\na\nb\nc\nd\n4", 2);
    EXPECT_STREQ(questionBank[0].correctAnswer, "4");
    EXPECT_STREQ(questionBank[1].questionLine[0], "");
    EXPECT_STREQ(questionBank[1].correctAnswer, "");
}

// Trace after the header: Q1, a, b, c, 2, --, Q2. By position, "2" becomes the fourth answer and
// "--" the correct answer, of which only "-" is kept. Q2 then falls on the separator's position,
// so record 1 stays empty.
TEST_F(QuestionText, AMissingLineShiftsEveryLaterRole) {
    Parse("h1\nh2\nh3\nQ1\na\nb\nc\n2\n--\nQ2\n", 2);  // answer 4 is missing
    EXPECT_STREQ(questionBank[0].answer[3].line[0], "2");
    EXPECT_STREQ(questionBank[0].correctAnswer, "-");
    EXPECT_STREQ(questionBank[1].questionLine[0], "");
    EXPECT_STREQ(questionBank[0].questionLine[0], "Q1");
}

// The overlong line is cut to 249 characters and its rest is skipped, not carried into the next
// role, so "a" is still read as the first answer.
TEST_F(QuestionText, AnOverlongLineIsCutAndItsRestSkipped) {
    Parse("h1\nh2\nh3\n" + std::string(400, 'q') + "\na\nb\nc\nd\n3\n--\n", 1);
    EXPECT_EQ(strlen(questionBank[0].questionLine[0]), 249u);
    EXPECT_STREQ(questionBank[0].answer[0].line[0], "a");
    EXPECT_STREQ(questionBank[0].correctAnswer, "3");
}

// The last two calls have no expectations of their own: they pass as long as the parser returns.
TEST_F(QuestionText, EmptyCorrectLineAndCountsOutsideTheBank) {
    Parse("h1\nh2\nh3\nQ\na\nb\nc\nd\n\n--\n", 1);
    EXPECT_STREQ(questionBank[0].correctAnswer, "");
    Parse("h1\nh2\nh3\nQ\n", -1);  // nothing read, nothing written
    Parse(std::string("h1\nh2\nh3\n") + std::string(12 * 7, '\n'), 12);  // never past the tenth record
}

// Each byte is XORed with settings::questionFileMask before writing, so the loader's unscrambling
// with the same mask restores the text. questionCount = 1 limits reading to one record, and once
// the file is removed the loader reports false.
TEST(LoadQuestionFile, UnscramblesWithTheMaskAndReportsAMissingFile) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zorbi_loader_test.txt";
    std::string text = "h1\nh2\nh3\nQuelle année ?§carte.png\n1789\n1815\n1914\n1515\n1\n--\n";
    for (char& byte : text) byte = (char)(byte ^ settings::questionFileMask);
    std::ofstream(file, std::ios::binary) << text;
    memset(questionBank, 0, sizeof questionBank);
    gameConfig.questionCount = 1;
    ASSERT_TRUE(LoadQuestionFile(file.c_str()));
    EXPECT_STREQ(questionBank[0].questionLine[0], "Quelle année ?");
    EXPECT_STREQ(questionBank[0].questionImage, "carte.png");
    EXPECT_STREQ(questionBank[0].answer[2].line[0], "1914");
    EXPECT_STREQ(questionBank[0].correctAnswer, "1");
    std::filesystem::remove(file);
    EXPECT_FALSE(LoadQuestionFile(file.c_str()));
}

}  // namespace
