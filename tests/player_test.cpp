// The pupil's names: the case rules of the entry, the file name they give, and the progress file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/config.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "player/name_entry.h"
#include "player/progress.h"

namespace {

// Each typed name goes through both case functions on its own copy. The rows expect the last name
// fully raised, and the first name raised on its first character and lowered elsewhere, so
// "jEAN-pierre" gives "Jean-pierre"; digits, hyphens and non-ASCII bytes stay as typed.
TEST(NameCase, LastNameInCapitalsFirstNameCapitalised) {
    struct Case {
        const char* typed;
        const char* last;
        const char* first;
    } cases[] = {
        {"dupont", "DUPONT", "Dupont"},
        {"jEAN-pierre", "JEAN-PIERRE", "Jean-pierre"},
        {"MARIE", "MARIE", "Marie"},
        {"2PAC", "2PAC", "2pac"},
        {"-anne", "-ANNE", "-anne"},
        {"007", "007", "007"},
        {"élodie", "éLODIE", "élodie"},  // only a to z change case
    };
    for (const Case& c : cases) {
        // Thirty bytes hold the longest row, "jEAN-pierre", which is 11 characters plus its
        // terminator.
        char last[30], first[30];
        CopyText(last, c.typed);
        CopyText(first, c.typed);
        UppercaseLastName(last);
        CapitaliseFirstName(first);
        // Streaming the typed name tags a failure with its row.
        EXPECT_STREQ(last, c.last) << c.typed;
        EXPECT_STREQ(first, c.first) << c.typed;
    }
}

// Each unsafe character becomes one underscore, so the length is kept: "../../etc/passwd", 16
// characters, becomes "______etc_passwd", also 16, and ".." becomes "__". An apostrophe and
// non-ASCII bytes pass unchanged.
TEST(ProgressFileName, NothingTypedCanLeaveThePlayersFolder) {
    struct Case {
        const char* typed;
        const char* safe;
    } cases[] = {
        {"DUPONT", "DUPONT"},
        {"../../etc/passwd", "______etc_passwd"},
        {"A/B\\C", "A_B_C"},
        {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"..", "__"},
        {"X\nY", "X_Y"},
        {"Hélène", "H\xC3\xA9l\xC3\xA8ne"},  // named in UTF-8
        {"O'NEIL", "O'NEIL"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeFileNamePart(c.typed), c.safe) << c.typed;
}

// Each test gets its own folder under the temporary directory, named by process id, and fresh
// global config, player and session values. With prefix "3A", last name "ABC" and first name
// "Def", the progress file is "joueurs/3AABC_Def.txt".
class ProgressFile : public ::testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("zorbi_progress_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "joueurs");
        CopyText(baseFolder, (folder.string() + "//").c_str());
        gameConfig = GameConfig{};
        player = PlayerIdentity{};
        session = SessionCounters{};
        CopyText(gameConfig.playerFilePrefix, "3A");
        CopyText(player.lastName, "ABC");
        CopyText(player.firstName, "Def");
    }
    // Removing the whole folder also clears files that a failed test leaves behind.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Contents() {
        std::ifstream file(folder / "joueurs" / "3AABC_Def.txt", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    int FilesInFolder() {
        return (int)std::distance(std::filesystem::directory_iterator(folder / "joueurs"),
                                  std::filesystem::directory_iterator());
    }
};

TEST_F(ProgressFile, FirstWriteHoldsPlaceholders) {
    WriteFirstProgress();
    EXPECT_EQ(Contents(), "ABC\nDef\n\n0\n0\n9999\n");
    EXPECT_STREQ(player.lastName, "ABC");  // the names are left as they were
}

// The counters are written zero-padded: correct 1 as "01", wrong 0 as "00" and time 7 as "0007".
// The second save rewrites the file with time 37 as "0037", and totalTimeText keeps that text with
// its newline.
TEST_F(ProgressFile, EachSaveReplacesTheFileWithTheCounters) {
    WriteFirstProgress();
    player.firstSavePending = 1;
    session.correctCount = 1;
    session.totalTime = 7;
    SavePlayerProgress();
    EXPECT_EQ(Contents(), "ABC\nDef\n\n01\n00\n0007\n");
    session.wrongCount = 1;
    session.totalTime = 37;
    SavePlayerProgress();
    EXPECT_EQ(Contents(), "ABC\nDef\n\n01\n01\n0037\n");
    EXPECT_STREQ(session.totalTimeText, "0037\n");
    EXPECT_EQ(FilesInFolder(), 1);  // no temporary file left beside it
}

TEST_F(ProgressFile, ALaterRunWithTheSameNamesStartsOver) {
    std::ofstream(folder / "joueurs" / "3AABC_Def.txt") << "ABC\nDef\n\n05\n05\n0200\n";
    WriteFirstProgress();
    EXPECT_EQ(Contents(), "ABC\nDef\n\n0\n0\n9999\n");
}

// Without "joueurs" the write fails; the test expects the call to return and the folder not to be
// created again.
TEST_F(ProgressFile, AFolderThatCannotBeWrittenIsReportedNotFatal) {
    std::filesystem::remove_all(folder / "joueurs");
    WriteFirstProgress();  // reported on standard error; the quiz goes on
    EXPECT_FALSE(std::filesystem::exists(folder / "joueurs"));
}

}  // namespace
