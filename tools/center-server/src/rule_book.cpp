/*
 * Loads the operator's rules and refuses them at the first member that breaks a check. FromFile
 * parses the text and hands it to FromJson, which runs the item, pop rule, cash rule and text
 * checks before it calls the private constructor, so a RuleBook exists only for rules that passed.
 * The item check also yields the name-to-cents map that ItemValue searches later. Errors travel as
 * FormatError, and FromFile puts the file name in front.
 */
#include "rule_book.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

namespace center {

namespace {

// These lists deduce to arrays of const char*, the element type OneOf takes. Matching is exact,
// including upper and lower case.
constexpr std::array kConditionOps{"lessThan", "moreThan", "less", "more", "equal"};
constexpr std::array kPopStyles{"levitate", "flying", "direct"};
constexpr std::array kPickConditions{"ad", "direct"};

template <std::size_t N>
bool OneOf(const std::string& text, const std::array<const char*, N>& names) {
  for (const char* name : names) {
    if (text == name) return true;
  }
  return false;
}

std::string NonEmptyText(const Json& obj, std::string_view key, const std::string& path) {
  std::string text = TextMember(obj, key, path);
  if (text.empty()) throw FormatError(MemberPath(path, key) + ": must not be empty");
  return text;
}

// The number must be written as text: "500" passes, the JSON number 500 fails in TextMember, and
// "5.0" fails in the decimal parse.
std::int32_t DecimalTextMember(const Json& obj, std::string_view key, const std::string& path) {
  auto value = ParseDecimalInt32(TextMember(obj, key, path));
  if (!value) throw FormatError(MemberPath(path, key) + ": expected a decimal integer text");
  return *value;
}

void CheckCondition(const Json& condition, const std::string& path) {
  RequireObject(condition, path);
  NonEmptyText(condition, "name", path);
  Int32Member(condition, "param", path);
  TextMember(condition, "text_id", path);
  // The game treats an unknown op as "never met", which would lock the item for good.
  if (!OneOf(TextMember(condition, "op", path), kConditionOps)) {
    throw FormatError(MemberPath(path, "op") + ": unknown comparison");
  }
}

// Returns the cents of each item by name, after checking the items in file order. An empty
// item_conditions array is accepted, but the member itself must be present.
std::map<std::string, std::int32_t, std::less<>> CheckItems(const Json& data) {
  const Json& items = ArrayMember(data, "items", "");
  // The game takes the first item when "g0" is missing; with no item at all it cannot open.
  if (items.empty()) throw FormatError("items: must hold at least one item");
  std::map<std::string, std::int32_t, std::less<>> values;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string path = IndexPath("items", i);
    RequireObject(items[i], path);
    std::string name = NonEmptyText(items[i], "name", path);
    const std::int32_t value = DecimalTextMember(items[i], "value", path);
    if (value <= 0) throw FormatError(MemberPath(path, "value") + ": must be a positive number of cents");
    const Json& conditions = ArrayMember(items[i], "item_conditions", path);
    for (std::size_t c = 0; c < conditions.size(); ++c) {
      CheckCondition(conditions[c], IndexPath(MemberPath(path, "item_conditions"), c));
    }
    // emplace leaves the map unchanged and reports false for a name it already holds. The error
    // cites the path instead of the name, because the name may have been moved from by then.
    if (!values.emplace(std::move(name), value).second) {
      throw FormatError(MemberPath(path, "name") + ": used by an earlier item");
    }
  }
  return values;
}

void CheckPopRules(const Json& data) {
  const Json& rules = ArrayMember(data, "pop_rules", "");
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const std::string path = IndexPath("pop_rules", i);
    RequireObject(rules[i], path);
    const std::string name = TextMember(rules[i], "name", path);
    // Both event kinds need a non-empty event name; they differ in param, which is capped at 100
    // for "event_with_rate" only.
    const bool isEventRule = name == "event_with_interval" || name == "event_with_rate";
    if (!isEventRule && name != "global_date_limit") throw FormatError(MemberPath(path, "name") + ": unknown rule kind");
    // The game falls back silently on unknown style and pick texts; here they are typos to report.
    if (!OneOf(TextMember(rules[i], "style", path), kPopStyles)) {
      throw FormatError(MemberPath(path, "style") + ": unknown style");
    }
    if (!OneOf(TextMember(rules[i], "pick_condition", path), kPickConditions)) {
      throw FormatError(MemberPath(path, "pick_condition") + ": unknown pick condition");
    }
    // A param the game cannot parse stops the center from opening at all.
    const std::int32_t param = DecimalTextMember(rules[i], "param", path);
    if (param < 0) throw FormatError(MemberPath(path, "param") + ": must not be negative");
    if (name == "event_with_rate" && param > 100) throw FormatError(MemberPath(path, "param") + ": a rate is at most 100");
    // A "global_date_limit" rule may leave "event" out or empty, but if the member is there it
    // must still be a text.
    if (rules[i].contains("event") || isEventRule) {
      const std::string event = TextMember(rules[i], "event", path);
      if (isEventRule && event.empty()) throw FormatError(MemberPath(path, "event") + ": an event rule needs an event name");
    }
  }
}

// Trims spaces at both ends, then requires the whole remainder to be a finite number of zero or
// more. from_chars also understands "inf" and "nan", hence the isfinite test. Exponents pass too,
// so "1e2" means 100 dollars.
std::optional<float> ParseDollars(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  float value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// Same float arithmetic as the game ("0.53" gives 52 cents there), so the checks below see the game's numbers.
std::optional<std::int32_t> ToCents(float dollars) {
  const float cents = dollars * 100.0f;
  // The largest 32-bit integer has no exact float and rounds up to 2147483648. Comparing with >=
  // therefore keeps out the first value that would overflow the cast below, which would be
  // undefined behaviour.
  if (cents >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  return static_cast<std::int32_t>(cents);
}

void CheckCashRule(const Json& data) {
  const Json& rule = ObjectMember(data, "cash_rule", "");
  // Without a "cost_total" rule the game can price no reward, so every event would be refused.
  if (TextMember(rule, "name", "cash_rule") != "cost_total") throw FormatError("cash_rule.name: must be \"cost_total\"");
  const Json& params = ArrayMember(rule, "params", "cash_rule");
  if (params.empty()) throw FormatError("cash_rule.params: must hold at least one tier");
  // Amounts are zero or more, so starting at -1 lets the first tier have a minimum of 0.
  std::int32_t previousMin = -1;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string path = IndexPath("cash_rule.params", i);
    if (!params[i].is_string()) throw FormatError(path + ": expected a text");
    const std::string tier = params[i].get<std::string>();
    std::vector<std::int32_t> cents;
    // Splits the tier at its commas. "0, 0.5,1.25" gives 0, 50 and 125 cents. For the last piece
    // comma is npos, so substr takes the rest and the loop ends; a trailing comma leaves an empty
    // piece, which ParseDollars refuses.
    for (std::string_view rest = tier;;) {
      const std::size_t comma = rest.find(',');
      auto dollars = ParseDollars(rest.substr(0, comma));
      auto value = dollars ? ToCents(*dollars) : std::nullopt;
      if (!value) throw FormatError(path + ": expected \"minimum,lowest,highest\" in dollars");
      cents.push_back(*value);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    if (cents.size() != 3) throw FormatError(path + ": expected \"minimum,lowest,highest\" in dollars");
    // The game draws from [lowest, highest); reversed bounds would make its draw fail.
    if (cents[1] > cents[2]) throw FormatError(path + ": lowest amount above highest amount");
    // Minimums are compared after conversion to cents, so they must differ by a whole cent:
    // "0.001" followed by "0.002" is refused, since both become 0.
    if (cents[0] <= previousMin) throw FormatError(path + ": tier minimums must rise");
    previousMin = cents[0];
  }
}

// The map is optional. When present it goes from text id to language to text, and a wrong type at
// either level or in a text is refused.
void CheckTextMap(const Json& data) {
  auto textMap = data.find("text_map");
  if (textMap == data.end()) return;
  RequireObject(*textMap, "text_map");
  for (const auto& [id, texts] : textMap->items()) {
    const std::string path = MemberPath("text_map", id);
    RequireObject(texts, path);
    for (const auto& [language, text] : texts.items()) {
      if (!text.is_string()) throw FormatError(MemberPath(path, language) + ": expected a text");
    }
  }
}

}  // namespace

RuleBook::RuleBook(Json data, std::string configVersion, std::map<std::string, std::int32_t, std::less<>> itemValues)
    : _data(std::move(data)), _configVersion(std::move(configVersion)), _itemValues(std::move(itemValues)) {}

// The object test comes first so that a wrong top-level type is reported as "rules". The item
// names and the config version are copied out by the checks, so moving data into the result
// afterwards leaves them intact.
RuleBook RuleBook::FromJson(Json data) {
  RequireObject(data, "rules");
  auto items = CheckItems(data);
  CheckPopRules(data);
  CheckCashRule(data);
  CheckTextMap(data);
  std::string configVersion = TextMember(ObjectMember(data, "global_config", ""), "config_version", "global_config");
  return RuleBook(std::move(data), std::move(configVersion), std::move(items));
}

RuleBook RuleBook::FromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw FormatError("cannot read rules file " + path);
  std::ostringstream text;
  text << file.rdbuf();
  // The false argument makes the parser return a discarded value instead of throwing its own
  // exception type, so bad syntax, an empty file included, also ends as a FormatError.
  Json data = Json::parse(text.str(), nullptr, false);
  if (data.is_discarded()) throw FormatError("rules file " + path + ": not valid JSON");
  try {
    return FromJson(std::move(data));
  } catch (const FormatError& e) {
    throw FormatError("rules file " + path + ": " + e.what());
  }
}

// The std::less<> comparator lets the map be searched with a string_view without building a
// std::string.
std::optional<std::int32_t> RuleBook::ItemValue(std::string_view name) const {
  auto it = _itemValues.find(name);
  if (it == _itemValues.end()) return std::nullopt;
  return it->second;
}

}  // namespace center
