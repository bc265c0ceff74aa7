#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Test sounds made on the spot, and an independent measure of an Ogg Vorbis file's length.
namespace sound_files {

// A mono 16-bit PCM WAV of `samples` samples of a quiet sine.
inline void WriteWav(const std::filesystem::path& file, int sampleRate, int samples) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char(v >> 8));
    };
    std::string data;
    for (int i = 0; i < samples; ++i) u16(data, uint16_t(int16_t(3000 * std::sin(i * 0.05))));
    std::string out = "RIFF";
    u32(out, uint32_t(36 + data.size()));
    out += "WAVEfmt ";
    u32(out, 16);
    u16(out, 1);  // PCM
    u16(out, 1);  // mono
    u32(out, uint32_t(sampleRate));
    u32(out, uint32_t(sampleRate * 2));
    u16(out, 2);
    u16(out, 16);
    out += "data";
    u32(out, uint32_t(data.size()));
    out += data;
    std::ofstream(file, std::ios::binary) << out;
}

// Seconds of an Ogg Vorbis file, from the granule position of its last page (the total sample
// count) and the rate in its identification header.
inline double OggSeconds(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(bytes[at + size_t(i)]);
        return v;
    };
    size_t id = bytes.find("\x01vorbis");
    size_t last = bytes.rfind("OggS");
    if (id == std::string::npos || last == std::string::npos) return -1;
    double rate = double(le(id + 12, 4));
    return double(le(last + 6, 8)) / rate;
}

}  // namespace sound_files
