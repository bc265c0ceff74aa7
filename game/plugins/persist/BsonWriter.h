#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace game {

// Writes one BSON document field by field, so every field keeps the BSON type and the position the
// record gives it (an int64 stays int64 even when its value is small).
class BsonWriter {
public:
    BsonWriter();
    // Writes into `reuse`, whatever it held, keeping its capacity: a save per move then needs no
    // new buffer once the first has grown.
    explicit BsonWriter(std::vector<uint8_t> reuse);
    BsonWriter& Int32(std::string_view name, int32_t value);
    BsonWriter& Int64(std::string_view name, int64_t value);
    BsonWriter& Double(std::string_view name, double value);
    BsonWriter& Bool(std::string_view name, bool value);
    // An array of int32, or null when unset.
    BsonWriter& Int32Array(std::string_view name, const std::optional<std::vector<int32_t>>& values);
    // Closes the document; the writer is spent afterwards.
    std::vector<uint8_t> Finish();

private:
    void Header(uint8_t type, std::string_view name);
    void Raw32(int32_t value);
    void Raw64(uint64_t value);
    std::vector<uint8_t> _bytes;
};

}  // namespace game
