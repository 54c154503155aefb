/*
 * Draws the company mark as PNG bytes with no image library: companyMarkPng rasterises RGB rows,
 * storedZlib wraps them in an uncompressed zlib stream, and putChunk frames the header, data and
 * end chunks, each with its length and CRC-32. The only shared state is the CRC lookup table,
 * which is built once on the first call and reused after that.
 */
#include "report/templates/png_mark.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace molvik::templates {
namespace {

std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBigEndian(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    // The length field counts only the data, while the CRC covers the four type bytes plus the
    // data. For IEND this means length 0 and a CRC over the type alone.
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBigEndian(out, crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) blocks: small marks need no deflate.
std::vector<unsigned char> storedZlib(const std::vector<unsigned char>& raw)
{
    std::vector<unsigned char> out{0x78, 0x01};
    std::size_t offset = 0;
    // A do-while, so empty input still yields one final block of length 0. Each block holds at
    // most 65535 bytes: its length little-endian, then that length's ones' complement. A
    // 12352-byte image (size 64, i.e. 64 rows of 193 bytes) fits in one block with length bytes
    // 0x40, 0x30.
    do {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<unsigned char>(length & 0xFF));
        out.push_back(static_cast<unsigned char>(length >> 8));
        out.push_back(static_cast<unsigned char>(~length & 0xFF));
        out.push_back(static_cast<unsigned char>((~length >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
        offset += length;
    } while (offset < raw.size());
    // Adler-32 of the uncompressed bytes, appended big-endian as the zlib trailer.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

}  // namespace

std::vector<unsigned char> companyMarkPng(int size, std::uint32_t rgb)
{
    // Coordinates are normalised so the disc has radius 1. For size 64, centre is 31.5 and radius
    // 31, leaving about a pixel of white margin. Corner pixel (0,0) gives dx = dy ≈ -1.016, so it
    // falls outside the disc.
    const double centre = (size - 1) / 2.0;
    const double radius = size / 2.0 - 1;
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(size) * (size * 3 + 1));
    for (int y = 0; y < size; ++y) {
        // Each row starts with a filter-type byte, which is why the reserve above allows size*3+1
        // bytes per row.
        raw.push_back(0);  // filter: none
        for (int x = 0; x < size; ++x) {
            const double dx = (x - centre) / radius, dy = (y - centre) / radius;
            const bool inDisc = dx * dx + dy * dy <= 1.0;
            // A house: roof triangle over a square body, both white.
            const bool roof = dy >= -0.55 && dy <= -0.05 && std::abs(dx) <= (dy + 0.55) * 1.1;
            const bool body = dy > -0.05 && dy <= 0.5 && std::abs(dx) <= 0.38;
            const bool door = dy > 0.15 && dy <= 0.5 && std::abs(dx) <= 0.1;
            std::uint32_t colour = 0xFFFFFF;
            // Only disc pixels outside the house take rgb. The door is cut out of the body, so it
            // shows the disc colour. The roof's base half-width of 0.55 is wider than the body's
            // 0.38, which gives the roof eaves.
            if (inDisc && !((roof || body) && !door))
                colour = rgb;
            raw.push_back(static_cast<unsigned char>(colour >> 16));
            raw.push_back(static_cast<unsigned char>(colour >> 8));
            raw.push_back(static_cast<unsigned char>(colour));
        }
    }
    std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<std::uint32_t>(size));
    putBigEndian(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", storedZlib(raw));
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace molvik::templates
