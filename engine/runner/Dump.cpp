#include "engine/runner/Dump.h"

#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

std::vector<std::pair<std::string, Dump::Producer>>& Sections() {
    static std::vector<std::pair<std::string, Dump::Producer>> sections;
    return sections;
}

}  // namespace

void Dump::AddSection(std::string name, Producer producer) {
    for (auto& [n, p] : Sections())
        if (n == name) {
            p = std::move(producer);
            return;
        }
    Sections().emplace_back(std::move(name), std::move(producer));
}

void Dump::RemoveSection(std::string_view name) {
    std::erase_if(Sections(), [name](const auto& s) { return s.first == name; });
}

bool Dump::HasSection(std::string_view name) {
    for (auto& s : Sections())
        if (s.first == name) return true;
    return false;
}

void Dump::Clear() { Sections().clear(); }

Json Dump::Build() {
    Json dump = Json::object();
    // A producer may add or remove sections (rare, but it must not invalidate the walk).
    auto sections = Sections();
    for (auto& [name, producer] : sections) {
        try {
            dump[name] = producer();
        } catch (const std::exception& e) {
            log::Error("dump section " + name + " failed: " + e.what());
            dump[name] = Json{{"error", e.what()}};
        }
    }
    return dump;
}

std::string Dump::Text() {
    // Texts come from the game and its players; a stray invalid UTF-8 byte must not lose the dump.
    return Build().dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<std::string> Dump::WriteFile(const std::filesystem::path& file) {
    if (auto failed = WriteFileSafely(file, Text())) return file.string() + ": " + failed->message;
    return std::nullopt;
}

}  // namespace eng
