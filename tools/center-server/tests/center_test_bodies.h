/*
 * Supplies the secret, rules and request bodies shared by the tests, so that signing and serving
 * agree on the same data. The request builders return Json that a test can change before dumping
 * it, while the track builder returns finished text.
 */
#pragma once

#include <string>

#include "json_fields.h"
#include "rule_book.h"

namespace center::testing_bodies {

inline constexpr const char* kSecret = "0123456789abcdefgh";

// CENTER_SAMPLE_RULES is a path that the build has to define.
inline RuleBook SampleRules() { return RuleBook::FromFile(CENTER_SAMPLE_RULES); }

// A rule request as the game builds it.
inline Json RuleRequestBody() {
  // Every single value is a text, even the flag and the timestamp.
  return Json{{"device_id", "d-42"},
              {"idfa", "00000000-0000-0000-0000-000000000000"},
              {"isVPN", "false"},
              {"timezone", "+8"},
              {"channel", "google"},
              {"device_info",
               {{"country", "US"},
                {"language", "English"},
                {"brand", ""},
                {"model", "Pixel 7"},
                {"system", "android"},
                {"system_ver", "Android OS 14"}}},
              {"package_info", {{"pn", "com.example.linkfall"}, {"game_version", "1.0.0"}, {"game_id", "linkfall"}}},
              {"sdk_version", "v0.0.4"},
              {"timestamp", "1718000000000"}};
}

// A cash-out request for the sample rules' item g0 (10000 cents).
inline Json ReviewBody(const std::string& itemName = "g0", int itemValue = 10000, int amount = 12345) {
  // Unlike in the rule request, amount and item_value are JSON numbers here. The defaults form an
  // acceptable request, as 12345 covers the item's 10000.
  return Json{{"game_id", "linkfall"},
              {"pn", "com.example.linkfall"},
              {"device_id", "d-42"},
              {"cash_info",
               {{"amount", amount},
                {"paypal_account", "player@example.com"},
                {"email", "player.mail@example.org"},
                {"item_name", itemName},
                {"item_value", itemValue}}},
              {"condition_info",
               {{"config_version", "3"},
                {"achievement", {{"ZAV_SDK_active_day-1", "5"}, {"ZAV_SDK_last_date-2", "2024-06-10"}}}}}};
}

// An analytics batch of `count` records as the ads kit sends it.
inline std::string TrackBody(int count) {
  Json logs = Json::array();
  for (int i = 0; i < count; ++i) {
    // Records differ only in logIndex, which runs from 0 to count - 1.
    logs.push_back({{"value", "{}"}, {"ev", "heartbeat"}, {"clientTs", "1718000000"}, {"logIndex", std::to_string(i)}});
  }
  return Json{{"__logs__", logs}}.dump();
}

}  // namespace center::testing_bodies
