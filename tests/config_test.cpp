// The game configuration: eight lines read with fixed widths, and the values the quiz refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/config.h"

namespace {

struct Parsed {
    bool valid;
    GameConfig config;
};

Parsed Parse(const std::string& text) {
    FILE* stream = fmemopen((void*)text.data(), text.size(), "r");
    Parsed parsed{false, GameConfig{}};
    parsed.valid = ParseGameConfig(stream, parsed.config);
    fclose(stream);
    return parsed;
}

TEST(GameConfig, ReadsPrefixCountAndTime) {
    Parsed p = Parse("titre\nsous-titre\nABC\n0\n5\n0\n0\n30\n");
    EXPECT_TRUE(p.valid);
    EXPECT_STREQ(p.config.playerFilePrefix, "ABC");
    EXPECT_STREQ(p.config.questionCountText, "5");
    EXPECT_EQ(p.config.timePerQuestion, 30);
}

TEST(GameConfig, LastLineMayLackItsNewline) {
    Parsed p = Parse("t\nt\n3A\n0\n10\n0\n0\n45");
    EXPECT_TRUE(p.valid);
    EXPECT_STREQ(p.config.questionCountText, "10");
    EXPECT_EQ(p.config.timePerQuestion, 45);
}

TEST(GameConfig, ALineLongerThanItsWidthShiftsTheLaterLines) {
    // Line 4 is read 4 characters at a time: the rest of "ABCDEFG" becomes the question count,
    // and every later line moves down one.
    Parsed p = Parse("t\nt\nP\nABCDEFG\n5\n0\n0\n30\n");
    EXPECT_STREQ(p.config.playerFilePrefix, "P");
    EXPECT_STREQ(p.config.questionCountText, "EFG");
    EXPECT_FALSE(p.valid);
}

TEST(GameConfig, RefusesValuesThatWouldBreakTheQuiz) {
    const char* refused[] = {
        "t\nt\nP\n0\n0\n0\n0\n30\n",   // no question
        "t\nt\nP\n0\n11\n0\n0\n30\n",  // more than the bank holds
        "t\nt\nP\n0\n-1\n0\n0\n30\n",
        "t\nt\nP\n0\n5\n0\n0\n0\n",    // no time to answer
        "t\nt\nP\n0\n5\n0\n0\n",       // seven lines
        "",
    };
    for (const char* text : refused) EXPECT_FALSE(Parse(text).valid) << text;
}

}  // namespace
