// The video player on the headless backend: the clips of tests/data/video played on virtual
// time, each showing red, then green, then blue, one second each.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/platform.h"
#include "tests/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// The rectangle the tests play into, and the grey drawn around it beforehand.
constexpr int kX = 100, kY = 120, kW = 400, kH = 300;
constexpr unsigned kGrey = 0x555555;

std::string Clip(const std::string& name) { return std::string(ZORBI_TEST_DATA) + "/video/" + name; }

enum Colour { Red, Green, Blue, Other };

Colour ColourOf(unsigned pixel) {
    const int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
    auto near = [](int value, int wanted) { return value > wanted - 48 && value < wanted + 48; };
    if (near(r, 255) && near(g, 0) && near(b, 0)) return Red;
    if (near(r, 0) && near(g, 255) && near(b, 0)) return Green;
    if (near(r, 0) && near(g, 0) && near(b, 255)) return Blue;
    return Other;
}

const char* Name(Colour colour) {
    static const char* names[] = {"red", "green", "blue", "other"};
    return names[colour];
}

class Video : public HeadlessTest {
protected:
    fs::path scratch;

    void SetUp() override {
        HeadlessTest::SetUp();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = fs::temp_directory_path() / ("zorbi_video_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        SetColor(8);
        DrawRectFill(0, 0, GetMaxX(), GetMaxY());
        ShowScreen();
    }
    void TearDown() override {
        CloseVideo();
        fs::remove_all(scratch);
        HeadlessTest::TearDown();
    }

    // The colour in the middle of the rectangle, on the frame; it must be on screen as well.
    Colour Centre() {
        const unsigned drawn = FramePixel(kX + kW / 2, kY + kH / 2);
        EXPECT_EQ(drawn, ShownPixel(kX + kW / 2, kY + kH / 2)) << "drawn but not presented";
        return ColourOf(drawn);
    }

    // Plays as the program's loop does, an idle poll's rest between two calls, until the
    // playback time reaches `untilMs` or the end. Checks on the way that no more than one
    // picture is ever decoded ahead. Returns false when the end came first.
    bool PlayUntil(long long untilMs) {
        for (;;) {
            const bool ended = GetVideoCurrentTime() == GetVideoEndTime();
            PlayVideo(kX, kY, kW, kH, 0);
            const VideoStats stats = GetVideoStats();
            EXPECT_LE(stats.framesDecoded - stats.framesShown - stats.framesDropped, 1) << "decoded too far ahead";
            if (ended) return false;
            if (GetVideoCurrentTime() >= untilMs) return true;
            Delay(5);
        }
    }

    // Plays to the end; the virtual milliseconds it took, or -1 past `limitMs`.
    long long PlayToEnd(long long limitMs) {
        const long long start = ClockMillis();
        while (GetVideoCurrentTime() != GetVideoEndTime()) {
            PlayVideo(kX, kY, kW, kH, 0);
            if (ClockMillis() - start > limitMs) return -1;
            Delay(5);
        }
        PlayVideo(kX, kY, kW, kH, 0);
        return ClockMillis() - start;
    }

    fs::path Copy(const std::string& clip, const std::string& name) {
        fs::copy_file(Clip(clip), scratch / name);
        return scratch / name;
    }
};

TEST_F(Video, EachFormatPlaysItsPicturesOnTimeToItsEnd) {
    struct Case {
        const char* file;
        bool sound;
    } cases[] = {
        {"h264_aac.mp4", true},     {"vp8_vorbis.webm", true}, {"vp9_opus.webm", true},
        {"theora_vorbis.ogv", true}, {"mpeg1_mp2.mpg", true},  {"mpeg2_mp2.mpg", true},
        {"mpeg4_mp3.avi", true},    {"no_audio.mp4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OpenVideo(Clip(c.file).c_str());
        EXPECT_EQ(GetVideoCurrentTime(), 0);
        EXPECT_GT(GetVideoEndTime(), 0);
        const long long start = ClockMillis();
        // The middle of each second, well clear of the changes of colour.
        const std::pair<long long, Colour> checks[] = {{500, Red}, {1500, Green}, {2500, Blue}};
        for (auto [at, colour] : checks) {
            ASSERT_TRUE(PlayUntil(at)) << "ended before " << at << " ms";
            EXPECT_EQ(Name(Centre()), Name(colour)) << "at " << GetVideoCurrentTime() << " ms";
        }
        ASSERT_FALSE(PlayUntil(60000)) << "never ended";
        const long long end = GetVideoEndTime();
        EXPECT_EQ(GetVideoCurrentTime(), end);
        EXPECT_GE(end, 2800);
        EXPECT_LE(end, 3200);
        EXPECT_LE(ClockMillis() - start, end + 100) << "played slower than its clock";
        // The end holds: the time never goes beyond it.
        Delay(2000);
        EXPECT_EQ(GetVideoCurrentTime(), end);
        EXPECT_EQ(GetVideoEndTime(), end);

        const VideoStats stats = GetVideoStats();
        EXPECT_EQ(stats.framesDropped, 0);
        EXPECT_GE(stats.framesShown, 3);  // encoders leave out pictures that repeat the one before
        EXPECT_EQ(stats.hasSound, c.sound);
        if (c.sound) {
            EXPECT_GT(stats.soundFramesQueued, 0);
            EXPECT_LE(std::llabs(stats.maxSoundDriftMs), 100);
        } else {
            EXPECT_EQ(stats.soundFramesQueued, 0);
        }
        CloseVideo();
        EXPECT_EQ(GetVideoCurrentTime(), 0);
        EXPECT_EQ(GetVideoEndTime(), 0);
    }
}

TEST_F(Video, ThePictureFillsTheRectangleAndNothingElse) {
    OpenVideo(Clip("h264_aac.mp4").c_str());
    ASSERT_TRUE(PlayUntil(200));
    for (auto [x, y] : {std::pair{kX, kY}, {kX + kW - 1, kY}, {kX, kY + kH - 1}, {kX + kW - 1, kY + kH - 1}}) {
        EXPECT_STREQ(Name(ColourOf(FramePixel(x, y))), "red") << x << "," << y;
        EXPECT_EQ(ShownPixel(x, y), FramePixel(x, y));
    }
    for (auto [x, y] : {std::pair{kX - 1, kY}, {kX + kW, kY}, {kX, kY - 1}, {kX, kY + kH}}) {
        EXPECT_EQ(FramePixel(x, y), kGrey) << x << "," << y;
        EXPECT_EQ(ShownPixel(x, y), kGrey) << x << "," << y;
    }
}

TEST_F(Video, ARectangleReachingPastTheFrameIsCut) {
    OpenVideo(Clip("h264_aac.mp4").c_str());
    const int x = GetMaxX() - 99, y = -50;  // 100 columns and 250 rows of it on the frame
    PlayVideo(x, y, kW, kH, 0);
    EXPECT_STREQ(Name(ColourOf(FramePixel(GetMaxX(), 0))), "red");
    EXPECT_STREQ(Name(ColourOf(ShownPixel(GetMaxX() - 50, y + kH - 1))), "red");
    EXPECT_EQ(FramePixel(x - 1, 100), kGrey);
    EXPECT_EQ(FramePixel(GetMaxX(), y + kH), kGrey);
}

TEST_F(Video, ALateCallShowsThePictureDueNowNotTheNextInOrder) {
    OpenVideo(Clip("h264_aac.mp4").c_str());
    PlayVideo(kX, kY, kW, kH, 0);
    EXPECT_STREQ(Name(Centre()), "red");
    Delay(2500);  // the program was busy for two and a half seconds
    PlayVideo(kX, kY, kW, kH, 0);
    EXPECT_STREQ(Name(Centre()), "blue");
    const VideoStats stats = GetVideoStats();
    EXPECT_EQ(stats.framesShown, 2);
    EXPECT_GE(stats.framesDropped, 55);  // the pictures between 0 and 2.5 s, never drawn
    EXPECT_LT(GetVideoCurrentTime(), GetVideoEndTime());
    EXPECT_GE(PlayToEnd(5000), 0);
}

TEST_F(Video, CallsBetweenTwoPicturesDecodeNothing) {
    OpenVideo(Clip("h264_aac.mp4").c_str());
    PlayVideo(kX, kY, kW, kH, 0);
    const VideoStats first = GetVideoStats();
    for (int i = 0; i < 50; ++i) PlayVideo(kX, kY, kW, kH, 0);
    Delay(20);  // half way to the second picture
    PlayVideo(kX, kY, kW, kH, 0);
    const VideoStats later = GetVideoStats();
    EXPECT_EQ(later.framesDecoded, first.framesDecoded);
    EXPECT_EQ(later.framesShown, 1);
    Delay(25);  // the second picture is due
    PlayVideo(kX, kY, kW, kH, 0);
    EXPECT_EQ(GetVideoStats().framesShown, 2);
    EXPECT_EQ(GetVideoStats().framesDecoded, first.framesDecoded + 1);
}

TEST_F(Video, FilesThatCannotPlayEndAtOnce) {
    mkfifo((scratch / "pipe.mp4").c_str(), 0600);  // opening it would block
    fs::create_directories(scratch / "folder.mp4");
    const std::string cases[] = {
        Clip("text.mp3"),          Clip("text.mp4"),
        Clip("empty.webm"),        Clip("sound_only.mp4"),
        Clip("truncated_no_index.mp4"),
        Clip("missing.mp4"),       (scratch / "pipe.mp4").string(),
        (scratch / "folder.mp4").string(), "",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        OpenVideo(path.c_str());
        EXPECT_EQ(GetVideoCurrentTime(), 0);
        EXPECT_EQ(GetVideoEndTime(), 0);
        PlayVideo(kX, kY, kW, kH, 0);
        EXPECT_EQ(FramePixel(kX + kW / 2, kY + kH / 2), kGrey) << "drew something";
        EXPECT_EQ(GetVideoCurrentTime(), GetVideoEndTime());
        CloseVideo();
    }
    OpenVideo(nullptr);
    EXPECT_EQ(GetVideoEndTime(), 0);
}

TEST_F(Video, ATruncatedFilePlaysWhatItHolds) {
    OpenVideo(Clip("truncated.mp4").c_str());
    ASSERT_GT(GetVideoEndTime(), 0);
    PlayVideo(kX, kY, kW, kH, 0);
    EXPECT_STREQ(Name(Centre()), "red");
    EXPECT_GE(PlayToEnd(10000), 0);
    EXPECT_LT(GetVideoEndTime(), 3000);  // the end the file has, not the one its index claims
}

TEST_F(Video, TheContentDecidesNotTheName) {
    const fs::path renamed = Copy("vp8_vorbis.webm", "film.avi");
    OpenVideo(renamed.c_str());
    ASSERT_TRUE(PlayUntil(1500));
    EXPECT_STREQ(Name(Centre()), "green");
    EXPECT_GE(PlayToEnd(10000), 0);
}

TEST_F(Video, DamagedFilesNeitherCrashNorHang) {
    // Stretches of each clip overwritten with noise, at several places: every one ends, played
    // through or refused, within a bounded time.
    std::mt19937 noise(7);
    for (const char* clip : {"h264_aac.mp4", "vp8_vorbis.webm", "theora_vorbis.ogv", "mpeg4_mp3.avi", "mpeg1_mp2.mpg"}) {
        std::ifstream in(Clip(clip), std::ios::binary);
        const std::vector<char> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(original.empty());
        for (int variant = 0; variant < 6; ++variant) {
            std::vector<char> damaged = original;
            const size_t at = noise() % damaged.size();
            const size_t length = std::min<size_t>(damaged.size() - at, 16 + noise() % 600);
            for (size_t i = 0; i < length; ++i) damaged[at + i] = (char)(noise() & 255);
            const fs::path path = scratch / ("damaged_" + std::to_string(variant) + "_" + clip);
            std::ofstream(path, std::ios::binary).write(damaged.data(), (std::streamsize)damaged.size());
            SCOPED_TRACE(path.string() + " at " + std::to_string(at));
            OpenVideo(path.c_str());
            EXPECT_GE(PlayToEnd(30000), 0) << "did not end";
            EXPECT_EQ(GetVideoCurrentTime(), GetVideoEndTime());
            EXPECT_LE(GetVideoEndTime(), 60000);
            CloseVideo();
        }
    }
}

TEST_F(Video, OpeningAnotherCloseTheFirst) {
    OpenVideo(Clip("h264_aac.mp4").c_str());
    ASSERT_TRUE(PlayUntil(1500));
    OpenVideo(Clip("no_audio.mp4").c_str());  // a new extract starts from its own beginning
    EXPECT_EQ(GetVideoCurrentTime(), 0);
    PlayVideo(kX, kY, kW, kH, 0);
    EXPECT_STREQ(Name(Centre()), "red");
    CloseVideo();
    CloseVideo();
    PlayVideo(kX, kY, kW, kH, 0);  // nothing open: nothing happens
    EXPECT_EQ(GetVideoEndTime(), 0);
}

// The headless sound stream stands for a device: what is queued drains at its rate on the
// virtual clock, and the room is what a device's buffer would hold.
TEST_F(Video, TheHeadlessSoundStreamDrainsOnTheVirtualClock) {
    const int stream = device::OpenAudioStream(10000, 2);
    ASSERT_GE(stream, 0);
    const int room = device::AudioStreamRoom(stream);
    EXPECT_GT(room, 0);
    std::vector<int16_t> samples((size_t)room * 2 + 200, 0);
    EXPECT_TRUE(device::QueueAudio(stream, samples.data(), room + 100));  // the excess is dropped
    EXPECT_EQ(device::AudioStreamQueued(stream), room);
    EXPECT_EQ(device::AudioStreamRoom(stream), 0);
    Delay(50);  // 500 frames at 10000 a second
    EXPECT_EQ(device::AudioStreamQueued(stream), room - 500);
    EXPECT_EQ(device::AudioStreamRoom(stream), 500);
    Delay(10000);
    EXPECT_EQ(device::AudioStreamQueued(stream), 0);  // ran dry, never below empty
    device::CloseAudioStream(stream);
    EXPECT_FALSE(device::QueueAudio(stream, samples.data(), 10));
    EXPECT_EQ(device::AudioStreamRoom(stream), 0);
    EXPECT_EQ(device::OpenAudioStream(10000, 3), -1);
    EXPECT_EQ(device::OpenAudioStream(100, 2), -1);
}

}  // namespace
