// Sound and video extracts in whole runs: the scenario runner plays a one-question quiz whose
// question carries a sound or a video, in a copy of the demo data.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "tests/scenario_support.h"

namespace fs = std::filesystem;

namespace {

using scenario::kAnswerX;
using scenario::kAnswerY;
using scenario::kNames;
using scenario::ReadAll;
using scenario::RunResult;
using scenario::Shot;

// Design positions: the media frame, the video's close cross, a spot in no area, the answers.
const std::string kMedia = "vclick 860 295\n";
const std::string kCross = "vclick 969 55\n";
const std::string kNowhere = "vclick 512 400\n";


bool Near(unsigned pixel, unsigned wanted, int tolerance = 48) {
    for (int shift : {16, 8, 0}) {
        const int a = (int)((pixel >> shift) & 255), b = (int)((wanted >> shift) & 255);
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

std::string Hex(unsigned pixel) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", pixel);
    return text;
}

// A one-second 440 Hz tone, 16-bit mono WAV at 8000 Hz.
void WriteWav(const fs::path& path) {
    const int rate = 8000, frames = 8000;
    std::vector<unsigned char> bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back((unsigned char)(value >> (8 * i)));
    };
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put(36 + frames * 2, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    for (int i = 0; i < frames; ++i) put((uint16_t)(int16_t)((i / 9 % 2) ? 8000 : -8000), 2);
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

class Extracts : public ::testing::Test {
public:
    fs::path folder;

    void SetUp() override {
        folder = scenario::PrepareRunFolder("zorbi_extracts");
        // One question, 30 seconds.
        std::ofstream(folder / "InfosZorbi" / "infos" / "infos_jeu", std::ios::binary)
            << "ZORBI\nTEST\nDEMO_\n0\n1\n0\n0\n30\n";
        fs::create_directories(ZORBI_SNAPSHOT_DIR);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The quiz's one question, with `medium` ("µname" or "~name") at the end of its text.
    // The source is UTF-8, while this file's literals are Latin-1: its accents are escaped.
    void WriteQuestion(const std::string& text, const std::string& medium) {
        const fs::path source = folder / "source.txt";
        std::ofstream(source, std::ios::binary) << "Questions d'essai\nUne seule question\n--\n"
                                                << text << medium << "\nPremier\nDeuxi\xC3\xA8me\nTroisi\xC3\xA8me\nQuatri\xC3\xA8me\n2\n--\n";
        const fs::path tool = fs::path(ZORBI_SCENARIO_BINARY).parent_path() / "zorbi-questions";
        const std::string command = "'" + tool.string() + "' pack '" + source.string() + "' '" +
                                    (folder / "InfosZorbi" / "questions" / "questions_demo_zorbi.txt").string() +
                                    "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    fs::path Media(const std::string& kind, const std::string& name) {
        return folder / "InfosZorbi" / "questions" / kind / name;
    }

    RunResult Run(const std::string& script) { return scenario::Run(folder, script); }

    std::string Progress() { return ReadAll(folder / "InfosZorbi" / "joueurs" / "DEMO_DUPONT_Jean.txt"); }

    // The answer time the progress file holds once the one question was answered, or -1.
    int AnsweredTime() {
        std::smatch match;
        const std::string progress = Progress();
        if (!std::regex_match(progress, match, std::regex("DUPONT\nJean\n\n0([01])\n0([01])\n(\\d{4})\n")))
            return -1;
        if (std::stoi(match[1]) + std::stoi(match[2]) != 1) return -1;
        return std::stoi(match[3]);
    }

    // The answer the run's bank says is right, as a click.
    static std::string ClickRightAnswer(const RunResult& bank) {
        std::smatch match;
        if (!std::regex_search(bank.out, match, std::regex(R"(correct=(\d))"))) return "";
        return scenario::ClickAnswer(std::stoi(match[1]));
    }

    std::string Snapshot(const std::string& name) { return std::string(ZORBI_SNAPSHOT_DIR) + "/" + name; }
};

const std::string kUnanswered = "DUPONT\nJean\n\n0\n0\n9999\n";

TEST_F(Extracts, AWavExtractTakesTwoClicksStopThenBack) {
    WriteQuestion("\xC3\x89" "coutez l'extrait|puis r\xC3\xA9pondez", "\xC2\xB5tone.wav");
    WriteWav(Media("sons", "tone.wav"));
    // After one click (the sound stops, its panel goes), the extract still waits: the countdown
    // stays stopped, and 40 seconds later the 30-second question has not run out.
    RunResult one = Run(kNames + "wait 1\n" + kMedia + "wait 1\n" + kNowhere + "wait 40\n");
    EXPECT_NE(one.out.find("snd=tone.wav"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("\nstopped\n"), std::string::npos) << one.out << one.err;
    EXPECT_EQ(Progress(), kUnanswered);

    // After a second click the question goes on, and runs out.
    fs::remove(folder / "InfosZorbi" / "joueurs" / "DEMO_DUPONT_Jean.txt");
    RunResult two = Run(kNames + "wait 1\n" + kMedia + "wait 1\n" + kNowhere + "wait 1\n" + kNowhere + "wait 40\n");
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(Progress(), "DUPONT\nJean\n\n00\n01\n0030\n");
}

TEST_F(Extracts, TheCountdownStandsStillWhileAnMp3Plays) {
    WriteQuestion("Quelle note ?", "\xC2\xB5note.mp3");
    fs::copy_file(std::string(ZORBI_TEST_DATA) + "/tone_500ms_stereo.mp3", Media("sons", "note.mp3"));
    const RunResult bank = Run("seed 9\n" + kNames);
    const std::string answer = ClickRightAnswer(bank);
    ASSERT_FALSE(answer.empty()) << bank.out;
    // Opened at the third second, listened to for 30 seconds (the whole time of the question),
    // stopped with one click, then answered a second later: about four seconds were spent.
    RunResult run =
        Run("seed 9\n" + kNames + "wait 3\n" + kMedia + "wait 30\n" + kNowhere + "wait 1\n" + answer + "wait 3\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const int time = AnsweredTime();
    EXPECT_GE(time, 3) << Progress();
    EXPECT_LE(time, 5) << Progress();
    EXPECT_NE(Progress().find("\n01\n00\n"), std::string::npos) << "not answered in time: " << Progress();
}

TEST_F(Extracts, ASoundPlaysOnceAndAMissingOneShowsNothing) {
    WriteQuestion("Quelle note ?", "\xC2\xB5note.mp3");
    fs::copy_file(std::string(ZORBI_TEST_DATA) + "/tone_500ms_stereo.mp3", Media("sons", "note.mp3"));
    const std::string before = Snapshot("extract-before.png"), again = Snapshot("extract-sound-again.png");
    // Played and stopped, then the loudspeaker clicked again: no panel this time.
    RunResult run = Run(kNames + "wait 1\nsnapshot " + before + "\n" + kMedia + "wait 1\n" + kNowhere + "wait 1\n" +
                        kMedia + "wait 1\nsnapshot " + again + "\nkey ESC\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
    Shot first, second;
    ASSERT_TRUE(first.Load(before));
    ASSERT_TRUE(second.Load(again));
    EXPECT_EQ(first.At(512, 383), second.At(512, 383));
    EXPECT_EQ(first.At(250, 383), second.At(250, 383));

    // A sound named in the question but missing from its folder: the click opens nothing.
    fs::remove(Media("sons", "note.mp3"));
    const std::string missing = Snapshot("extract-sound-missing.png");
    run = Run(kNames + "wait 1\n" + kMedia + "wait 1\nsnapshot " + missing + "\nkey ESC\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
    Shot none;
    ASSERT_TRUE(none.Load(missing));
    EXPECT_EQ(none.At(512, 383), first.At(512, 383));
}

TEST_F(Extracts, TheSoundPanelAt1024x768) {
    WriteQuestion("Quelle note ?", "\xC2\xB5note.mp3");
    fs::copy_file(std::string(ZORBI_TEST_DATA) + "/tone_500ms_stereo.mp3", Media("sons", "note.mp3"));
    const std::string before = Snapshot("extract-before-sound.png"), panel = Snapshot("extract-sound-panel.png");
    RunResult run = Run(kNames + "wait 1\nsnapshot " + before + "\n" + kMedia + "wait 1\nsnapshot " + panel +
                        "\nkey ESC\n");
    EXPECT_EQ(run.status, 0) << run.err;
    Shot under, shown;
    ASSERT_TRUE(under.Load(before));
    ASSERT_TRUE(shown.Load(panel));
    ASSERT_EQ(shown.width, 1024);
    ASSERT_EQ(shown.height, 768);
    // From (250, 333) to (774, 433): a yellow edge, black inside, a second yellow edge 2 pixels in.
    constexpr unsigned kYellow = 0xFFFF55, kBlack = 0;
    for (auto [x, y] : {std::pair{250, 383}, {774, 383}, {512, 333}, {512, 433}, {252, 383}, {772, 383}, {512, 335},
                        {512, 431}})
        EXPECT_EQ(Hex(shown.At(x, y)), Hex(kYellow)) << x << "," << y;
    for (auto [x, y] : {std::pair{251, 383}, {773, 383}, {512, 334}, {512, 432}, {260, 425}})
        EXPECT_EQ(Hex(shown.At(x, y)), Hex(kBlack)) << x << "," << y;
    // Just outside, the question screen as it was.
    for (auto [x, y] : {std::pair{249, 383}, {775, 383}, {512, 332}, {512, 434}})
        EXPECT_EQ(Hex(shown.At(x, y)), Hex(under.At(x, y))) << x << "," << y;
    // The notice: its title in light red, its three lines in light blue.
    int red = 0, blue = 0;
    for (int y = 336; y < 431; ++y)
        for (int x = 253; x < 772; ++x) {
            red += Near(shown.At(x, y), 0xFF5555, 60);
            blue += Near(shown.At(x, y), 0x5555FF, 60);
        }
    EXPECT_GT(red, 30);
    EXPECT_GT(blue, 300);
}

// The video question: red, green, then blue, one second each, 3 seconds in all.
class VideoExtract : public Extracts {
public:
    void SetUp() override {
        Extracts::SetUp();
        WriteQuestion("Regardez bien|la couleur", "~couleurs.mp4");
        fs::copy_file(std::string(ZORBI_TEST_DATA) + "/video/h264_aac.mp4", Media("videos", "couleurs.mp4"));
    }
    static constexpr int kX = 311, kY = 233, kW = 400, kH = 300;
};

TEST_F(VideoExtract, PlaysToItsEndAndClosesByItself) {
    const std::string before = Snapshot("extract-before-video.png"), playing = Snapshot("extract-video.png"),
                      after = Snapshot("extract-video-ended.png");
    const RunResult bank = Run("seed 5\n" + kNames);
    ASSERT_NE(bank.out.find("vid=couleurs.mp4"), std::string::npos) << bank.out;
    const std::string answer = ClickRightAnswer(bank);
    RunResult run = Run("seed 5\n" + kNames + "wait 1\nsnapshot " + before + "\n" + kMedia + "wait 1.5\nsnapshot " +
                        playing + "\nwait 2\nsnapshot " + after + "\n" + answer + "wait 3\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // A second before the video and half a second after it: its three seconds are not counted.
    const int time = AnsweredTime();
    EXPECT_GE(time, 1) << Progress();
    EXPECT_LE(time, 2) << Progress();

    Shot under, shown, back;
    ASSERT_TRUE(under.Load(before));
    ASSERT_TRUE(shown.Load(playing));
    ASSERT_TRUE(back.Load(after));
    ASSERT_EQ(shown.width, 1024);
    // The second second is green, filling the rectangle (311, 233) 400 x 300 edge to edge.
    for (auto [x, y] : {std::pair{kX, kY}, {kX + kW - 1, kY}, {kX, kY + kH - 1}, {kX + kW - 1, kY + kH - 1},
                        {kX + kW / 2, kY + kH / 2}})
        EXPECT_TRUE(Near(shown.At(x, y), 0x00FF00)) << x << "," << y << " " << Hex(shown.At(x, y));
    for (auto [x, y] : {std::pair{kX - 1, kY + 100}, {kX + kW, kY + 100}, {kX + 100, kY - 1}, {kX + 100, kY + kH}})
        EXPECT_FALSE(Near(shown.At(x, y), 0x00FF00)) << x << "," << y;
    // Two white frames around it.
    for (auto [x, y] : {std::pair{308, 383}, {714, 383}, {511, 230}, {511, 536}, {306, 383}, {716, 383}})
        EXPECT_EQ(Hex(shown.At(x, y)), "FFFFFF") << x << "," << y;
    // Closed by itself: the question screen is back as it was.
    for (auto [x, y] : {std::pair{511, 383}, {kX, kY}, {969, 55}, {160, 296}})
        EXPECT_EQ(Hex(back.At(x, y)), Hex(under.At(x, y))) << x << "," << y;
}

TEST_F(VideoExtract, TheCrossStopsItAndAPressElsewhereDoesNot) {
    const std::string before = Snapshot("extract-before-cross.png"), closed = Snapshot("extract-video-closed.png"),
                      elsewhere = Snapshot("extract-video-pressed-elsewhere.png");
    // The cross pressed 0.3 s into the video: the question is back at once, in its first second.
    RunResult run = Run(kNames + "wait 1\nsnapshot " + before + "\n" + kMedia + "wait 0.3\n" + kCross + "snapshot " +
                        closed + "\nkey ESC\n");
    EXPECT_NE(run.out.find("exit 0"), std::string::npos) << run.out << run.err;
    Shot under, back;
    ASSERT_TRUE(under.Load(before));
    ASSERT_TRUE(back.Load(closed));
    for (auto [x, y] : {std::pair{511, 383}, {kX, kY}, {969, 55}})
        EXPECT_EQ(Hex(back.At(x, y)), Hex(under.At(x, y))) << x << "," << y;

    // A press beside the picture at the same time: the video goes on (the next command comes a
    // second after a press nobody took, so the snapshot is taken at about 1.3 s: green).
    run = Run(kNames + "wait 1\n" + kMedia + "wait 0.3\n" + kNowhere + "snapshot " + elsewhere + "\nkey ESC\n");
    Shot playing;
    ASSERT_TRUE(playing.Load(elsewhere));
    EXPECT_TRUE(Near(playing.At(kX + kW / 2, kY + kH / 2), 0x00FF00)) << Hex(playing.At(kX + kW / 2, kY + kH / 2));
}

TEST_F(VideoExtract, PlaysOnceAndItsSecondsAreNotCounted) {
    const std::string ended = Snapshot("extract-video-ended-once.png"), again = Snapshot("extract-video-again.png");
    const RunResult bank = Run("seed 6\n" + kNames);
    const std::string answer = ClickRightAnswer(bank);
    // Watched to its end from the second second, then the film clicked again: nothing opens.
    RunResult run = Run("seed 6\n" + kNames + "wait 2\n" + kMedia + "wait 4\nsnapshot " + ended + "\n" + kMedia +
                        "wait 1\nsnapshot " + again + "\n" + answer + "wait 3\n");
    EXPECT_EQ(run.status, 0) << run.err;
    Shot first, second;
    ASSERT_TRUE(first.Load(ended));
    ASSERT_TRUE(second.Load(again));
    for (auto [x, y] : {std::pair{511, 383}, {kX, kY}, {969, 55}})
        EXPECT_EQ(Hex(second.At(x, y)), Hex(first.At(x, y))) << x << "," << y;
    const int time = AnsweredTime();
    EXPECT_GE(time, 3) << Progress();  // 2 before the video, 1 after it
    EXPECT_LE(time, 4) << Progress();
}

TEST_F(VideoExtract, AThreeLineQuestionShowsItsFirstAndThirdLines) {
    // One band of white text above the picture for a question of one or two lines (its first
    // line), two bands for three lines (the first and the third), the upper one a line higher.
    auto whiteRows = [](const Shot& picture) {
        std::vector<bool> rows((size_t)picture.height, false);
        for (int y = 0; y < 225; ++y)
            for (int x = 120; x < 900; ++x)
                if (picture.At(x, y) == 0xFFFFFF) rows[(size_t)y] = true;
        return rows;
    };
    auto bands = [](const std::vector<bool>& rows) {
        int count = 0;
        for (size_t y = 1; y < rows.size(); ++y) count += rows[y] && !rows[y - 1];
        return count;
    };
    const std::string two = Snapshot("extract-video-two-lines.png"), three = Snapshot("extract-video-three-lines.png");
    Run(kNames + "wait 1\n" + kMedia + "wait 0.5\nsnapshot " + two + "\nkey ESC\n");
    WriteQuestion("Premi\xC3\xA8re ligne|deuxi\xC3\xA8me ligne|troisi\xC3\xA8me ligne", "~couleurs.mp4");
    Run(kNames + "wait 1\n" + kMedia + "wait 0.5\nsnapshot " + three + "\nkey ESC\n");
    Shot oneLine, twoLines;
    ASSERT_TRUE(oneLine.Load(two));
    ASSERT_TRUE(twoLines.Load(three));
    const std::vector<bool> single = whiteRows(oneLine), both = whiteRows(twoLines);
    EXPECT_EQ(bands(single), 1);
    EXPECT_EQ(bands(both), 2);
    // The single line and the third line are centred on the same height, GetMaxY() / 4 - 75.
    EXPECT_TRUE(single[116]);
    EXPECT_TRUE(both[116]);
    EXPECT_FALSE(single[116 - 33]);
    EXPECT_TRUE(both[116 - 33]);
}

TEST_F(VideoExtract, AFileThatIsNoVideoEndsAtOnce) {
    // Text under a video's name: the click shows the video screen for no time at all, and the
    // question goes on as before.
    fs::remove(Media("videos", "couleurs.mp4"));
    std::ofstream(Media("videos", "couleurs.mp4")) << "pas une video\n";
    const std::string before = Snapshot("extract-before-broken.png"), after = Snapshot("extract-video-broken.png");
    const RunResult bank = Run("seed 7\n" + kNames);
    const std::string answer = ClickRightAnswer(bank);
    RunResult run = Run("seed 7\n" + kNames + "wait 1\nsnapshot " + before + "\n" + kMedia + "wait 1\nsnapshot " +
                        after + "\n" + answer + "wait 3\n");
    EXPECT_EQ(run.status, 0) << run.err;
    Shot under, back;
    ASSERT_TRUE(under.Load(before));
    ASSERT_TRUE(back.Load(after));
    for (auto [x, y] : {std::pair{511, 383}, {kX, kY}, {969, 55}})
        EXPECT_EQ(Hex(back.At(x, y)), Hex(under.At(x, y))) << x << "," << y;
    EXPECT_EQ(Progress(), "DUPONT\nJean\n\n01\n00\n0002\n");
}

}  // namespace
