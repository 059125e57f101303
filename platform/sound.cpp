// sound.cpp -- sound files (WAV, Ogg Vorbis, MP3) decoded into samples, and PlaySnd/StopSnd.
// The format is told by the file's first bytes, never by its name. Every file is untrusted:
// decoding stops cleanly at the first error and never keeps more than 15 minutes of sound.
#define OV_EXCLUDE_STATIC_CALLBACKS  // the header's unused static callbacks only draw warnings
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/internal.h"

namespace {

constexpr long long kMaxSeconds = 15 * 60;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 64;
// Decoded samples kept for sounds that are played again; the ones playing always stay.
constexpr long long kMaxCachedBytes = 256LL * 1024 * 1024;

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

// Appends decoded frames of `channels` interleaved samples to `out`, which has at most two
// channels: more are folded into stereo. `left` and `right` are the front channels; the others go
// to both sides at half weight, scaled so that the sum never clips. Returns false once the
// length limit is reached.
bool AppendFrames(plat::Pcm& out, const int16_t* samples, size_t frames, int channels, int left,
                  int right) {
    const long long maxFrames = static_cast<long long>(out.rate) * kMaxSeconds;
    const long long have = static_cast<long long>(out.samples.size()) / out.channels;
    bool room = true;
    if (have + static_cast<long long>(frames) >= maxFrames) {
        frames = static_cast<size_t>(maxFrames - have);
        room = false;
    }
    if (channels <= 2) {
        out.samples.insert(out.samples.end(), samples, samples + frames * channels);
        return room;
    }
    out.samples.reserve(out.samples.size() + frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* frame = samples + f * channels;
        long all = 0;
        for (int c = 0; c < channels; ++c) all += frame[c];
        const long others = all - frame[left] - frame[right];
        out.samples.push_back(static_cast<int16_t>((2L * frame[left] + others) / channels));
        out.samples.push_back(static_cast<int16_t>((2L * frame[right] + others) / channels));
    }
    return room;
}

bool BeginPcm(plat::Pcm& out, long rate, int channels) {
    if (rate < kMinRate || rate > kMaxRate || channels < 1 || channels > kMaxChannels) return false;
    out.rate = static_cast<int>(rate);
    out.channels = channels > 2 ? 2 : channels;
    return true;
}

uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// PCM WAV, 8 to 32 bits: `file` stands just after "RIFF....WAVE".
bool DecodeWav(FILE* file, long long fileSize, plat::Pcm& out) {
    int channels = 0, bits = 0;
    long rate = 0;
    unsigned char header[8];
    bool atData = false;
    for (int chunk = 0; chunk < 4096 && !atData; ++chunk) {
        if (std::fread(header, 1, 8, file) != 8) return false;
        const uint32_t size = Le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0 && channels == 0) {
            unsigned char format[40] = {};
            const size_t wanted = size < sizeof format ? size : sizeof format;
            if (size < 16 || std::fread(format, 1, wanted, file) != wanted) return false;
            unsigned tag = Le16(format);
            if (tag == 0xFFFE && size >= 40) tag = Le16(format + 24);  // extensible: the subformat
            channels = Le16(format + 2);
            rate = static_cast<long>(Le32(format + 4));
            bits = Le16(format + 14);
            if (tag != 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
            if (!BeginPcm(out, rate, channels)) return false;
            const long long rest = static_cast<long long>(size) - wanted + (size & 1);
            if (rest > 0 && std::fseek(file, static_cast<long>(rest), SEEK_CUR) != 0) return false;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (channels == 0) return false;
            atData = true;
        } else {
            // Chunks are padded to an even length. Seeking past the end is caught by the next read.
            if (std::fseek(file, static_cast<long>(size) + (size & 1), SEEK_CUR) != 0) return false;
        }
    }
    if (!atData) return false;

    const size_t bytesPerSample = static_cast<size_t>(bits / 8);
    const size_t frameBytes = bytesPerSample * channels;
    // A recording cut short, or one whose writer left the size at -1: play what is there.
    long long dataBytes = Le32(header + 4);
    const long long available = fileSize - std::ftell(file);
    if (dataBytes > available) dataBytes = available;
    const long long maxFrames = static_cast<long long>(out.rate) * kMaxSeconds;
    long long frames = dataBytes / static_cast<long long>(frameBytes);
    if (frames > maxFrames) frames = maxFrames;
    out.samples.reserve(static_cast<size_t>(frames) * out.channels);

    constexpr size_t kBlockFrames = 4096;
    std::vector<unsigned char> raw(kBlockFrames * frameBytes);
    std::vector<int16_t> block(kBlockFrames * channels);
    while (frames > 0) {
        const size_t wanted = frames < static_cast<long long>(kBlockFrames)
                                  ? static_cast<size_t>(frames)
                                  : kBlockFrames;
        const size_t got = std::fread(raw.data(), frameBytes, wanted, file);
        const size_t count = got * channels;
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* sample = raw.data() + i * bytesPerSample;
            if (bits == 8) {
                block[i] = static_cast<int16_t>((sample[0] - 128) * 256);
            } else {  // little-endian signed: its two most significant bytes
                block[i] = static_cast<int16_t>(Le16(sample + bytesPerSample - 2));
            }
        }
        AppendFrames(out, block.data(), got, channels, 0, 1);
        if (got < wanted) break;
        frames -= static_cast<long long>(got);
    }
    return true;
}

bool DecodeVorbis(const char* path, plat::Pcm& out) {
    OggVorbis_File vorbis;
    if (ov_fopen(path, &vorbis) != 0) return false;  // it closes what it opened on failure
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> closer(&vorbis, ov_clear);
    const vorbis_info* info = ov_info(&vorbis, -1);
    if (!info || !BeginPcm(out, info->rate, info->channels)) return false;
    const int channels = info->channels;
    const long rate = info->rate;
    // Vorbis orders three or more channels left, centre, right, ... except for quadraphony.
    const int right = channels >= 3 && channels != 4 ? 2 : 1;

    std::vector<int16_t> block(4096 * 8);
    int holes = 0;
    int current = -1;
    for (;;) {
        int section = 0;
        const long got = ov_read(&vorbis, reinterpret_cast<char*>(block.data()),
                                 static_cast<int>(block.size() * sizeof(int16_t)),
                                 std::endian::native == std::endian::big, 2, 1, &section);
        if (got == OV_HOLE && ++holes < 64) continue;  // a gap in the stream: the rest still plays
        if (got <= 0) break;                           // the end, or damage: keep what came before
        if (section != current) {
            // A chained stream may change its format: what follows it would play wrong.
            const vorbis_info* now = ov_info(&vorbis, section);
            if (!now || now->channels != channels || now->rate != rate) break;
            current = section;
        }
        const size_t frames = static_cast<size_t>(got) / (sizeof(int16_t) * channels);
        if (!AppendFrames(out, block.data(), frames, channels, 0, right)) break;
    }
    return true;
}

struct Mpg123Deleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

bool DecodeMp3(const char* path, plat::Pcm& out) {
    static const bool ready = mpg123_init() == MPG123_OK;  // needed by older library versions
    if (!ready) return false;
    int error = 0;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, &error));
    if (!handle) return false;
    mpg123_handle* mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);  // failures are answered, not printed
    // Signed 16-bit at whatever rate and channel count the file has.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path) != MPG123_OK) return false;

    std::vector<int16_t> block(16384);
    int channels = 0;
    long rate = 0;
    int idle = 0;
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mh, block.data(), block.size() * sizeof(int16_t), &done);
        if (result == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0, encoding = 0;
            if (mpg123_getformat(mh, &newRate, &newChannels, &encoding) != MPG123_OK ||
                encoding != MPG123_ENC_SIGNED_16)
                break;
            if (channels == 0) {
                if (!BeginPcm(out, newRate, newChannels)) return false;
                channels = newChannels;
                rate = newRate;
            } else if (newRate != rate || newChannels != channels) {
                break;  // a joined file whose second half differs: keep the first
            }
        }
        // The last samples come with MPG123_DONE, so they are kept before looking at the result.
        if (done > 0 && channels > 0) {
            idle = 0;
            const size_t frames = done / (sizeof(int16_t) * channels);
            if (!AppendFrames(out, block.data(), frames, channels, 0, 1)) break;
        }
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;  // the end, or damage
        if (done == 0 && ++idle > 1000) break;
    }
    return true;
}

bool Decode(const char* path, plat::Pcm& out) {
    struct stat info;
    // stat() first: opening a FIFO named like a sound would block.
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    unsigned char magic[12] = {};
    size_t got = 0;
    {
        FilePtr file(std::fopen(path, "rb"), std::fclose);
        if (!file) return false;
        got = std::fread(magic, 1, sizeof magic, file.get());
        if (got == 12 && std::memcmp(magic, "RIFF", 4) == 0 &&
            std::memcmp(magic + 8, "WAVE", 4) == 0)
            return DecodeWav(file.get(), static_cast<long long>(info.st_size), out);
    }
    if (got >= 4 && std::memcmp(magic, "OggS", 4) == 0) return DecodeVorbis(path, out);
    return DecodeMp3(path, out);
}

// A sound decoded once, ready to play again.
struct CachedSample {
    SAMPLE* sample = nullptr;
    long long durationMs = 0;
    long long bytes = 0;
    unsigned long long lastUse = 0;
};

// A sound PlaySnd has started, until StopSnd.
struct Started {
    int voice = -1;  // -1: no device voice, so the end is told by the clock
    long long startMillis = 0;
    long long durationMs = 0;
    bool ended = false;
};

// Never destroyed at exit: samples must go before Allegro does, through SoundShutdown.
std::map<std::string, CachedSample>& Samples() {
    static auto* samples = new std::map<std::string, CachedSample>;
    return *samples;
}
std::map<std::string, Started>& StartedSounds() {
    static auto* started = new std::map<std::string, Started>;
    return *started;
}
unsigned long long useCounter = 0;

SAMPLE* MakeSample(const plat::Pcm& pcm) {
    const size_t frames = pcm.samples.size() / pcm.channels;
    if (frames == 0 || frames > static_cast<size_t>(INT32_MAX)) return nullptr;
    SAMPLE* sample = create_sample(16, pcm.channels == 2, pcm.rate, static_cast<int>(frames));
    if (!sample) return nullptr;
    // Allegro's 16-bit samples are unsigned.
    auto* data = static_cast<uint16_t*>(sample->data);
    for (size_t i = 0; i < frames * pcm.channels; ++i)
        data[i] = static_cast<uint16_t>(static_cast<uint16_t>(pcm.samples[i]) ^ 0x8000u);
    return sample;
}

bool InUse(const std::string& path) {
    auto& started = StartedSounds();
    auto it = started.find(path);
    return it != started.end() && it->second.voice >= 0;
}

// Forgets the least recently played samples that no voice plays until the cache fits.
void TrimSamples() {
    auto& samples = Samples();
    for (;;) {
        long long bytes = 0;
        auto oldest = samples.end();
        for (auto it = samples.begin(); it != samples.end(); ++it) {
            bytes += it->second.bytes;
            if (!InUse(it->first) &&
                (oldest == samples.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        }
        if (bytes <= kMaxCachedBytes || oldest == samples.end()) return;
        destroy_sample(oldest->second.sample);
        samples.erase(oldest);
    }
}

// The sample of `path`, decoded on first use; null when it cannot be.
const CachedSample* SampleFor(const std::string& path) {
    auto& samples = Samples();
    auto it = samples.find(path);
    if (it == samples.end()) {
        plat::Pcm pcm;
        if (!plat::DecodeSoundFile(path.c_str(), pcm)) return nullptr;
        CachedSample cached;
        cached.sample = MakeSample(pcm);
        if (!cached.sample) return nullptr;
        cached.durationMs = pcm.DurationMs();
        cached.bytes = static_cast<long long>(pcm.samples.size() * sizeof(int16_t));
        it = samples.emplace(path, cached).first;
    }
    it->second.lastUse = ++useCounter;
    return &it->second;
}

bool HasEnded(Started& sound) {
    if (sound.ended) return true;
    if (sound.voice >= 0) {
        if (device::VoiceFinished(sound.voice)) {
            device::StopVoice(sound.voice);  // gives the voice back once, at its end
            sound.voice = -1;
            sound.ended = true;
        }
    } else if (device::Millis() - sound.startMillis >= sound.durationMs) {
        sound.ended = true;
    }
    return sound.ended;
}

}  // namespace

namespace plat {

bool DecodeSoundFile(const char* path, Pcm& out) {
    out = Pcm{};
    bool ok = false;
    try {
        ok = Decode(path, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok || out.samples.empty()) {
        out = Pcm{};
        return false;
    }
    return true;
}

void SoundShutdown() {
    for (auto& [path, sound] : StartedSounds())
        if (sound.voice >= 0) device::StopVoice(sound.voice);
    StartedSounds().clear();
    for (auto& [path, cached] : Samples()) destroy_sample(cached.sample);
    Samples().clear();
}

}  // namespace plat

int PlaySnd(const char* path, int /*flags*/) {
    if (!path) return 1;
    auto& started = StartedSounds();
    if (auto it = started.find(path); it != started.end()) return HasEnded(it->second) ? 1 : 0;

    Started sound;
    const CachedSample* cached = nullptr;
    try {
        cached = SampleFor(path);
    } catch (const std::bad_alloc&) {
        cached = nullptr;
    }
    if (!cached) {
        // Ended from the start, so that nobody waiting for its end waits forever.
        sound.ended = true;
        started.emplace(path, sound);
        return 1;
    }
    sound.voice = device::StartVoice(cached->sample);
    sound.startMillis = device::Millis();
    sound.durationMs = cached->durationMs;
    started.emplace(path, sound);
    TrimSamples();
    return 0;
}

void StopSnd(const char* path) {
    if (!path) return;
    auto& started = StartedSounds();
    auto it = started.find(path);
    if (it == started.end()) return;
    if (it->second.voice >= 0) device::StopVoice(it->second.voice);
    started.erase(it);
}
