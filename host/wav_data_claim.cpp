/*
 * Reads a RIFF WAVE header straight from a stream to learn three things: the data chunk's declared
 * size, how many bytes the file really holds from that chunk on, and the fmt chunk's block
 * alignment. readWavDataClaim first checks the 12-byte RIFF/WAVE preamble. It then seeks from one
 * chunk header to the next until it reaches the data chunk or the file ends. The helpers in the
 * unnamed namespace read raw bytes and decode little-endian sizes.
 */
#include "host/wav_data_claim.h"

#include <array>
#include <string_view>

namespace zantrel::host {

namespace {

constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;
// A real header holds a handful of chunks before its data; a file of endless
// empty chunks is not worth walking.
constexpr int kMaxChunksBeforeData = 4096;

uint32_t littleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool readBytes(std::istream& in, unsigned char* into, std::streamsize count) {
    in.read(reinterpret_cast<char*>(into), count);
    return in.gcount() == count;
}

}  // namespace

std::optional<WavDataClaim> readWavDataClaim(std::istream& in) {
    // The total length is measured up front so that heldBytes can be computed and so that no chunk
    // header is read past the end.
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 12) return std::nullopt;
    std::array<unsigned char, 12> riff{};
    if (!readBytes(in, riff.data(), 12) || std::string_view(reinterpret_cast<const char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(riff.data() + 8), 4) != "WAVE") {
        return std::nullopt;
    }
    WavDataClaim claim;
    uint64_t at = 12;
    // The walk stops once a full 8-byte chunk header no longer fits in the file.
    for (int chunk = 0; chunk < kMaxChunksBeforeData && at + 8 <= static_cast<uint64_t>(length); ++chunk) {
        std::array<unsigned char, 8> head{};
        in.seekg(static_cast<std::streamoff>(at));
        if (!readBytes(in, head.data(), 8)) return std::nullopt;
        const std::string_view id(reinterpret_cast<const char*>(head.data()), 4);
        const uint32_t size = littleEndian32(head.data() + 4);
        const uint64_t body = at + 8;
        if (id == "fmt " && size >= 14) {
            std::array<unsigned char, 14> fmt{};
            // The block alignment is bytes 12 and 13 of the fmt body, little-endian. A short read
            // leaves it at 0.
            if (readBytes(in, fmt.data(), 14)) claim.blockAlign = static_cast<uint32_t>(fmt[12]) | fmt[13] << 8;
        } else if (id == "data") {
            if (size == kUnknownSize) return std::nullopt;
            claim.claimedBytes = size;
            // Counted from the chunk body to the end of the file. A 1000-byte file whose data body
            // starts at 44 holds 956, and cutShort compares that against claimedBytes.
            claim.heldBytes = static_cast<uint64_t>(length) - body;
            return claim;
        }
        // A body of odd size is followed by one pad byte. A size-25 chunk at offset 36 puts the
        // next header at 36 + 8 + 25 + 1 = 70.
        at = body + size + (size & 1u);
    }
    return std::nullopt;
}

}  // namespace zantrel::host
