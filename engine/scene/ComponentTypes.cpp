/*
 * Maps the names used in prefabs to component factories, through one table shared by registration,
 * lookup and creation. A name has to be registered before Create can build it; an unknown one
 * gives null.
 */
#include "engine/scene/ComponentTypes.h"

#include <map>
#include <stdexcept>

namespace eng {

namespace {
struct Entry {
    std::type_index type;
    ComponentTypes::Factory factory;
};
// Built on first use, so a registration during static initialization finds it ready; std::less<>
// lets a string_view be looked up without making a string.
std::map<std::string, Entry, std::less<>>& Table() {
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}
}  // namespace

void ComponentTypes::Register(std::string name, std::type_index type, Factory factory) {
    auto& table = Table();
    auto it = table.find(name);
    if (it != table.end()) {
        if (it->second.type != type)
            throw std::logic_error("component type \"" + name + "\" is already registered for another class");
        return;
    }
    table.emplace(std::move(name), Entry{type, factory});
}

bool ComponentTypes::Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::unique_ptr<Component> ComponentTypes::Create(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second.factory();
}

std::vector<std::string> ComponentTypes::Names() {
    std::vector<std::string> names;
    for (auto& [name, entry] : Table()) names.push_back(name);
    return names;
}

}  // namespace eng
