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
#include <stb_image_write.h>

#include "tests/scenario_support.h"

namespace fs = std::filesystem;

namespace {

using scenario::ClickAnswer;
using scenario::kNames;
using scenario::ReadAll;
using scenario::RunResult;
using scenario::Shot;

class Scenario : public ::testing::Test {
public:
    fs::path folder;

    void SetUp() override {
        folder = scenario::PrepareRunFolder("zorbi_scenario");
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

    RunResult Run(const std::string& script) { return scenario::Run(folder, script); }

    std::vector<fs::path> ProgressFiles() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder / "InfosZorbi" / "joueurs"))
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
        return files;
    }

    std::string Progress(const std::string& name = "DEMO_DUPONT_Jean.txt") {
        return ReadAll(folder / "InfosZorbi" / "joueurs" / name);
    }

    // The questions as the seeded run will ask them: the expected answer (1 to 4), the picture.
    struct Asked {
        int correct;
        std::string image;
    };
    std::vector<Asked> Bank(int seed) {
        RunResult bank = Run("seed " + std::to_string(seed) + "\n" + kNames);
        std::vector<Asked> asked;
        std::regex line(R"(^bank \d+: .* img=(\S*) snd=.* correct=(\d)$)");
        std::istringstream lines(bank.out);
        for (std::string text; std::getline(lines, text);) {
            std::smatch match;
            if (std::regex_match(text, match, line)) asked.push_back({std::stoi(match[2]), match[1]});
        }
        return asked;
    }

    std::vector<int> ExpectedAnswers(int seed) {
        std::vector<int> expected;
        for (const Asked& question : Bank(seed)) expected.push_back(question.correct);
        return expected;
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

        const Shot before(dir + "/before.png"), chosen(dir + "/chosen.png"), after(dir + "/after.png");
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
    const Shot png(banner);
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

namespace {

// A whole quiz with pictures: seven right answers, two wrong, one time out, a picture zoomed for
// 20 seconds, then the ten correction screens, the score and the credits.
class WholeQuiz : public Scenario {
public:
    static void WritePicture(const fs::path& path, int width, int height, unsigned colour) {
        std::vector<unsigned char> rgb((size_t)width * height * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = (unsigned char)(colour >> 16);
            rgb[i + 1] = (unsigned char)(colour >> 8);
            rgb[i + 2] = (unsigned char)colour;
        }
        ASSERT_TRUE(stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3));
    }

    void PrepareQuestions() {
        std::ifstream plain(ZORBI_TEST_DATA "/questions_plain.txt", std::ios::binary);
        std::stringstream text;
        text << plain.rdbuf();
        std::string source = text.str();
        // Two questions get a picture (§ is C2 A7 in the UTF-8 source): one to zoom, and one
        // whose name starts with "_" while only the name without it exists.
        auto addPicture = [&](const std::string& question, const std::string& name) {
            size_t at = source.find(question);
            ASSERT_NE(at, std::string::npos);
            source.insert(at + question.size(), "\xC2\xA7" + name);
        };
        addPicture("Quel fleuve traverse Paris ?", "carte.png");
        addPicture("Combien de c\xC3\xB4t\xC3\xA9s a un hexagone ?", "_logo.png");
        std::ofstream(folder / "source.txt", std::ios::binary) << source;
        const std::string pack = "'" ZORBI_QUESTIONS_BINARY "' pack '" + (folder / "source.txt").string() + "' '" +
                                 (folder / "InfosZorbi" / "questions" / "questions_demo_zorbi.txt").string() + "'";
        ASSERT_EQ(std::system(pack.c_str()), 0);
        WritePicture(folder / "InfosZorbi" / "questions" / "images" / "carte.png", 400, 300, 0x2050C0);
        WritePicture(folder / "InfosZorbi" / "questions" / "images" / "logo.png", 64, 64, 0x10E020);
    }

};

TEST_F(WholeQuiz, FromTheFirstQuestionToTheCredits) {
    for (auto [width, height] : {std::array<int, 2>{1024, 768}, std::array<int, 2>{1280, 1024}}) {
        SetUp();
        PrepareQuestions();
        const std::vector<Asked> asked = Bank(21);
        ASSERT_EQ(asked.size(), 10u);
        const std::string dir = folder.string() + "/";
        std::string script = "size " + std::to_string(width) + " " + std::to_string(height) + "\nseed 21\n" + kNames;
        int wrongQuestion = -1, logoQuestion = -1;
        for (int i = 0; i < 10; ++i) {
            const Asked& q = asked[i];
            if (q.image == "_logo.png") logoQuestion = i;
            // After the one-second highlight and the feedback sound: a click during the sound
            // would only stop it.
            script += "wait 2.5\n";
            if (q.image == "carte.png") {
                // Zoomed for 20 seconds, closed with a click that falls on answer box 1 (it must not
                // answer); a second click on the media area shows nothing.
                script += "vclick 860 295\nwait 1\nsnapshot " + dir + "zoom.png\nwait 19\nvclick 254 472\nwait 1\n"
                          "vclick 860 295\nwait 1\n";
            }
            if (i == 9) {
                script += "wait 31\n";  // the last question times out
            } else if (i >= 7) {
                script += ClickAnswer(q.correct % 4 + 1);
                wrongQuestion = i;
            } else {
                script += ClickAnswer(q.correct);
            }
        }
        script += "wait 3\n";
        for (int i = 0; i < 10; ++i)
            script += "snapshot " + dir + "correction" + std::to_string(i) + ".png\nvclick 500 500\nwait 0.5\n";
        script += "wait 0.5\nsnapshot " + dir + "score.png\nwait 3\nsnapshot " + dir + "credits.png\n"
                  "vclick 500 500\nwait 1\nkey SPACE\n";
        RunResult run = Run(script);
        EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;

        std::smatch match;
        const std::string progress = Progress();
        ASSERT_TRUE(std::regex_match(progress, match, std::regex("DUPONT\nJean\n\n07\n03\n(\\d{4})\n"))) << progress;
        EXPECT_LT(std::stoi(match[1]), 30 + 9 * 4);  // the 20 seconds of zoom are not counted

        const float scaleX = width * 0.0009765625f, scaleY = height / 768.0f;
        auto X = [&](int x) { return (int)((long double)x * scaleX); };
        auto Y = [&](int y) { return (int)((long double)y * scaleY); };
        // The 400 x 300 picture fills the width, centred: at 1280 x 1024 it is 1280 x 960 with a
        // white band above and below.
        const Shot zoom(dir + "zoom.png");
        const int zoomTop = (height - 1 - (int)(300 * (1024 * scaleX) / 400)) / 2;
        EXPECT_EQ(zoom.Count(0, zoomTop + 5, width - 1, zoomTop + 5, 0x2050C0u), width);
        EXPECT_EQ(zoom.Count(width / 2, 0, width / 2, zoomTop - 1, 0x2050C0u), 0);

        // The wrong answer in light red, the expected one in light green.
        const Shot wrong(dir + "correction" + std::to_string(wrongQuestion) + ".png");
        EXPECT_GT(wrong.Count(X(84), Y(425), X(935), Y(670), 0xFF5555u), 30);
        EXPECT_GT(wrong.Count(X(84), Y(425), X(935), Y(670), 0x55FF55u), 30);
        // The picture named "_logo.png" is shown from logo.png in the media frame.
        const Shot logo(dir + "correction" + std::to_string(logoQuestion) + ".png");
        EXPECT_GT(logo.Count(X(800), Y(235), X(920), Y(355), 0x10E020u), 100);

        // Kept for a look in build/tests/snapshots.
        fs::create_directories(ZORBI_SNAPSHOT_DIR);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        for (const auto& [from, to] : {std::pair{"correction" + std::to_string(wrongQuestion), std::string("correction-wrong")},
                                       std::pair{std::string("zoom"), std::string("zoom")},
                                       std::pair{std::string("score"), std::string("score")},
                                       std::pair{std::string("credits"), std::string("credits")}})
            fs::copy_file(dir + from + ".png", std::string(ZORBI_SNAPSHOT_DIR) + "/" + to + "-" + size + ".png",
                          fs::copy_options::overwrite_existing);

        const Shot score(dir + "score.png"), credits(dir + "credits.png");
        EXPECT_GT(score.Count(0, 0, width - 1, height / 2, 0xFF5555u), 100);       // the light red box
        EXPECT_GT(credits.Count(X(145), Y(175), width - X(145), height - Y(175), 0x0000AAu), 500);  // the frame
    }
}

}  // namespace

namespace {

// An animated picture named with its extension in capitals plays until a click, and a second
// click on the media area shows it no more.
TEST_F(Scenario, AnAnimatedPictureZoomsOnceAndRunsUntilAClick) {
    WriteConfig("1", "30");
    std::ofstream(folder / "source.txt", std::ios::binary)
        << "h1\nh2\nh3\nQuelle phase de la Lune ?\xC2\xA7Photo.GIF\nPleine lune\nPremier quartier\nNouvelle lune\n"
           "Dernier quartier\n1\n--\n";
    const std::string pack = "'" ZORBI_QUESTIONS_BINARY "' pack '" + (folder / "source.txt").string() + "' '" +
                             (folder / "InfosZorbi" / "questions" / "questions_demo_zorbi.txt").string() + "'";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    fs::copy_file(fs::path(ZORBI_SOURCE_DIR) / "demo" / "InfosZorbi" / "questions" / "images" / "phases_lune.gif",
                  folder / "InfosZorbi" / "questions" / "images" / "Photo.GIF");
    const std::string dir = folder.string() + "/";
    // The click that ends the animation falls on an answer box: it only closes the picture.
    RunResult run = Run(kNames + "wait 1\nvclick 860 295\nwait 0.5\nsnapshot " + dir + "a.png\nwait 1.5\nsnapshot " +
                        dir + "b.png\nvclick 765 612\nwait 1\nvclick 860 295\nwait 1\nsnapshot " + dir +
                        "c.png\nkey ESC\n");
    EXPECT_EQ(Progress(), "DUPONT\nJean\n\n0\n0\n9999\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
    const Shot a(dir + "a.png"), b(dir + "b.png"), c(dir + "c.png");
    EXPECT_NE(a.Sum(0, 0, 1023, 700), b.Sum(0, 0, 1023, 700));  // another frame after 1.5 seconds
    EXPECT_GT(a.Count(0, 700, 1023, 767, 0xFFFFFFu), 1000);    // the notice box
    // Back on the question: the pupil's name in yellow at the top, no zoom over it.
    int yellow = 0;
    for (int x = 0; x < 1024; ++x)
        for (int y = 5; y < 40; ++y) {
            const unsigned char* p = &c.rgb[3 * ((size_t)y * 1024 + x)];
            yellow += p[0] > 200 && p[1] > 200 && p[2] < 140;
        }
    EXPECT_GT(yellow, 50);
}

}  // namespace
