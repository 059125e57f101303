// zorbi-png2bmp IN.png OUT.bmp
//
// Build helper for the pictures packed into the program: reads a PNG,
// lays any transparency over white and writes an uncompressed 24-bit
// bottom-up BMP, the format the datafile packer reads best.

#include <stb_image.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
}

// One colour channel of an RGBA pixel blended over a white page.
unsigned char over_white(unsigned char channel, unsigned char alpha)
{
    const unsigned value = channel * alpha + 255u * (255u - alpha);
    return static_cast<unsigned char>((value + 127u) / 255u);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "zorbi-png2bmp: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: zorbi-png2bmp IN.png OUT.bmp");
    const std::string in_path = argv[1];
    const std::string out_path = argv[2];

    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load(in_path.c_str(), &width, &height, &channels_in_file, 4), stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        return fail("cannot read " + in_path + ": " + (reason ? reason : "unknown error"));
    }
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return fail(in_path + ": unsupported picture size");

    const std::uint32_t row_bytes = static_cast<std::uint32_t>(width) * 3u;
    const std::uint32_t stride = (row_bytes + 3u) & ~3u;
    const std::uint32_t image_bytes = stride * static_cast<std::uint32_t>(height);
    const std::uint32_t header_bytes = 14u + 40u;

    std::vector<unsigned char> out;
    out.reserve(header_bytes + image_bytes);
    // File header.
    out.push_back('B');
    out.push_back('M');
    put32(out, header_bytes + image_bytes); // file size
    put16(out, 0);                          // reserved
    put16(out, 0);                          // reserved
    put32(out, header_bytes);               // offset of the pixels
    // Information header.
    put32(out, 40);                                   // size of this header
    put32(out, static_cast<std::uint32_t>(width));    // width
    put32(out, static_cast<std::uint32_t>(height));   // positive height: bottom-up rows
    put16(out, 1);                                    // planes
    put16(out, 24);                                   // bits per pixel
    put32(out, 0);                                    // no compression
    put32(out, image_bytes);                          // size of the pixel data
    put32(out, 2835);                                 // 72 dpi, horizontally
    put32(out, 2835);                                 // and vertically
    put32(out, 0);                                    // no palette
    put32(out, 0);                                    // all colours important

    const unsigned char* rgba = pixels.get();
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* row = rgba + static_cast<std::size_t>(y) * width * 4u;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + static_cast<std::size_t>(x) * 4u;
            out.push_back(over_white(p[2], p[3])); // blue
            out.push_back(over_white(p[1], p[3])); // green
            out.push_back(over_white(p[0], p[3])); // red
        }
        for (std::uint32_t pad = row_bytes; pad < stride; ++pad)
            out.push_back(0);
    }

    std::ofstream file(out_path, std::ios::binary | std::ios::trunc);
    if (!file)
        return fail("cannot create " + out_path);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file)
        return fail("cannot write " + out_path);
    return 0;
}
