/*
 * Builds services on demand from bindings keyed by interface type, and takes providers through
 * start-up, restart and shutdown. Resolve is the centre: it runs a factory, which may call back
 * into Get for its dependencies, and adds the type to _buildOrder only once the factory has
 * returned, so dependencies stand before their dependents. Close walks that order backwards.
 * Exceptions from providers are reported and contained, while those from Resolve reach the caller.
 */
#include "engine/app/ServiceRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/core/Log.h"

namespace eng {

namespace {
// Not owned. It becomes null when the main instance is destroyed, even if other registries are
// still alive.
ServiceRegistry* gMain = nullptr;

std::string Demangle(const char* mangled) {
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // The demangled buffer comes from malloc, so it is copied and then freed. On failure the
    // mangled name is used, and freeing null does nothing.
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}
}  // namespace

ServiceRegistry::ServiceRegistry() {
    if (!gMain) gMain = this;
}

ServiceRegistry::~ServiceRegistry() {
    Close();
    if (gMain == this) gMain = nullptr;
}

ServiceRegistry* ServiceRegistry::Main() { return gMain; }
void ServiceRegistry::MakeMain() { gMain = this; }

void ServiceRegistry::AddProvider(std::unique_ptr<ServiceProvider> provider) {
    _providers.push_back(std::move(provider));
}

std::string ServiceRegistry::TypeName(const std::type_info& type) { return Demangle(type.name()); }

std::string ServiceRegistry::ErrorText(std::exception_ptr error) {
    if (!error) return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const TaskCancelled&) {
        return "cancelled";
    } catch (...) {
        return "unknown exception";
    }
}

void ServiceRegistry::ReportFailure(const std::string& name, std::exception_ptr error) {
    if (!_onFailure) {
        log::Error(name + " --> " + ErrorText(error));
        return;
    }
    // RunAsync reports from inside its catch handlers, so an exception leaving the callback would
    // end start-up for the remaining providers; it is logged instead.
    try {
        _onFailure(name, error);
    } catch (...) {
        log::Error(name + " --> " + ErrorText(error) + " (and the failure callback threw: " +
                   ErrorText(std::current_exception()) + ")");
    }
}

ServiceRegistry::Binding& ServiceRegistry::Bind(const std::type_info& as, const std::type_info& impl,
                                                std::string name) {
    // A binding made again replaces how the service is built, not an instance already built.
    Binding& b = _bindings[std::type_index(as)];
    b.name = name.empty() ? TypeName(impl) : std::move(name);
    b.impl = std::type_index(impl);
    // Clearing both lets a type change between factory and alias; an alias left behind would win
    // in Resolve over the new factory.
    b.build = nullptr;
    b.alias = std::nullopt;
    return b;
}

const std::string& ServiceRegistry::NameOf(std::type_index type) const {
    auto it = _bindings.find(type);
    if (it == _bindings.end()) throw std::runtime_error("no service bound as " + Demangle(type.name()));
    return it->second.name;
}

void* ServiceRegistry::ResolveAlias(const Binding& alias, std::type_index type) {
    auto target = _bindings.find(alias.alias->target);
    // Aliases go one hop only: a target that is itself an alias is refused.
    if (target == _bindings.end() || target->second.alias)
        throw std::runtime_error("alias " + Demangle(type.name()) + " names no bound service");
    // The cast assumes the implementation named with the alias; any other would be reinterpreted.
    if (target->second.impl != alias.impl)
        throw std::logic_error("alias " + Demangle(type.name()) + " expects " + Demangle(alias.impl.name()) + " but " +
                               Demangle(alias.alias->target.name()) + " is bound to " +
                               Demangle(target->second.impl.name()));
    // Called only to make sure the target is built. Its result points to the target interface,
    // while the cast must start from the implementation address in self, because base classes may
    // sit at different offsets.
    Resolve(alias.alias->target);
    return alias.alias->cast(target->second.built.self);
}

void* ServiceRegistry::Resolve(std::type_index type) {
    auto it = _bindings.find(type);
    if (it == _bindings.end()) throw std::runtime_error("no service bound as " + Demangle(type.name()));
    // The reference stays valid if the factory adds bindings, since unordered_map does not move
    // its elements when it rehashes.
    Binding& b = it->second;
    // Returning here keeps aliases out of _buildOrder, so a shared instance is not disposed again
    // through its alias.
    if (b.alias) return ResolveAlias(b, type);
    // Tested before _closed, so services already built can still be fetched while Close disposes
    // them and calls Quit.
    if (b.isBuilt) return b.built.object;
    if (_closed) throw std::logic_error("the service registry is closed: " + b.name + " is not built again");
    // If A's factory asks for B and B's asks for A, the second request for A finds the flag still
    // set and throws instead of recursing without end.
    if (b.building) throw std::runtime_error("circular dependency while building " + b.name);
    if (!b.build) throw std::runtime_error("no service bound as " + b.name);
    b.building = true;
    Built built;
    try {
        built = b.build(*this);
    } catch (...) {
        // Without this reset, a retry after a failed factory would be reported as a circular
        // dependency.
        b.building = false;
        throw;
    }
    b.building = false;
    b.built = std::move(built);
    b.isBuilt = true;
    _buildOrder.push_back(type);
    _buildLog.push_back(b.name);
    return b.built.object;
}

Task<> ServiceRegistry::RunAsync() {
    std::vector<bool> failed(_providers.size(), false);
    auto step = [&](size_t i, auto&& action) {
        // A provider that failed one phase is skipped in the later ones, but it stays in
        // _providers, so Restart and Quit still reach it.
        if (failed[i]) return;
        try {
            action(*_providers[i]);
        } catch (...) {
            failed[i] = true;
            ReportFailure(_providers[i]->Name(), std::current_exception());
        }
    };
    for (size_t i = 0; i < _providers.size(); ++i) step(i, [this](ServiceProvider& p) { p.Register(*this); });
    for (size_t i = 0; i < _providers.size(); ++i) step(i, [this](ServiceProvider& p) { p.Init(*this); });
    for (size_t i = 0; i < _providers.size(); ++i) {
        if (failed[i]) continue;
        std::exception_ptr error;
        try {
            // Awaited one at a time, so a slow provider delays all those after it.
            co_await _providers[i]->StartAsync(*this);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            failed[i] = true;
            ReportFailure(_providers[i]->Name(), error);
        }
    }
    _running = true;
}

void ServiceRegistry::Restart() {
    for (auto& p : _providers) {
        try {
            p->Restart(*this);
        } catch (...) {
            log::Error(p->Name() + " restart --> " + ErrorText(std::current_exception()));
        }
    }
}

void ServiceRegistry::Close() {
    _running = false;
    // Read before the flag is set, so the providers' Quit runs only in the first Close.
    const bool first = !_closed;
    _closed = true;
    for (auto it = _buildOrder.rbegin(); it != _buildOrder.rend(); ++it) {
        Binding& b = _bindings.at(*it);
        if (!b.built.disposable) continue;
        try {
            b.built.disposable->Dispose();
        } catch (...) {
            log::Error(b.name + " dispose --> " + ErrorText(std::current_exception()));
        }
    }
    if (first) {
        for (auto it = _providers.rbegin(); it != _providers.rend(); ++it) {
            try {
                (*it)->Quit(*this);
            } catch (...) {
                log::Error((*it)->Name() + " quit --> " + ErrorText(std::current_exception()));
            }
        }
    }
    // A separate pass, so that Dispose and Quit can still use services that are already disposed
    // but not yet destroyed. Dropping Built releases the owner and deletes the object; the binding
    // itself stays.
    for (auto it = _buildOrder.rbegin(); it != _buildOrder.rend(); ++it) {
        Binding& b = _bindings.at(*it);
        b.built = Built{};
        b.isBuilt = false;
    }
    _buildOrder.clear();
}

}  // namespace eng
