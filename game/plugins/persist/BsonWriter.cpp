/*
 * Builds a BSON document in one byte buffer: the constructor leaves room for the total length,
 * each field call appends a type byte, a zero-terminated name and the value, and Finish adds the
 * end byte and fills in the length. Fields land in call order, and repeated names are not
 * detected.
 */
#include "plugins/persist/BsonWriter.h"

#include <charconv>
#include <cstring>
#include <string>

namespace game {

namespace {
constexpr uint8_t kDouble = 0x01, kArray = 0x04, kBool = 0x08, kNull = 0x0A, kInt32 = 0x10, kInt64 = 0x12;
}

BsonWriter::BsonWriter() : BsonWriter(std::vector<uint8_t>()) {}

BsonWriter::BsonWriter(std::vector<uint8_t> reuse) : _bytes(std::move(reuse)) {
    // clear keeps the capacity, so a reused buffer that is already large enough makes the reserve
    // below do nothing.
    _bytes.clear();
    // A level record with its two board arrays fits, so a save grows the buffer once.
    _bytes.reserve(512);
    Raw32(0);
}

// The name ends at its first zero byte for a reader, so it must not contain one.
void BsonWriter::Header(uint8_t type, std::string_view name) {
    _bytes.push_back(type);
    _bytes.insert(_bytes.end(), name.begin(), name.end());
    _bytes.push_back(0);
}

// Lowest byte first, whatever the machine's own order: 258 is written as 2, 1, 0, 0.
void BsonWriter::Raw32(int32_t value) {
    auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) _bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void BsonWriter::Raw64(uint64_t value) {
    for (int i = 0; i < 8; ++i) _bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

BsonWriter& BsonWriter::Int32(std::string_view name, int32_t value) {
    Header(kInt32, name);
    Raw32(value);
    return *this;
}

BsonWriter& BsonWriter::Int64(std::string_view name, int64_t value) {
    Header(kInt64, name);
    Raw64(static_cast<uint64_t>(value));
    return *this;
}

BsonWriter& BsonWriter::Double(std::string_view name, double value) {
    Header(kDouble, name);
    uint64_t bits = 0;  // std::bit_cast, which the browser build's library lacks
    std::memcpy(&bits, &value, sizeof bits);
    Raw64(bits);
    return *this;
}

BsonWriter& BsonWriter::Bool(std::string_view name, bool value) {
    Header(kBool, name);
    _bytes.push_back(value ? 1 : 0);
    return *this;
}

BsonWriter& BsonWriter::Int32Array(std::string_view name, const std::optional<std::vector<int32_t>>& values) {
    if (!values) {
        Header(kNull, name);
        return *this;
    }
    // Written in place, with the keys "0", "1", … from a stack buffer: the board's two arrays go
    // out with every save of a move.
    Header(kArray, name);
    // The array's length counts its own four bytes and the end byte. One element takes 4 + (1 + 2
    // + 4) + 1 = 12 bytes.
    const size_t start = _bytes.size();
    Raw32(0);
    char key[12];
    for (size_t i = 0; i < values->size(); ++i) {
        const auto end = std::to_chars(key, key + sizeof key, i).ptr;
        Int32(std::string_view(key, size_t(end - key)), (*values)[i]);
    }
    _bytes.push_back(0);
    const auto size = static_cast<uint32_t>(_bytes.size() - start);
    for (int i = 0; i < 4; ++i) _bytes[start + size_t(i)] = static_cast<uint8_t>(size >> (8 * i));
    return *this;
}

// Must be called once, last. A document without fields comes out as 5 bytes: the length 5 and the
// end byte.
std::vector<uint8_t> BsonWriter::Finish() {
    _bytes.push_back(0);
    auto size = static_cast<uint32_t>(_bytes.size());
    for (int i = 0; i < 4; ++i) _bytes[i] = static_cast<uint8_t>(size >> (8 * i));
    return std::move(_bytes);
}

}  // namespace game
