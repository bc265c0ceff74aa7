#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PlinthNS {

struct StaticInfo;

// Event parameters in the order given; a value of none is left out of the record.
using PlinthParams = std::vector<std::pair<std::string, std::optional<std::string>>>;

// One field of a record, or a parameter of an event that always has its text.
struct LogField {
    std::string_view key;
    std::string_view value;
};

// The fields every record opens with, in order: the event's parameters as a JSON object, its name,
// the time and its sequence number, taken when it is made; an empty one is left out. The texts of
// the time and the number are kept inside, so it is made where it is used and not copied.
class LogOpening {
public:
    LogOpening(std::string_view eventName, std::string_view valueText);
    LogOpening(const LogOpening&) = delete;
    LogOpening& operator=(const LogOpening&) = delete;
    std::span<const LogField> Fields() const { return {_fields, _count}; }

private:
    void Add(std::string_view key, std::string_view value);
    char _time[16];
    char _index[16];
    LogField _fields[4];
    size_t _count = 0;
};

// Appends the parameters that have a text to `out` as one JSON object, in the order given; a later
// parameter of the same key takes the earlier one's place.
void AppendValueText(std::string& out, const PlinthParams& params);
void AppendValueText(std::string& out, std::span<const LogField> params);

// One analytics event as a flat record of texts. Items may be made on any thread: the sequence
// number is taken under a lock.
class PlinthLogItem {
public:
    explicit PlinthLogItem(std::string_view eventName);
    PlinthLogItem(std::string_view eventName, const PlinthParams& params);
    PlinthLogItem(std::string_view eventName, const std::map<std::string, std::string>& params);

    // The record, in the order its keys were added; every value is a non-empty text.
    std::vector<std::pair<std::string, std::string>> data;

    // The static-information keys, added when the item goes into a batch.
    void AddStaticInfo(const StaticInfo& info);
    const std::string* Find(std::string_view key) const;

    // The number the next item will get.
    static int32_t NextIndex();
    // A new run numbers its events from 0 again.
    static void RestartSequence();

    // The next number in the sequence; any thread.
    static int32_t TakeIndex();

private:
    friend class LogQueue;
    PlinthLogItem() = default;
    void Open(std::string_view eventName, std::string_view valueText);
    void Add(std::string key, const std::string& value);
};

}  // namespace PlinthNS
