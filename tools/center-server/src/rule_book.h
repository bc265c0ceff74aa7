#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "json_fields.h"

namespace center {

// The center's configuration as the operator wrote it: the "data" member of every rule answer.
// It is checked once, when loaded, against everything the game's center needs to open, so that a
// typo in the file stops the server at start instead of silently closing the center on phones.
class RuleBook {
 public:
  // Throws FormatError naming the file and the offending member.
  static RuleBook FromFile(const std::string& path);
  static RuleBook FromJson(Json data);

  const Json& Data() const { return _data; }
  const std::string& ConfigVersion() const { return _configVersion; }
  // Cash-out amount in cents of the item called `name`, or none when the rules have no such item.
  std::optional<std::int32_t> ItemValue(std::string_view name) const;

 private:
  RuleBook(Json data, std::string configVersion, std::map<std::string, std::int32_t, std::less<>> itemValues);

  Json _data;
  std::string _configVersion;
  std::map<std::string, std::int32_t, std::less<>> _itemValues;
};

}  // namespace center
