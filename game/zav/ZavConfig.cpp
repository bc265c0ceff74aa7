/*
 * Turns the center server's JSON answer into a checked ZavConfig. Parse reads the state first and,
 * when its code is 0, has ReadData fill in the items, rules, texts and version. The small readers
 * take the path of the value in `where` and throw a ParseError naming it, which Parse turns into a
 * null result and a reason. A caller therefore gets a complete configuration, a refusal with just
 * a code and message, or nothing.
 */
#include "zav/ZavConfig.h"

#include <charconv>
#include <stdexcept>

#include "engine/format/Json.h"
#include "zav/CostTotalCashRule.h"
#include "zav/ZavBase.h"
#include "engine/core/Concat.h"

namespace ZavNS {

namespace {

// A type of its own lets Parse catch refused input alone; other exceptions, such as running out of
// memory, pass through to the caller.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The result refers into `object`, so the parsed document must outlive it. With `where`
// "data.items[2]" and key "name", a missing member reads "data.items[2].name is missing".
const eng::Json& Member(const eng::Json& object, std::string_view key, std::string_view where) {
    if (!object.is_object()) throw ParseError(std::string(where) + ": expected an object");
    auto it = object.find(key);
    if (it == object.end()) throw ParseError(std::string(where) + "." + std::string(key) + " is missing");
    return *it;
}

// A member that is present but null gets past Member and is refused here as "expected an object",
// not as missing.
const eng::Json& ObjectMember(const eng::Json& object, std::string_view key, std::string_view where) {
    const eng::Json& value = Member(object, key, where);
    if (!value.is_object()) throw ParseError(std::string(where) + "." + std::string(key) + ": expected an object");
    return value;
}

const eng::Json& ArrayMember(const eng::Json& object, std::string_view key, std::string_view where) {
    const eng::Json& value = Member(object, key, where);
    if (!value.is_array()) throw ParseError(std::string(where) + "." + std::string(key) + ": expected an array");
    return value;
}

// Names, parameters and texts of the rules are a few words; the texts end up on the center's
// screens, where a quarter megabyte of text holds up the frame that lays it out for seconds.
constexpr size_t kMaxTextBytes = 1024;

std::string Text(const eng::Json& value, std::string_view where) {
    std::string out, why;
    if (!eng::AsString(value, out, &why)) throw ParseError(std::string(where) + ": " + why);
    // The limit counts bytes, not characters: 1024 bytes pass and 1025 are refused.
    if (out.size() > kMaxTextBytes)
        throw ParseError(std::string(where) + ": longer than " + std::to_string(kMaxTextBytes) + " bytes");
    return out;
}

std::string TextMember(const eng::Json& object, std::string_view key, std::string_view where) {
    return Text(Member(object, key, where), std::string(where) + "." + std::string(key));
}

int64_t Int64Member(const eng::Json& object, std::string_view key, std::string_view where) {
    int64_t out = 0;
    std::string why;
    if (!eng::AsInt64(Member(object, key, where), out, &why))
        throw ParseError(std::string(where) + "." + std::string(key) + ": " + why);
    return out;
}

int32_t Int32Member(const eng::Json& object, std::string_view key, std::string_view where) {
    int32_t out = 0;
    std::string why;
    if (!eng::AsInt32(Member(object, key, where), out, &why))
        throw ParseError(std::string(where) + "." + std::string(key) + ": " + why);
    return out;
}

// Cents are sent as decimal text; anything else (spaces, fractions, overflow) is refused.
int32_t DecimalCents(const std::string& text, std::string_view where) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // All of the text must be used up. "1250" gives 1250, "12.50" stops at the point and is
    // refused, and "2147483648" is out of range for int32_t. A leading minus is accepted here, so
    // callers that need an amount of zero or more test the sign themselves.
    if (text.empty() || ec != std::errc() || ptr != end)
        throw ParseError(std::string(where) + ": \"" + text + "\" is not a decimal integer of cents");
    return value;
}

// An unknown style falls back to direct, so a new word from the server does not make the whole
// answer invalid.
PopStyle StyleOf(std::string_view text) {
    if (text == "levitate") return PopStyle::levitate;
    if (text == "flying") return PopStyle::flying;
    return PopStyle::direct;
}

// The fallback is ad: just the exact word "direct" gives a reward without an advert, and a
// misspelt condition asks for one.
PickCondition PickConditionOf(std::string_view text) {
    return text == "direct" ? PickCondition::direct : PickCondition::ad;
}

ZavItem ReadItem(const eng::Json& json, const std::string& where) {
    ZavItem item;
    item.name = TextMember(json, "name", where);
    item.value = DecimalCents(TextMember(json, "value", where), where + ".value");
    // Zero cents is allowed; "-5" parses as a number above and is stopped here.
    if (item.value < 0) throw ParseError(where + ".value: " + std::to_string(item.value) + " cents is negative");
    const eng::Json& conditions = ArrayMember(json, "item_conditions", where);
    for (size_t i = 0; i < conditions.size(); ++i) {
        // The path names both positions, so the second condition of the first item is reported as
        // "data.items[0].item_conditions[1]".
        std::string at = where + ".item_conditions[" + std::to_string(i) + "]";
        ZavItemCondition condition;
        condition.name = TextMember(conditions[i], "name", at);
        condition.value = Int32Member(conditions[i], "param", at);
        condition.textId = TextMember(conditions[i], "text_id", at);
        condition.op = TextMember(conditions[i], "op", at);
        item.conditions.push_back(std::move(condition));
    }
    return item;
}

PopRule ReadPopRule(const eng::Json& json, const std::string& where) {
    PopRule rule;
    rule.name = TextMember(json, "name", where);
    rule.style = StyleOf(TextMember(json, "style", where));
    rule.pickCondition = PickConditionOf(TextMember(json, "pick_condition", where));
    rule.param = TextMember(json, "param", where);
    // The event is optional, and without it eventName keeps its default. If the member is there,
    // it has to pass the same text checks as the others.
    if (json.contains("event")) rule.eventName = TextMember(json, "event", where);
    return rule;
}

// A tier that does not parse is the rule's to skip; one that parses to negative money or to a
// range whose top is below its bottom makes the whole answer invalid.
void CheckTierMoney(const CashRule& rule, const std::string& where) {
    // Looks at the last entry of the rule list, so it must run right after that entry is added and
    // after the rule's name is set. Parameters of rules with another name are kept as text without
    // this check.
    if (rule.name != "cost_total") return;
    std::optional<CostTotalParam> tier = CostTotalCashRule::ParseTier(rule.rules.back());
    if (!tier) return;
    if (tier->minAmount < 0 || tier->randMin < 0 || tier->randMax < 0)
        throw ParseError(where + ": \"" + rule.rules.back() + "\" holds negative money");
    // Equal ends are a valid range: 50 to 50 passes, while 50 to 40 is refused.
    if (tier->randMax < tier->randMin)
        throw ParseError(where + ": \"" + rule.rules.back() + "\" is an inverted range");
}

TextMap ReadTextMap(const eng::Json& json) {
    TextMap map;
    if (!json.is_object()) throw ParseError("data.text_map: expected an object");
    for (const auto& [id, languages] : json.items()) {
        std::string where = "data.text_map." + id;
        if (!languages.is_object()) throw ParseError(where + ": expected an object");
        // The entry is created before its languages are read, so an id with an empty object still
        // appears in the map.
        auto& entry = map.m[id];
        for (const auto& [language, text] : languages.items()) entry[language] = Text(text, where + "." + language);
    }
    return map;
}

void ReadData(const eng::Json& data, ZavConfig& config) {
    const eng::Json& items = ArrayMember(data, "items", "data");
    for (size_t i = 0; i < items.size(); ++i)
        config.items.push_back(ReadItem(items[i], "data.items[" + std::to_string(i) + "]"));
    const eng::Json& popRules = ArrayMember(data, "pop_rules", "data");
    for (size_t i = 0; i < popRules.size(); ++i)
        config.popRules.push_back(ReadPopRule(popRules[i], "data.pop_rules[" + std::to_string(i) + "]"));
    const eng::Json& cashRule = ObjectMember(data, "cash_rule", "data");
    // The name has to be read before the parameters, because CheckTierMoney uses it to decide
    // whether they are tiers.
    config.cashRule.name = TextMember(cashRule, "name", "data.cash_rule");
    const eng::Json& params = ArrayMember(cashRule, "params", "data.cash_rule");
    for (size_t i = 0; i < params.size(); ++i) {
        std::string where = "data.cash_rule.params[" + std::to_string(i) + "]";
        config.cashRule.rules.push_back(Text(params[i], where));
        CheckTierMoney(config.cashRule, where);
    }
    // Leaving out the text map is fine and keeps it empty, but one that is present and malformed
    // invalidates the whole answer.
    if (data.contains("text_map")) config.textMap = ReadTextMap(data.at("text_map"));
    config.configVersion = TextMember(ObjectMember(data, "global_config", "data"), "config_version", "data.global_config");
}

}  // namespace

// Index 2 looks for "g2", and the first of several items with that name wins. The result refers
// into `items`, so the caller must keep the configuration alive while using it.
const ZavItem& ZavConfig::GetZavItemByIndex(int index) const {
    if (items.empty()) throw std::logic_error("the configuration has no cash-out items");
    const std::string name = eng::Concat("g", std::to_string(index));
    for (const ZavItem& item : items)
        if (item.name == name) return item;
    return items.front();
}

std::string ZavConfig::ToString() const {
    return "ZavConfig{code=" + std::to_string(code) + ", configVersion=" + configVersion +
           ", items=" + std::to_string(items.size()) + ", popRules=" + std::to_string(popRules.size()) +
           ", cashRule=" + cashRule.name + "(" + std::to_string(cashRule.rules.size()) + "), textMap=" +
           std::to_string(textMap.m.size()) + "}";
}

// Parse returns null for text that is not JSON, is not an object or fails a check, and `reason` is
// written in those cases only.
std::shared_ptr<const ZavConfig> ZavConfig::Parse(std::string_view jsonStr, std::string* reason) {
    const std::string text(jsonStr);
    ZavBase::Log("ready to parse " + text);
    std::string why;
    std::optional<eng::Json> json = eng::ParseJson(jsonStr, &why);
    if (!json || !json->is_object()) {
        ZavBase::Log("zav:parse json error " + text + (json ? " (not an object)" : " (" + why + ")"));
        if (reason) *reason = json ? "not a JSON object" : "not JSON: " + why;
        return nullptr;
    }
    try {
        auto config = std::make_shared<ZavConfig>();
        const eng::Json& state = ObjectMember(*json, "state", "answer");
        config->code = Int64Member(state, "code", "state");
        // A refusal is a valid answer: the result is not null but holds no items, so callers must
        // look at IsOK before using the rules. "data" is not read here and may be absent.
        if (config->code != 0) {
            // A missing or non-text "msg" leaves the message empty and does not spoil the refusal.
            if (auto msg = state.find("msg"); msg != state.end() && msg->is_string())
                config->message = msg->get<std::string>().substr(0, 80);
            ZavBase::Log("zav:get config but code is " + std::to_string(config->code));
            return config;
        }
        // ReadData may throw half way through. The partly filled object is then released and never
        // reaches the caller.
        ReadData(ObjectMember(*json, "data", "answer"), *config);
        ZavBase::Log("zav:get api correct and parse finish " + config->ToString());
        return config;
    } catch (const ParseError& e) {
        ZavBase::LogException("zav:parse json error " + text, e);
        if (reason) *reason = e.what();
        return nullptr;
    }
}

}  // namespace ZavNS
