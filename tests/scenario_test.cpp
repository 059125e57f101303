// Whole runs of the program on the headless backend, played by the scenario runner in a copy of
// the demo data: what the pupil does, what the progress file then holds, how the program ends.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string kNames = "type dupont\nkey ENTER\ntype jean\nkey ENTER\n";

// Virtual centres of the four answer boxes.
constexpr int kAnswerX[4] = {254, 765, 254, 765};
constexpr int kAnswerY[4] = {472, 472, 612, 612};

class Scenario : public ::testing::Test {
public:
    fs::path folder;

    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("zorbi_scenario_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(ZORBI_DEMO_RUN, folder, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(folder / "InfosZorbi" / "joueurs"))
            if (entry.path().extension() == ".txt") fs::remove(entry.path());
        // A remembered route that is none: these runs send no usage-counter request.
        std::ofstream(folder / "InfosZorbi" / "infos" / "connexion.txt") << "0";
        // Ten plain questions, whatever the demo asks: these runs are about the quiz's course.
        const std::string pack = "'" ZORBI_QUESTIONS_BINARY "' pack '" ZORBI_TEST_DATA "/questions_plain.txt' '" +
                                 (folder / "InfosZorbi" / "questions" / "questions_demo_zorbi.txt").string() + "'";
        ASSERT_EQ(std::system(pack.c_str()), 0);
    }
    void TearDown() override { fs::remove_all(folder); }

    void WriteConfig(const std::string& count, const std::string& seconds) {
        std::ofstream(folder / "InfosZorbi" / "infos" / "infos_jeu", std::ios::binary)
            << "ZORBI\nTEST\nDEMO_\n0\n" << count << "\n0\n0\n" << seconds << "\n";
    }

    RunResult Run(const std::string& script) {
        std::ofstream(folder / "script.txt") << script;
        const std::string command = "cd '" + folder.string() + "' && '" ZORBI_SCENARIO_BINARY
                                    "' script.txt > out.txt 2> err.txt";
        RunResult result;
        int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadAll(folder / "out.txt");
        result.err = ReadAll(folder / "err.txt");
        return result;
    }

    std::vector<fs::path> ProgressFiles() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder / "InfosZorbi" / "joueurs"))
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
        return files;
    }

    std::string Progress(const std::string& name = "DEMO_DUPONT_Jean.txt") {
        return ReadAll(folder / "InfosZorbi" / "joueurs" / name);
    }

    // The expected answer (1 to 4) of each question, as the seeded run will ask them.
    std::vector<int> ExpectedAnswers(int seed) {
        RunResult bank = Run("seed " + std::to_string(seed) + "\n" + kNames);
        std::vector<int> expected;
        std::regex correct(R"(correct=(\d))");
        std::istringstream lines(bank.out);
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (line.rfind("bank ", 0) == 0 && std::regex_search(line, match, correct))
                expected.push_back(std::stoi(match[1]));
        }
        return expected;
    }

    static std::string ClickAnswer(int k) {
        return "vclick " + std::to_string(kAnswerX[k - 1]) + " " + std::to_string(kAnswerY[k - 1]) + "\n";
    }
};

TEST_F(Scenario, ReportsTheBankAndEndsWithEscape) {
    RunResult run = Run("seed 3\n" + kNames + "wait 1\nkey ESC\n");
    EXPECT_EQ(run.status, 0) << run.err;
    int bankLines = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) bankLines += line.rfind("bank ", 0) == 0;
    EXPECT_EQ(bankLines, 10);
    EXPECT_NE(run.out.find("\nexit 0\n"), std::string::npos) << run.out;
    EXPECT_EQ(Progress(), "DUPONT\nJean\n\n0\n0\n9999\n");  // left before any answer
}

TEST_F(Scenario, AnswersAreScoredAndSaved) {
    const std::vector<int> expected = ExpectedAnswers(11);
    ASSERT_EQ(expected.size(), 10u);
    const int wrong = expected[1] % 4 + 1;
    RunResult run = Run("seed 11\n" + kNames + "wait 3\n" + ClickAnswer(expected[0]) + "wait 4\n" +
                        ClickAnswer(wrong) + "wait 3\nkey ESC\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
    std::string progress = Progress();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(progress, match, std::regex("DUPONT\nJean\n\n01\n01\n(\\d{4})\n"))) << progress;
    const int total = std::stoi(match[1]);
    EXPECT_GE(total, 5);  // about 3 seconds on the first question and 2 on the second
    EXPECT_LE(total, 7);
}

TEST_F(Scenario, ATimeOutCountsWrongWithTheWholeTime) {
    WriteConfig("1", "2");
    // Then the correction of the one question, the score and the credits, which a key closes.
    RunResult run = Run(kNames + "wait 6\nvclick 500 500\nwait 3\nkey SPACE\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(Progress(), "DUPONT\nJean\n\n00\n01\n0002\n");
}

TEST_F(Scenario, ClicksOutsideTheAnswersChangeNothing) {
    RunResult run = Run(kNames + "wait 1\nvclick 500 400\nvclick 1005 745\nvclick 860 300\nrclick 5 5\nwait 1\nkey ESC\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(Progress(), "DUPONT\nJean\n\n0\n0\n9999\n");
}

TEST_F(Scenario, EscapeDuringTheChosenAnswersSecondIsDiscarded) {
    const std::vector<int> expected = ExpectedAnswers(5);
    RunResult run = Run("seed 5\n" + kNames + "wait 1\n" + ClickAnswer(expected[0]) + "key ESC\nwait 3\nkey ESC\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out;
    EXPECT_TRUE(std::regex_match(Progress(), std::regex("DUPONT\nJean\n\n01\n00\n\\d{4}\n"))) << Progress();
}

TEST_F(Scenario, ClosingTheWindowDuringTheNamesEndsCleanly) {
    RunResult run = Run("type dup\nkey ALT+F4\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out;
    EXPECT_TRUE(ProgressFiles().empty());
}

TEST_F(Scenario, NamesAreTakenAsTypedWithinTheirField) {
    // An accented letter is kept (and named in UTF-8 in the file name); a letter beyond Latin-1
    // is not taken; a name is at most 28 characters; Backspace erases; an empty entry is asked again.
    // Scripts are UTF-8, while this file's literals are Latin-1: the script's letters are escaped.
    RunResult run = Run("key ENTER\ntype martin-lef\xC3\xA8vre-de-la-fontaine-saint-ex\nkey ENTER\n"
                        "type h\xC3\xA9l\xC3\xA8n\xC5\x93x\nkey BACKSPACE\nkey ENTER\nwait 1\nkey ESC\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out;
    const std::string last = "MARTIN-LEF\xE8VRE-DE-LA-FONTAIN";  // 28 characters
    ASSERT_EQ(last.size(), 28u);
    const std::string fileName = "DEMO_MARTIN-LEF\xC3\xA8VRE-DE-LA-FONTAIN_H\xC3\xA9l\xC3\xA8n.txt";
    EXPECT_EQ(Progress(fileName), last + "\nH\xE9l\xE8n\n\n0\n0\n9999\n");
}

TEST_F(Scenario, FailureEndsSayWhyAndWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(Scenario&)> prepare;
        const char* reason;
    } cases[] = {
        {"no configuration", [](Scenario& s) { fs::remove(s.folder / "InfosZorbi" / "infos" / "infos_jeu"); },
         "configuration introuvable"},
        {"eleven questions", [](Scenario& s) { s.WriteConfig("11", "30"); }, "configuration invalide"},
        {"no time", [](Scenario& s) { s.WriteConfig("10", "0"); }, "configuration invalide"},
        {"seven lines",
         [](Scenario& s) {
             std::ofstream(s.folder / "InfosZorbi" / "infos" / "infos_jeu") << "a\nb\nc\nd\n5\nf\ng\n";
         },
         "configuration invalide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.prepare(*this);
        RunResult run = Run(kNames);
        EXPECT_EQ(run.status, 0);  // the runner itself went well
        EXPECT_NE(run.out.find("exit 1"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(ProgressFiles().empty());
    }
}

TEST_F(Scenario, AMissingQuestionFileEndsAfterTheNames) {
    fs::remove(folder / "InfosZorbi" / "questions" / "questions_demo_zorbi.txt");
    RunResult run = Run(kNames);
    EXPECT_NE(run.out.find("exit 1"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("fichier de questions introuvable"), std::string::npos) << run.err;
}

TEST_F(Scenario, TheRunnerRefusesMalformedScripts) {
    const char* scripts[] = {"jump 3\n", "click 10\n", "key F13\n", "wait soon\n", "type a\nsize 800 600\n",
                             "size 10 10\n", "seed x\n", "snapshot\n"};
    for (const char* script : scripts) {
        RunResult run = Run(script);
        EXPECT_EQ(run.status, 2) << script;
        EXPECT_NE(run.err.find("line "), std::string::npos) << script << run.err;
        EXPECT_EQ(run.out, "") << script;
    }
    RunResult stopped = Run(kNames);
    EXPECT_EQ(stopped.status, 0);
    EXPECT_NE(stopped.out.find("\nstopped\n"), std::string::npos) << stopped.out;
}

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    explicit Png(const std::string& path) {
        int channels = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (pixels) rgb.assign(pixels, pixels + (size_t)width * height * 3);
        stbi_image_free(pixels);
    }
    // Pixels of exactly this colour in the rectangle.
    int Count(int x1, int y1, int x2, int y2, unsigned colour) const {
        int count = 0;
        for (int y = y1; y <= y2 && y < height; ++y)
            for (int x = x1; x <= x2 && x < width; ++x) {
                const unsigned char* p = &rgb[3 * ((size_t)y * width + x)];
                count += ((unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2]) == colour;
            }
        return count;
    }
    long Sum(int x1, int y1, int x2, int y2) const {
        long sum = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) sum += rgb[3 * ((size_t)y * width + x)];
        return sum;
    }
};

// A right answer, a wrong one and a time out, at two screen sizes: counted in the progress file,
// the chosen answer shown in light blue, the counters redrawn.
TEST_F(Scenario, RightWrongAndTimedOutQuestionsAtTwoSizes) {
    for (auto [width, height] : {std::array<int, 2>{1024, 768}, std::array<int, 2>{1280, 1024}}) {
        SetUp();
        WriteConfig("4", "30");
        const float scaleX = width * 0.0009765625f, scaleY = height / 768.0f;
        auto X = [&](int x) { return (int)((long double)x * scaleX); };
        auto Y = [&](int y) { return (int)((long double)y * scaleY); };
        const std::vector<int> expected = ExpectedAnswers(8);
        ASSERT_EQ(expected.size(), 4u);
        const int wrong = expected[1] % 4 + 1;
        const std::string dir = folder.string();
        RunResult run = Run("size " + std::to_string(width) + " " + std::to_string(height) + "\nseed 8\n" + kNames +
                            "wait 2\nsnapshot " + dir + "/before.png\n" + ClickAnswer(expected[0]) +
                            "wait 0.5\nsnapshot " + dir + "/chosen.png\nwait 3\n" + ClickAnswer(wrong) +
                            "wait 3\nsnapshot " + dir + "/after.png\nwait 40\nkey ESC\n");
        EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
        std::smatch match;
        const std::string progress = Progress();
        ASSERT_TRUE(std::regex_match(progress, match, std::regex("DUPONT\nJean\n\n01\n02\n(\\d{4})\n"))) << progress;
        const int total = std::stoi(match[1]);
        EXPECT_GE(total, 30 + 2);  // the time out adds its whole 30 seconds
        EXPECT_LE(total, 30 + 6);

        const Png before(dir + "/before.png"), chosen(dir + "/chosen.png"), after(dir + "/after.png");
        ASSERT_EQ(chosen.width, width);
        const int k = expected[0] - 1;
        const int boxX = k % 2 ? 595 : 84, boxY = k < 2 ? 425 : 575;
        EXPECT_GT(chosen.Count(X(boxX), Y(boxY), X(boxX + 340), Y(boxY + 95), 0x5555FFu), 30);
        EXPECT_EQ(before.Count(X(boxX), Y(boxY), X(boxX + 340), Y(boxY + 95), 0x5555FFu), 0);
        // The right-answer counter went from 0 to 1 and the wrong one from 0 to 1.
        EXPECT_NE(before.Sum(X(125), Y(100), X(215), Y(175)), after.Sum(X(125), Y(100), X(215), Y(175)));
        EXPECT_NE(before.Sum(X(810), Y(100), X(900), Y(175)), after.Sum(X(810), Y(100), X(900), Y(175)));
    }
}

TEST_F(Scenario, TheWholeQuizStopsAfter900Seconds) {
    WriteConfig("10", "1000");
    const std::string banner = folder.string() + "/banner.png";
    RunResult run = Run(kNames + "wait 900.5\nsnapshot " + banner + "\nwait 3\n");
    EXPECT_NE(run.out.find("stopped"), std::string::npos) << run.out;  // on the first correction screen
    EXPECT_EQ(Progress(), "DUPONT\nJean\n\n0\n0\n9999\n");
    // "FIN DU ZORBI !" in blue over the banner.
    const Png png(banner);
    EXPECT_GT(png.Count(100, 230, 880, 360, 0x0000AAu), 100);
}

// The name entry and the main frame at two screen sizes, kept for a look in build/tests/snapshots.
TEST_F(Scenario, SnapshotsOfTheNameEntryAndTheMainFrame) {
    fs::create_directories(ZORBI_SNAPSHOT_DIR);
    for (auto [width, height] : {std::array<int, 2>{1024, 768}, std::array<int, 2>{1280, 1024}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string names = std::string(ZORBI_SNAPSHOT_DIR) + "/names-" + size + ".png";
        const std::string frame = std::string(ZORBI_SNAPSHOT_DIR) + "/question-" + size + ".png";
        RunResult run = Run("size " + std::to_string(width) + " " + std::to_string(height) +
                            "\nseed 2\ntype dupont\nkey ENTER\ntype j\xC3\xA9\nsnapshot " + names +
                            "\nkey ENTER\nwait 2\nsnapshot " + frame + "\nkey ESC\n");
        EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
        for (const std::string& png : {names, frame}) {
            int w = 0, h = 0, channels = 0;
            ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &channels)) << png;
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, height);
        }
        // The name line is yellow text on the top band, centred: yellow pixels around the middle.
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(frame.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(pixels, nullptr);
        int yellowLeft = 0, yellowRight = 0;
        for (int y = 5; y < 40; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = pixels + 3 * (y * w + x);
                if (p[0] > 200 && p[1] > 200 && p[2] < 140) (x < w / 2 ? yellowLeft : yellowRight) += 1;
            }
        stbi_image_free(pixels);
        EXPECT_GT(yellowLeft, 50);
        EXPECT_GT(yellowRight, 50);
    }
}

}  // namespace
