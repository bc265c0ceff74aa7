/*
 * Hashes a byte string with MD5 and returns the digest as hex text. Md5Hex passes the whole
 * 64-byte blocks to Block straight from the input, then one or two padded blocks built on the
 * stack, and prints the state words last. Each Block call mixes its 64 bytes into the state left
 * by the call before, so blocks must go in message order and each digest needs a fresh Md5.
 */
#include "engine/format/Md5.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace eng {

namespace {

// MD5 as RFC 1321 defines it, written out so that every build (the browser's too) has the same
// digest without a crypto library. It signs requests; it protects nothing.
struct Md5 {
    std::array<uint32_t, 4> state{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

    // `s` must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; kShift
    // holds only 4 to 23.
    static uint32_t Rotate(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

    void Block(const unsigned char* p) {
        // Per-round shift amounts and the sine-derived constants of the RFC, in step order.
        static constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        static constexpr uint32_t kSine[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        uint32_t x[16];
        // Words are built low byte first by shifts, whatever the machine's byte order: bytes 01 02
        // 03 04 give 0x04030201.
        for (int i = 0; i < 16; ++i)
            x[i] = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16 |
                   uint32_t(p[4 * i + 3]) << 24;
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int k;
            // Each round reads all 16 words once in its own order. In the second round, i = 16
            // gives k = 81 % 16 = 1 and i = 17 gives k = 6.
            switch (i / 16) {
                case 0: f = (b & c) | (~b & d); k = i; break;
                case 1: f = (d & b) | (~d & c); k = (5 * i + 1) % 16; break;
                case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
                default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
            }
            // Computed before the words shift along, because it needs the old b. The unsigned sums
            // wrap modulo 2^32, as the algorithm requires.
            uint32_t next = b + Rotate(a + f + kSine[i] + x[k], kShift[i]);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        // The result is added to the old state, not stored over it; this chains the blocks
        // together.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }
};

}  // namespace

std::string Md5Hex(std::string_view data) {
    Md5 md5;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t whole = data.size() / 64 * 64;
    for (size_t at = 0; at < whole; at += 64) md5.Block(bytes + at);
    // The tail, a 1 bit, zeros up to 56 bytes modulo 64, and the length in bits, little-endian.
    unsigned char tail[128] = {};
    size_t rest = data.size() - whole;
    // Skipped when nothing is left over, as an empty view may hold a null pointer.
    if (rest) std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the length take 9 bytes: 55 left over just fill one block, 56 need a
    // second.
    size_t tailSize = rest < 56 ? 64 : 128;
    uint64_t bits = uint64_t(data.size()) * 8;
    for (int i = 0; i < 8; ++i) tail[tailSize - 8 + size_t(i)] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t at = 0; at < tailSize; at += 64) md5.Block(tail + at);

    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Digest bytes leave each word low byte first, so a word 0x67452301 prints as "01234567".
        auto byte = static_cast<unsigned char>(md5.state[size_t(i / 4)] >> (8 * (i % 4)));
        hex[size_t(2 * i)] = kHex[byte >> 4];
        hex[size_t(2 * i + 1)] = kHex[byte & 0xF];
    }
    return hex;
}

}  // namespace eng
