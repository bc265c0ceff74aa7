/*
 * Builds analytics records as flat lists of key and text. The parameters are first written as one
 * JSON object, then LogOpening puts that text, the event name, the time and a sequence number in
 * fixed order, and PlinthLogItem copies these fields into strings of its own. Static information
 * is appended later by a separate call. The sequence counter is shared by the whole process and
 * guarded by its own lock, so each opening made uses up one number.
 */
#include "plinth/PlinthLogItem.h"

#include <charconv>
#include <mutex>

#include "engine/format/Json.h"
#include "engine/scene/Immortal.h"
#include "plinth/PlinthBase.h"
#include "plinth/StaticInfo.h"

namespace PlinthNS {

namespace {

// logIndex is the number to be given next; it is read and written only with lockObj held.
struct Sequence {
    std::mutex lockObj;
    int32_t logIndex = 0;
};

// SDK threads may still log while the program ends.
Sequence& Seq() { return eng::Immortal<Sequence>(); }

// These overloads give both parameter kinds one shape, so AppendValue is written once. A null from
// TextOf means the parameter has no value; a LogField always has one.
std::string_view KeyOf(const PlinthParams::value_type& p) { return p.first; }
const std::string* TextOf(const PlinthParams::value_type& p) { return p.second ? &*p.second : nullptr; }
std::string_view KeyOf(const LogField& p) { return p.key; }
const std::string_view* TextOf(const LogField& p) { return &p.value; }

// Printable ASCII that JSON writes as it is.
bool Plain(std::string_view text) {
    // Bytes from 0x80 up fail too, so any UTF-8 text beyond ASCII takes the JSON library's path.
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    return true;
}

// Plain keys and texts, each key once, are written directly; anything else goes through the JSON
// library, whose escapes and repairs stay the one definition of the record's bytes.
template <class Params>
void AppendValue(std::string& out, const Params& params) {
    bool plain = true;
    for (size_t i = 0; i < params.size() && plain; ++i) {
        if (!TextOf(params[i])) continue;
        plain = Plain(KeyOf(params[i])) && Plain(*TextOf(params[i]));
        // Looks for the same key among the earlier parameters that have a text. With a=1, b=none,
        // a=2 the second a ends the plain path, and the library's object gives {"a":"2"}; direct
        // writing would have put the key a in twice.
        for (size_t j = 0; j < i && plain; ++j) plain = !TextOf(params[j]) || KeyOf(params[j]) != KeyOf(params[i]);
    }
    if (!plain) {
        nlohmann::ordered_json value = nlohmann::ordered_json::object();
        for (const auto& p : params)
            if (const auto* text = TextOf(p)) value[std::string(KeyOf(p))] = std::string(*text);
        // Texts come from the game and its players; a stray invalid byte must not lose the event.
        out += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return;
    }
    out += '{';
    bool first = true;
    for (const auto& p : params) {
        const auto* text = TextOf(p);
        if (!text) continue;
        // The comma depends on what has been written, not on the position, so a skipped first
        // parameter leaves no stray comma. If none has a text, the result is {}.
        if (!first) out += ',';
        first = false;
        out += '"';
        out += KeyOf(p);
        out += "\":\"";
        out += *text;
        out += '"';
    }
    out += '}';
}

// The view points into the caller's buffer and lives no longer than it. The number must fit 16
// characters, sign included; a 32-bit sequence number needs at most 11.
std::string_view Digits(char (&buffer)[16], int64_t n) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    return {buffer, size_t(end - buffer)};
}

}  // namespace

void AppendValueText(std::string& out, const PlinthParams& params) { AppendValue(out, params); }
void AppendValueText(std::string& out, std::span<const LogField> params) { AppendValue(out, params); }

// The event name and value text are kept as views, so the caller's texts must outlive this object.
// The time and index views point into its own arrays, which a copy would leave pointing at the old
// object.
LogOpening::LogOpening(std::string_view eventName, std::string_view valueText) {
    Add("value", valueText);
    Add("ev", eventName);
    Add("clientTs", Digits(_time, PlinthBase::GetTimestamp()));
    Add("logIndex", Digits(_index, PlinthLogItem::TakeIndex()));
}

// The array has four places, one for each Add in the constructor; a fifth field needs a larger
// array.
void LogOpening::Add(std::string_view key, std::string_view value) {
    if (!value.empty()) _fields[_count++] = {key, value};
}

PlinthLogItem::PlinthLogItem(std::string_view eventName) { Open(eventName, "{}"); }

PlinthLogItem::PlinthLogItem(std::string_view eventName, const PlinthParams& params) {
    std::string value;
    AppendValueText(value, params);
    Open(eventName, value);
}

// The parameters follow the map's sorted key order, not the order in which they were put in.
PlinthLogItem::PlinthLogItem(std::string_view eventName, const std::map<std::string, std::string>& params)
    : PlinthLogItem(eventName, PlinthParams(params.begin(), params.end())) {}

void PlinthLogItem::Open(std::string_view eventName, std::string_view valueText) {
    const LogOpening opening(eventName, valueText);
    data.reserve(opening.Fields().size());
    // The views end with this function, so each key and value is copied into the item's own
    // strings.
    for (const LogField& f : opening.Fields()) data.emplace_back(f.key, f.value);
}

// Facts that are empty are left out by Add. Keys are appended without a check for duplicates, so a
// second call would repeat them.
void PlinthLogItem::AddStaticInfo(const StaticInfo& info) {
    Add("gameName", info.gameName);
    Add("deviceId", info.deviceid);
    Add("package", info.pn);
    Add("platform", info.platform);
    Add("idfa", info.idfa);
    Add("uid", info.uid);
    Add("idfv", info.idfv);
    Add("androidId", info.android_id);
    Add("attrid", info.attrid);
    Add("sessionId", info.sessionId);
}

// Gives the first match, or null if the key was left out. The pointer holds only until data is
// changed.
const std::string* PlinthLogItem::Find(std::string_view key) const {
    for (const auto& [k, v] : data)
        if (k == key) return &v;
    return nullptr;
}

void PlinthLogItem::Add(std::string key, const std::string& value) {
    if (value.empty()) return;
    data.emplace_back(std::move(key), value);
}

// Returns the old value and stores the next one under a single lock, so two threads cannot get the
// same number. After 2147483647 comes -2147483648.
int32_t PlinthLogItem::TakeIndex() {
    Sequence& s = Seq();
    std::lock_guard lock(s.lockObj);
    int32_t index = s.logIndex;
    // Wraps instead of overflowing after two thousand million events.
    s.logIndex = int32_t(uint32_t(index) + 1u);
    return index;
}

// Only a look: another thread may take this number before the caller acts on it.
int32_t PlinthLogItem::NextIndex() {
    Sequence& s = Seq();
    std::lock_guard lock(s.lockObj);
    return s.logIndex;
}

void PlinthLogItem::RestartSequence() {
    Sequence& s = Seq();
    std::lock_guard lock(s.lockObj);
    s.logIndex = 0;
}

}  // namespace PlinthNS
