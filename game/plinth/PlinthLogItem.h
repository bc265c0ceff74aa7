#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PlinthNS {

struct StaticInfo;

// Event parameters in the order given; a value of none is left out of the record.
using PlinthParams = std::vector<std::pair<std::string, std::optional<std::string>>>;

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

private:
    void Add(std::string key, const std::string& value);
    static int32_t TakeIndex();
};

}  // namespace PlinthNS
