// images.cpp -- picture files (JPEG, PNG, BMP, GIF) decoded into 32-bit bitmaps, and the animated
// GIF player. Every file is untrusted: sizes are checked before anything large is allocated.
#include <stb_image.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/internal.h"

namespace {

constexpr long long kMaxFileBytes = 64LL * 1024 * 1024;
constexpr int kMaxSide = 8192;
// One animation may hold this many pixels over all its frames (256 MiB once decoded).
constexpr long long kMaxAnimationPixels = 64LL * 1024 * 1024;
// What the GIF cache may keep at once; the picture being shown always stays.
constexpr size_t kMaxCachedPaths = 8;
constexpr long long kMaxCachedPixels = 128LL * 1024 * 1024;
// Browsers show GIF frames asking for less than this as 100 ms frames; the files expect it.
constexpr int kMinFrameDelayMs = 20;
constexpr int kDefaultFrameDelayMs = 100;

using Bytes = std::vector<unsigned char>;

struct AllegroBitmapDeleter {
    void operator()(BITMAP* bitmap) const { destroy_bitmap(bitmap); }
};
using OwnedAllegroBitmap = std::unique_ptr<BITMAP, AllegroBitmapDeleter>;

struct StbDeleter {
    void operator()(void* pixels) const { stbi_image_free(pixels); }
};

// The whole file, when it is a regular file of at most kMaxFileBytes. stat() first: opening a
// FIFO named like a picture would block.
bool ReadWholeFile(const char* path, Bytes& out) {
    struct stat info;
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size <= 0 || info.st_size > kMaxFileBytes) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return false;
    out.resize(static_cast<size_t>(info.st_size));
    out.resize(std::fread(out.data(), 1, out.size(), file.get()));
    return !out.empty();
}

bool StartsWith(const Bytes& bytes, const char* magic, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

bool IsGif(const Bytes& bytes) {
    return StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6);
}

// Only the four formats pictures come in: the decoder would also take TGA, which has no
// signature, and so would read arbitrary bytes as a picture.
bool IsKnownPicture(const Bytes& bytes) {
    return StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8) || StartsWith(bytes, "\xff\xd8\xff", 3) ||
           StartsWith(bytes, "BM", 2) || IsGif(bytes);
}

bool SideOk(int side) { return side > 0 && side <= kMaxSide; }

// Width and height from the header alone, before any pixel is decoded.
bool HeaderSize(const Bytes& bytes, int& width, int& height) {
    int components = 0;
    if (!IsKnownPicture(bytes) || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                               &components))
        return false;
    return SideOk(width) && SideOk(height);
}

unsigned char OverWhite(unsigned channel, unsigned alpha) {
    return static_cast<unsigned char>((channel * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// RGBA pixels laid over a white page, as a new 32-bit memory bitmap.
BITMAP* RgbaToBitmap(const unsigned char* rgba, int width, int height) {
    BITMAP* bitmap = create_bitmap_ex(32, width, height);
    if (!bitmap) return nullptr;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bitmap->line[y]);
        const unsigned char* pixel = rgba + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            line[x] = static_cast<uint32_t>(makecol32(OverWhite(pixel[0], alpha),
                                                      OverWhite(pixel[1], alpha),
                                                      OverWhite(pixel[2], alpha)));
        }
    }
    return bitmap;
}

BITMAP* DecodeStill(const Bytes& bytes) {
    int width = 0, height = 0, components = 0;
    if (!HeaderSize(bytes, width, height)) return nullptr;
    std::unique_ptr<unsigned char, StbDeleter> rgba(stbi_load_from_memory(
        bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components, 4));
    if (!rgba || !SideOk(width) || !SideOk(height)) return nullptr;
    return RgbaToBitmap(rgba.get(), width, height);
}

// Skips the data sub-blocks starting at `pos`; false when the file ends first.
bool SkipSubBlocks(const Bytes& bytes, size_t& pos) {
    while (pos < bytes.size()) {
        const size_t length = bytes[pos++];
        if (length == 0) return true;
        pos += length;
    }
    return false;
}

// Walks the GIF's blocks the way the decoder will and counts its frames, so that an animation
// too large to keep is refused before it is decoded. It also rewrites the disposal "restore to
// previous" as "restore to background": this decoder's handling of the former reads outside its
// buffers, and its handling of the latter already restores what was there before the frame.
int CountGifFramesAndFixDisposal(Bytes& bytes) {
    constexpr size_t kScreenDescriptorEnd = 13;
    if (!IsGif(bytes) || bytes.size() < kScreenDescriptorEnd) return 0;
    size_t pos = kScreenDescriptorEnd;
    const unsigned char screenFlags = bytes[10];
    if (screenFlags & 0x80) pos += 3u << ((screenFlags & 7) + 1);
    int frames = 0;
    while (pos < bytes.size()) {
        const unsigned char block = bytes[pos++];
        if (block == 0x21) {  // extension
            if (pos >= bytes.size()) break;
            const unsigned char label = bytes[pos++];
            if (label == 0xF9 && pos + 1 < bytes.size() && bytes[pos] == 4) {
                unsigned char& flags = bytes[pos + 1];
                if (((flags >> 2) & 7) == 3)
                    flags = static_cast<unsigned char>((flags & ~0x1C) | (2 << 2));
            }
            if (!SkipSubBlocks(bytes, pos)) break;
        } else if (block == 0x2C) {  // image descriptor
            if (pos + 9 > bytes.size()) break;
            ++frames;
            const unsigned char imageFlags = bytes[pos + 8];
            pos += 9;
            if (imageFlags & 0x80) pos += 3u << ((imageFlags & 7) + 1);
            ++pos;  // LZW minimum code size
            if (!SkipSubBlocks(bytes, pos)) break;
        } else {
            break;  // trailer, or something the decoder stops at too
        }
    }
    return frames;
}

// The decoded frames of one path, kept between calls of ShowGIFAdjust.
struct Animation {
    std::vector<OwnedAllegroBitmap> frames;
    std::vector<long long> frameEnds;  // cumulative delays in ms: frame i shows until frameEnds[i]
    long long startMillis = 0;
    long long pixels = 0;
    unsigned long long lastUse = 0;
    bool failed = false;  // unreadable: drawn as nothing until the next start retries
};

// The frames of an animated GIF; false when it is not one that can be kept.
bool DecodeAnimation(Bytes& bytes, Animation& animation) {
    int width = 0, height = 0;
    if (!IsGif(bytes) || !HeaderSize(bytes, width, height)) return false;
    const int counted = CountGifFramesAndFixDisposal(bytes);
    if (counted < 2 || static_cast<long long>(width) * height * counted > kMaxAnimationPixels)
        return false;
    int* delays = nullptr;
    int frames = 0, components = 0;
    std::unique_ptr<unsigned char, StbDeleter> rgba(
        stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &width,
                                  &height, &frames, &components, 4));
    std::unique_ptr<int, decltype(&std::free)> ownedDelays(delays, std::free);
    if (!rgba || !delays || frames < 1 || frames > counted || !SideOk(width) || !SideOk(height))
        return false;
    const size_t frameBytes = static_cast<size_t>(width) * height * 4;
    long long end = 0;
    for (int i = 0; i < frames; ++i) {
        OwnedAllegroBitmap frame(RgbaToBitmap(rgba.get() + frameBytes * i, width, height));
        if (!frame) return false;
        animation.frames.push_back(std::move(frame));
        end += delays[i] < kMinFrameDelayMs ? kDefaultFrameDelayMs : delays[i];
        animation.frameEnds.push_back(end);
    }
    animation.pixels = static_cast<long long>(width) * height * frames;
    return true;
}

Animation LoadAnimation(const char* path) {
    Animation animation;
    Bytes bytes;
    if (ReadWholeFile(path, bytes)) {
        if (!DecodeAnimation(bytes, animation)) {
            // A still picture, a single-frame GIF, or an animation too large to keep: its first
            // frame is still worth showing.
            animation = Animation{};
            if (BITMAP* still = DecodeStill(bytes)) {
                animation.pixels = static_cast<long long>(still->w) * still->h;
                animation.frames.emplace_back(still);
                animation.frameEnds.push_back(kDefaultFrameDelayMs);
            }
        }
    }
    animation.failed = animation.frames.empty();
    return animation;
}

// Never destroyed at exit: its bitmaps must go before Allegro does, through ImagesShutdown.
std::map<std::string, Animation>& GifCache() {
    static auto* cache = new std::map<std::string, Animation>;
    return *cache;
}
unsigned long long useCounter = 0;

// Drops the least recently shown paths until the cache is within its limits, keeping `keep`.
void TrimCache(const std::string& keep) {
    auto& cache = GifCache();
    for (;;) {
        long long pixels = 0;
        auto oldest = cache.end();
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            pixels += it->second.pixels;
            if (it->first != keep &&
                (oldest == cache.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        }
        if ((cache.size() <= kMaxCachedPaths && pixels <= kMaxCachedPixels) ||
            oldest == cache.end())
            return;
        cache.erase(oldest);
    }
}

void DrawStretched(BITMAP* bitmap, int x, int y, int width, int height) {
    if (bitmap && plat::frame && width > 0 && height > 0)
        plat::StretchInto(bitmap, plat::frame, x, y, width, height);
}

}  // namespace

namespace plat {

BITMAP* LoadPictureFile(const char* path) {
    try {
        Bytes bytes;
        return ReadWholeFile(path, bytes) ? DecodeStill(bytes) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ImagesShutdown() { GifCache().clear(); }

}  // namespace plat

Bitmap* GetDataIMG(const char* path, int /*flags*/) {
    return AsHandle(plat::LoadPictureFile(path));
}

void ShowPictureAdjust(const char* path, int x, int y, int width, int height) {
    OwnedAllegroBitmap picture(plat::LoadPictureFile(path));
    DrawStretched(picture.get(), x, y, width, height);
}

void ShowGIFAdjust(const char* path, int x, int y, int width, int height, int* frameState) {
    int ownState = -1;
    if (!frameState) frameState = &ownState;
    if (!path) {
        *frameState = 0;
        return;
    }
    auto& cache = GifCache();
    bool starting = *frameState < 0;
    auto it = cache.find(path);
    if (it != cache.end() && it->second.failed && starting) {
        cache.erase(it);  // a new start looks at the file again
        it = cache.end();
    }
    if (it == cache.end()) {
        try {
            it = cache.emplace(path, LoadAnimation(path)).first;
        } catch (const std::bad_alloc&) {
            *frameState = 0;
            return;
        }
        starting = true;
        TrimCache(path);
    }
    Animation& animation = it->second;
    animation.lastUse = ++useCounter;
    *frameState = 0;
    if (animation.failed) return;

    const long long now = ClockMillis();
    if (starting) animation.startMillis = now;
    size_t index = 0;
    if (animation.frames.size() > 1) {
        const long long cycle = animation.frameEnds.back();
        long long t = (now - animation.startMillis) % cycle;
        if (t < 0) t += cycle;  // the clock went back: stay within the loop
        index = static_cast<size_t>(
            std::upper_bound(animation.frameEnds.begin(), animation.frameEnds.end(), t) -
            animation.frameEnds.begin());
        index = std::min(index, animation.frames.size() - 1);
    }
    *frameState = static_cast<int>(index);
    DrawStretched(animation.frames[index].get(), x, y, width, height);
}

void FreeGIFS() { plat::ImagesShutdown(); }
