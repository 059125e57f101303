// sound_test.cpp -- sound files decoded by content, and PlaySnd/StopSnd timing on the virtual
// clock of the headless backend (no sound device: the end of a sound is told by its length).
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/headless_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// The committed recordings; tests/data/README.md tells how they were made.
std::string DataFile(const char* name) {
#ifdef ZORBI_TEST_DATA
    // When the build defines ZORBI_TEST_DATA, the recordings are looked up in that directory,
    // joined to the name with a plain slash.
    return std::string(ZORBI_TEST_DATA) + "/" + name;
#else
    // Otherwise they are taken from the data folder beside this source file, found through
    // __FILE__ as the compiler saw it, so this path holds only while the source tree stays where
    // it was built.
    return (fs::path(__FILE__).parent_path() / "data" / name).string();
#endif
}
// Both paths are computed during static initialisation, before any test runs; nothing here checks
// that the files exist.
const std::string kMp3 = DataFile("tone_500ms_stereo.mp3");      // 16000 Hz, stereo
const std::string kOgg = DataFile("tone_500ms_right_of_3.ogg");  // 8000 Hz; left, centre silent

// Writes the low 16 bits least significant byte first, the RIFF byte order: 0x1234 becomes 0x34,
// 0x12.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
// Low half first, then high half, so 0x00010002 is written as 02 00 01 00.
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Copies exactly four characters and no terminator, which is why the format tag is spelled with a
// trailing space.
void PutTag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// The defaults describe a plain 16-bit mono PCM file at 8000 Hz; each case below changes one or
// two fields and leaves the rest valid.
struct WavSpec {
    unsigned tag = 1;  // PCM
    unsigned channels = 1;
    uint32_t rate = 8000;
    unsigned bits = 16;
    bool extensible = false;
    bool oddChunkFirst = false;  // a 3-byte chunk, padded to 4, before the format
    bool writeFormat = true;
    bool writeData = true;
    long long dataSize = -1;  // what the header claims; -1: the real size
};

// A WAV file holding `data` (raw sample bytes) as described by `spec`.
Bytes Wav(const WavSpec& spec, const Bytes& data) {
    // Everything after the RIFF size field is built first in body, because that size must be
    // body's final length.
    Bytes body;
    PutTag(body, "WAVE");
    // The note chunk claims 3 bytes but 4 follow; a reader that does not round odd chunk sizes up
    // to even lands one byte short of the format chunk.
    if (spec.oddChunkFirst) {
        PutTag(body, "note");
        Put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});
    }
    if (spec.writeFormat) {
        PutTag(body, "fmt ");
        // 40 for the extensible layout: the 16 common bytes, a 2-byte extension size and the 22
        // bytes it announces.
        Put32(body, spec.extensible ? 40 : 16);
        Put16(body, spec.extensible ? 0xFFFE : spec.tag);
        Put16(body, spec.channels);
        Put32(body, spec.rate);
        // Bytes per frame, truncated by integer division: 2 channels of 16 bits give 4 and a byte
        // rate of 22050 × 4 = 88200, while 12-bit mono gives 1.
        const unsigned block = spec.channels * spec.bits / 8;
        Put32(body, spec.rate * block);
        Put16(body, block);
        Put16(body, spec.bits);
        // The extension holds valid bits equal to the container bits, a zero channel mask, then
        // the 16-byte subformat, of which only the first two bytes follow spec.tag.
        if (spec.extensible) {
            Put16(body, 22);
            Put16(body, spec.bits);
            Put32(body, 0);
            Put16(body, spec.tag);  // the subformat GUID starts with the format tag
            body.insert(body.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
                                     0x00, 0x38, 0x9B, 0x71});
        }
    }
    if (spec.writeData) {
        PutTag(body, "data");
        // dataSize lets the header lie while the real bytes still follow; -1 means the true
        // length, and 0xFFFFFFFF or 1000 pass through the cast unchanged.
        Put32(body, static_cast<uint32_t>(
                        spec.dataSize >= 0 ? spec.dataSize : static_cast<long long>(data.size())));
        body.insert(body.end(), data.begin(), data.end());
    }
    // The RIFF size counts body from WAVE on, not the 8 bytes of its own tag and size.
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Negative samples go out in two's complement through the uint16_t cast: -1 becomes FF FF.
Bytes Samples16(const std::vector<int16_t>& samples) {
    Bytes out;
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

// A silent 16-bit mono WAV of `ms` milliseconds at 8000 Hz.
Bytes SilenceWav(int ms) { return Wav({}, Bytes(static_cast<size_t>(ms) * 8 * 2, 0)); }

// Walks one channel of the interleaved samples, stepping by the channel count, so n counts frames;
// the sum is kept in double so squares of full-scale samples cannot overflow, and an empty Pcm
// gives 0 instead of a division by zero.
double Rms(const plat::Pcm& pcm, int channel) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = channel; i < pcm.samples.size(); i += pcm.channels, ++n)
        sum += double(pcm.samples[i]) * pcm.samples[i];
    return n ? std::sqrt(sum / n) : 0;
}

// Each test gets its own fresh directory: files written under one name within a test replace each
// other, and no test sees another's files.
class SoundTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp fills in the XXXXXX in place, so it needs the string's writable buffer; a null
        // result stops the test before dir_ is used.
        std::string pattern = (fs::temp_directory_path() / "zorbi-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        HeadlessTest::TearDown();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // The ofstream is a temporary closed at the end of the statement, so the file is complete on
    // disk before the returned path is decoded; an existing file of that name is overwritten.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Copy(const std::string& from, const std::string& name) {
        const std::string path = (dir_ / name).string();
        // copy_file with default options throws if the target already exists, so each copy name is
        // used once per test.
        fs::copy_file(from, path);
        return path;
    }
    // -1 stands for a file that does not decode, so a failed decode still compares as no longer
    // than any real length.
    static long long DurationOf(const std::string& path) {
        plat::Pcm pcm;
        return plat::DecodeSoundFile(path.c_str(), pcm) ? pcm.DurationMs() : -1;
    }
    fs::path dir_;
};

TEST_F(SoundTest, WavSampleFormatsAndLayouts) {
    WavSpec mono8;
    mono8.bits = 8;
    WavSpec stereo16;
    stereo16.channels = 2;
    stereo16.rate = 22050;
    WavSpec mono24;
    mono24.bits = 24;
    mono24.rate = 44100;
    WavSpec quad;
    quad.channels = 4;
    WavSpec extensible;
    extensible.extensible = true;
    extensible.oddChunkFirst = true;
    WavSpec unsized;  // the size a recorder leaves when it is cut off
    unsized.dataSize = 0xFFFFFFFF;
    WavSpec cutShort;  // claims more than the file holds
    cutShort.dataSize = 1000;

    struct Case {
        const char* name;
        WavSpec spec;
        Bytes data;
        int rate, channels;
        std::vector<int16_t> expected;
    };
    // Worked values: 8-bit samples are unsigned around 0x80, so 0xC0 gives 0x40 << 8 = 16384 and
    // 0xFF gives 0x7F << 8 = 32512; the 24-bit bytes 56 34 12 form 0x123456, whose top 16 bits are
    // 0x1234, and FF FF FF is -1. In the 4-channel case (1000 + 400/2 + 400/2) / 2 = 700 and (2000
    // + 400/2 + 400/2) / 2 = 1200, and the all -32768 frame stays at -32768.
    const Case cases[] = {
        {"8-bit mono", mono8, {0xC0, 0x40, 0x80, 0xFF}, 8000, 1, {16384, -16384, 0, 32512}},
        {"16-bit stereo",
         stereo16,
         Samples16({1000, -1000, 32767, -32768}),
         22050,
         2,
         {1000, -1000, 32767, -32768}},
        {"24-bit mono", mono24, {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF}, 44100, 1, {0x1234, -1}},
        // Front left and right, then two more: those go to both sides at half weight.
        {"4 channels",
         quad,
         Samples16({1000, 2000, 400, 400, -32768, -32768, -32768, -32768}),
         8000,
         2,
         {700, 1200, -32768, -32768}},
        {"extensible, odd chunk first", extensible, Samples16({-5, 7}), 8000, 1, {-5, 7}},
        {"unsized data", unsized, Samples16({1, 2, 3}), 8000, 1, {1, 2, 3}},
        {"cut short", cutShort, Samples16({4, 5}), 8000, 1, {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Pcm pcm;
        // Every case overwrites the same sound.wav in the test's directory.
        ASSERT_TRUE(plat::DecodeSoundFile(Write("sound.wav", Wav(c.spec, c.data)).c_str(), pcm));
        EXPECT_EQ(pcm.rate, c.rate);
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.samples, c.expected);
    }
}

TEST_F(SoundTest, BrokenWavFilesFail) {
    const Bytes some = Samples16({1, 2, 3, 4});
    WavSpec floats;
    floats.tag = 3;
    WavSpec twelveBits;
    twelveBits.bits = 12;
    WavSpec noChannels;
    noChannels.channels = 0;
    WavSpec noRate;
    noRate.rate = 0;
    WavSpec noFormat;
    noFormat.writeFormat = false;
    WavSpec noData;
    noData.writeData = false;
    WavSpec emptyData;
    emptyData.dataSize = 0;
    // The default spec with real samples, kept as the source of the truncated files below.
    const Bytes good = Wav({}, some);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Inserted at offset 12, right after RIFF, its size and WAVE: a junk chunk whose size field
    // claims close to 4 GiB, while the RIFF size is left as it was.
    Bytes hugeChunk = Wav({}, some);
    hugeChunk.insert(hugeChunk.begin() + 12, {'j', 'u', 'n', 'k', 0xF0, 0xFF, 0xFF, 0xFF});
    // Cut inside the format keeps 24 bytes: the 12-byte header, the fmt chunk's 8-byte header and
    // 4 of its 16 bytes; header only keeps just RIFF, the size and WAVE.
    const Case cases[] = {
        {"float samples", Wav(floats, some)},
        {"12-bit samples", Wav(twelveBits, some)},
        {"no channels", Wav(noChannels, some)},
        {"rate 0", Wav(noRate, some)},
        {"data before any format", Wav(noFormat, some)},
        {"no data chunk", Wav(noData, some)},
        {"empty data chunk", Wav(emptyData, {})},
        {"cut inside the format", Bytes(good.begin(), good.begin() + 24)},
        {"chunk larger than the file", hugeChunk},
        {"header only", Bytes(good.begin(), good.begin() + 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Pcm pcm;
        // A non-zero rate before the call shows that a failure resets the Pcm instead of leaving
        // earlier values.
        pcm.rate = 1;
        EXPECT_FALSE(plat::DecodeSoundFile(Write("broken.wav", c.bytes).c_str(), pcm));
        EXPECT_TRUE(pcm.samples.empty());
        EXPECT_EQ(pcm.rate, 0);
    }
}

TEST_F(SoundTest, DecodingStopsAtFifteenMinutes) {
    // 16 minutes of 8-bit mono at 8000 Hz behind an unsized data chunk; the file is sparse.
    WavSpec spec;
    spec.bits = 8;
    spec.dataSize = 0xFFFFFFFF;
    const std::string wav = Write("long.wav", Wav(spec, {}));
    // Sixteen minutes of 8-bit mono at 8000 Hz is 16 × 60 × 8000 = 7,680,000 bytes, appended as
    // zeros after the data header that claims 0xFFFFFFFF.
    fs::resize_file(wav, fs::file_size(wav) + 16 * 60 * 8000);

    // The tone's frames repeated for over 15 minutes. Its first frame is left out: it holds the
    // encoder's note of the length, which would end the decoding after half a second.
    Bytes tone(fs::file_size(kMp3));
    std::ifstream(kMp3, std::ios::binary)
        .read(reinterpret_cast<char*>(tone.data()), static_cast<std::streamsize>(tone.size()));
    // The next frame header is the first one's, but for the padding bit.
    size_t second = 4;
    // A header is found where the first two bytes equal the first frame's and the third matches
    // once the value-2 bit is forced on both sides; the search starts at 4 to step past the first
    // header itself.
    while (second + 2 < tone.size() && !(tone[second] == tone[0] && tone[second + 1] == tone[1] &&
                                         (tone[second + 2] | 2) == (tone[2] | 2)))
        ++second;
    // If no second header turns up, the test stops here instead of building frames from the end of
    // the file.
    ASSERT_LT(second + 2, tone.size());
    Bytes frames;
    // Whole copies of everything from the second frame on are appended, so the result ends on a
    // complete copy and may run past 6,000,000 bytes.
    while (frames.size() < 6'000'000)
        frames.insert(frames.end(), tone.begin() + static_cast<long>(second), tone.end());
    const std::string mp3 = Write("long.mp3", frames);

    for (const std::string& path : {wav, mp3}) {
        SCOPED_TRACE(path);
        plat::Pcm pcm;
        ASSERT_TRUE(plat::DecodeSoundFile(path.c_str(), pcm));
        // The cap counts samples over all channels: 15 × 60 × 8000 × 1 = 7,200,000 for the WAV, 15
        // × 60 × 16000 × 2 = 28,800,000 for the stereo 16000 Hz MP3.
        EXPECT_EQ(pcm.samples.size(), 15u * 60 * static_cast<size_t>(pcm.rate * pcm.channels));
        EXPECT_EQ(pcm.DurationMs(), 15 * 60 * 1000);
    }
}

TEST_F(SoundTest, CompressedFormatsDecodeToTheirLength) {
    plat::Pcm mp3;
    ASSERT_TRUE(plat::DecodeSoundFile(kMp3.c_str(), mp3));
    EXPECT_EQ(mp3.rate, 16000);
    EXPECT_EQ(mp3.channels, 2);
    // Within 30 ms either way of half a second; an RMS over 1000 shows the tone is there, not just
    // silence of the right length.
    EXPECT_NEAR(mp3.DurationMs(), 500, 30);
    EXPECT_GT(Rms(mp3, 0), 1000);

    // Three Vorbis channels are left, centre, right: only the right one holds the tone.
    plat::Pcm ogg;
    ASSERT_TRUE(plat::DecodeSoundFile(kOgg.c_str(), ogg));
    EXPECT_EQ(ogg.rate, 8000);
    // The three Vorbis channels come out as two.
    EXPECT_EQ(ogg.channels, 2);
    EXPECT_NEAR(ogg.DurationMs(), 500, 30);
    EXPECT_GT(Rms(ogg, 1), 1000);
    // The left side must stay under a twentieth of the right's level, so the tone is not spread
    // onto the left.
    EXPECT_LT(Rms(ogg, 0), Rms(ogg, 1) / 20);
}

TEST_F(SoundTest, FormatIsToldByContentNotName) {
    const std::string wav = Write("tone.wav", SilenceWav(250));
    // The rate shows which data was read: only the MP3 decodes at 16000 Hz, while the Ogg and the
    // WAV both give 8000, so for them succeeding under the wrong name is what counts.
    const struct {
        std::string path;
        int rate;
    } cases[] = {
        {Copy(kMp3, "really-mp3.ogg"), 16000},
        {Copy(kOgg, "really-ogg.wav"), 8000},
        {Copy(wav, "really-wav.mp3"), 8000},
        {Copy(kMp3, "no-extension"), 16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        plat::Pcm pcm;
        ASSERT_TRUE(plat::DecodeSoundFile(c.path.c_str(), pcm));
        EXPECT_EQ(pcm.rate, c.rate);
    }
}

TEST_F(SoundTest, FilesThatAreNotSoundFail) {
    const std::string text = "Bonjour ! Ceci n'est pas un son.\n";
    Bytes fakeOgg = {'O', 'g', 'g', 'S'};
    // The Ogg signature followed by 3996 filler bytes: a file that merely starts like Ogg must
    // still fail.
    fakeOgg.resize(4000, 0x5A);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"text.mp3", Bytes(text.begin(), text.end())},
        {"empty.ogg", {}},
        {"empty.mp3", {}},
        {"garbage.ogg", fakeOgg},
        {"riff-only.wav", {'R', 'I', 'F', 'F'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Pcm pcm;
        EXPECT_FALSE(plat::DecodeSoundFile(Write(c.name, c.bytes).c_str(), pcm));
        // A failure leaves no samples behind.
        EXPECT_TRUE(pcm.samples.empty());
    }
    plat::Pcm pcm;
    // A missing file and a directory both fail as well.
    EXPECT_FALSE(plat::DecodeSoundFile((dir_ / "missing.mp3").c_str(), pcm));
    EXPECT_FALSE(plat::DecodeSoundFile(dir_.c_str(), pcm));
}

TEST_F(SoundTest, CutCompressedFilesKeepWhatCameBeforeTheCut) {
    for (const std::string& source : {kMp3, kOgg}) {
        Bytes whole(fs::file_size(source));
        std::ifstream(source, std::ios::binary)
            .read(reinterpret_cast<char*>(whole.data()),
                  static_cast<std::streamsize>(whole.size()));
        const long long full = DurationOf(source);
        // Cuts at a quarter, a half, three quarters and one byte short of the end.
        for (size_t keep :
             {whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4, whole.size() - 1}) {
            SCOPED_TRACE(source + ", first " + std::to_string(keep) + " bytes");
            const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(keep));
            const long long length = DurationOf(Write("cut", cut));
            // A cut file may fail outright and give -1, which still passes; it may never come out
            // longer than the whole.
            EXPECT_LE(length, full);
            // An MP3 is a run of independent frames: those before the cut still play.
            if (source == kMp3 && keep >= whole.size() / 2) {
                EXPECT_GT(length, 100);
            }
        }
    }
}

TEST_F(SoundTest, PlaySndReportsTheEndOnceItsLengthHasPassedAndNeverRestarts) {
    const std::string wav = Write("feedback.wav", SilenceWav(500));
    for (const std::string& path : {wav, kMp3, kOgg}) {
        SCOPED_TRACE(path);
        const long long length = DurationOf(path);
        ASSERT_GT(length, 400);
        // PlaySnd answers 0 while the sound plays and 1 once it has ended.
        EXPECT_EQ(PlaySnd(path.c_str(), 0), 0);
        // Asking again while it plays neither restarts it nor delays its end.
        for (long long t = 0; t + 150 < length; t += 150) {
            Delay(150);
            EXPECT_EQ(PlaySnd(path.c_str(), 0), 0);
        }
        Delay(static_cast<int>(length - 1 - (length - 1) / 150 * 150));
        EXPECT_EQ(PlaySnd(path.c_str(), 0), 0) << "1 ms before its end";
        Delay(1);
        EXPECT_EQ(PlaySnd(path.c_str(), 0), 1);
        Delay(5000);
        EXPECT_EQ(PlaySnd(path.c_str(), 0), 1) << "an ended sound does not start again";
        // StopSnd clears this sound's state so it does not carry into what follows.
        StopSnd(path.c_str());
    }
}

TEST_F(SoundTest, StopSndLetsTheSoundStartAnew) {
    const std::string path = Write("again.wav", SilenceWav(500));
    // After its end.
    EXPECT_EQ(PlaySnd(path.c_str(), 0), 0);
    // 600 ms is past the 500 ms length.
    Delay(600);
    EXPECT_EQ(PlaySnd(path.c_str(), 0), 1);
    StopSnd(path.c_str());
    // After StopSnd the same path plays again from the start.
    EXPECT_EQ(PlaySnd(path.c_str(), 0), 0);
    Delay(300);
    // In the middle: the new start counts from the second PlaySnd.
    StopSnd(path.c_str());
    EXPECT_EQ(PlaySnd(path.c_str(), 0), 0);
    // The 300 ms spent before the restart do not count: the end comes 500 ms after the second
    // PlaySnd.
    Delay(499);
    EXPECT_EQ(PlaySnd(path.c_str(), 0), 0);
    Delay(1);
    EXPECT_EQ(PlaySnd(path.c_str(), 0), 1);

    // A sound heard once is kept decoded: it plays again even if its file has gone.
    StopSnd(path.c_str());
    fs::remove(path);
    EXPECT_EQ(PlaySnd(path.c_str(), 0), 0);
}

TEST_F(SoundTest, SoundsThatCannotPlayEndAtOnce) {
    const std::string text = "pas un son";
    const std::string paths[] = {
        (dir_ / "missing.mp3").string(),
        Write("text.mp3", Bytes(text.begin(), text.end())),
        Write("empty.ogg", {}),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // A sound that cannot be decoded reports its end at once and keeps doing so, even after
        // StopSnd.
        EXPECT_EQ(PlaySnd(path.c_str(), 0), 1);
        EXPECT_EQ(PlaySnd(path.c_str(), 0), 1);
        StopSnd(path.c_str());
        EXPECT_EQ(PlaySnd(path.c_str(), 0), 1);
    }
    StopSnd((dir_ / "never-played.wav").c_str());  // unknown: nothing happens

    // A file that turns up after a failed try plays once the failure is forgotten.
    const std::string late = (dir_ / "late.wav").string();
    // The failure is remembered, so writing the file is not enough: the second call still reports
    // the end until StopSnd forgets it.
    EXPECT_EQ(PlaySnd(late.c_str(), 0), 1);
    Write("late.wav", SilenceWav(200));
    EXPECT_EQ(PlaySnd(late.c_str(), 0), 1);
    StopSnd(late.c_str());
    EXPECT_EQ(PlaySnd(late.c_str(), 0), 0);
}

}  // namespace
