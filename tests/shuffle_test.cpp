// The order of questions and answers: answers move whole and the expected answer follows them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>

#include "core/config.h"
#include "core/text_util.h"
#include "questions/bank.h"

namespace {

// Plays the given draws, then repeats the last pair's first value (equal pairs change nothing).
RandomDraw Draws(std::deque<int> values) {
    return [values](int) mutable {
        if (values.empty()) return 0;
        int value = values.front();
        if (values.size() > 1) values.pop_front();
        return value;
    };
}

void FillRecord(QuestionRecord& record, const std::string& name, const char* correct) {
    memset(&record, 0, sizeof record);
    CopyText(record.questionLine[0], name.c_str());
    for (int k = 0; k < 4; ++k) {
        CopyText(record.answer[k].line[0], (name + std::to_string(k + 1)).c_str());
        CopyText(record.answer[k].image, (name + std::to_string(k + 1) + ".png").c_str());
    }
    CopyText(record.correctAnswer, correct);
}

std::string AnswerOrder(const QuestionRecord& record) {
    std::string order;
    for (const AnswerEntry& answer : record.answer) order += answer.line[0][1];
    return order;
}

class Shuffle : public ::testing::Test {
protected:
    void SetUp() override {
        memset(questionBank, 0, sizeof questionBank);
        gameConfig.questionCount = 1;
    }
};

TEST_F(Shuffle, AnswerDrawsAndRenumbering) {
    struct Case {
        std::deque<int> draws;  // after these, equal pairs
        const char* order;      // old answer numbers now at 1..4
        const char* correct;
        const char* renumbered;
    } cases[] = {
        {{0, 3, 0}, "4231", "1", "4"},
        {{0, 3, 0}, "4231", "2", "2"},
        {{0, 1, 1, 2, 2, 3, 0}, "2341", "2", "1"},
        {{0, 1, 1, 2, 2, 3, 0}, "2341", "1", "4"},
        {{0, 1, 0, 1, 0}, "1234", "3", "3"},  // the same exchange twice
        {{0, 3, 0}, "4231", "", ""},           // not a number: the answers move, it stays
        {{0, 3, 0}, "4231", "7", "7"},
    };
    for (const Case& c : cases) {
        FillRecord(questionBank[0], "Q", c.correct);
        ShuffleAnswers(Draws(c.draws));
        EXPECT_EQ(AnswerOrder(questionBank[0]), c.order);
        EXPECT_STREQ(questionBank[0].correctAnswer, c.renumbered) << "correct " << c.correct;
        // Each answer's picture travels with it.
        for (const AnswerEntry& answer : questionBank[0].answer)
            EXPECT_EQ(std::string(answer.image), std::string(answer.line[0]) + ".png");
    }
}

TEST_F(Shuffle, TwoQuestionsAlwaysEndInFileOrder) {
    gameConfig.questionCount = 2;
    FillRecord(questionBank[0], "A", "1");
    FillRecord(questionBank[1], "B", "2");
    // Every exchange is of the two records, whatever the draws: redrawn until they differ.
    const int cycle[] = {0, 0, 1, 1, 1, 0, 1, 0};
    int at = 0;
    ShuffleQuestions([&](int) { return cycle[at++ % 8]; });
    EXPECT_STREQ(questionBank[0].questionLine[0], "A");
    EXPECT_STREQ(questionBank[1].correctAnswer, "2");
}

TEST_F(Shuffle, ThreeQuestionsOnlyComeInFileOrderOrARotation) {
    gameConfig.questionCount = 3;
    std::set<std::string> seen;
    for (unsigned seed = 0; seed < 200; ++seed) {
        FillRecord(questionBank[0], "A", "1");
        FillRecord(questionBank[1], "B", "2");
        FillRecord(questionBank[2], "C", "3");
        SeedRandom(seed);
        ShuffleQuestions();
        std::string order;
        for (int i = 0; i < 3; ++i) order += questionBank[i].questionLine[0];
        seen.insert(order);
        EXPECT_EQ(questionBank[0].answer[0].line[0][0], questionBank[0].questionLine[0][0]);  // whole records move
    }
    EXPECT_EQ(seen, (std::set<std::string>{"ABC", "BCA", "CAB"}));
}

TEST_F(Shuffle, OneQuestionReturnsAtOnce) {
    FillRecord(questionBank[0], "A", "1");
    int draws = 0;
    ShuffleQuestions([&](int) { return ++draws, 0; });
    EXPECT_EQ(draws, 0);
    gameConfig.questionCount = 0;
    ShuffleAnswers([&](int) { return ++draws, 0; });
    EXPECT_EQ(draws, 0);
}

TEST(SwapText, ExchangesTextsOnly) {
    char a[50] = "court", b[50] = "un texte plus long";
    b[40] = 'Z';  // a byte behind the terminator stays where it is
    SwapText(a, b);
    EXPECT_STREQ(a, "un texte plus long");
    EXPECT_STREQ(b, "court");
    EXPECT_EQ(b[40], 'Z');
}

}  // namespace
