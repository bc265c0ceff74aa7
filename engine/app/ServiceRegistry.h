#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/task/Task.h"

namespace eng {

// Services with disposal implement this; the registry calls it on close, in reverse build order.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

class ServiceRegistry;

// A provider contributes services and start-up work; Run() calls Register, Init, then awaits StartAsync.
class ServiceProvider {
public:
    virtual ~ServiceProvider() = default;
    virtual std::string Name() const = 0;
    virtual void Register(ServiceRegistry&) {}
    virtual void Init(ServiceRegistry&) {}
    virtual Task<> StartAsync(ServiceRegistry&) { co_return; }
    virtual void Quit(ServiceRegistry&) {}
    virtual void Restart(ServiceRegistry&) {}
};

// Singleton services bound under an interface, built on first request by a factory that takes its
// constructor dependencies from the registry. The registry owns every service it builds.
class ServiceRegistry {
public:
    using FailureCallback = std::function<void(const std::string& name, std::exception_ptr error)>;

    ServiceRegistry();
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // The main instance: the first one created that is still alive (set explicitly with MakeMain).
    static ServiceRegistry* Main();
    void MakeMain();

    void AddProvider(std::unique_ptr<ServiceProvider> provider);
    // Called for each provider step (Register, Init, StartAsync) that throws, with the provider's
    // name; the other providers go on. Without a callback the failure is logged as an error line.
    void OnStartFailure(FailureCallback callback) { _onFailure = std::move(callback); }
    // Register of every provider, then Init of every provider, then StartAsync of each in turn.
    // The registry must outlive the returned task.
    Task<> RunAsync();
    // Disposes every built service that has disposal, in reverse build order, then calls the
    // providers' Quit in reverse order, then destroys the services (reverse build order). From its
    // start on nothing is built any more: a request for a service that is not built is an error.
    // Safe to call twice; the destructor closes a registry that was not closed.
    void Close();
    // Calls every provider's Restart, in registration order (the application came back to the front).
    void Restart();
    bool Running() const { return _running; }
    // "what()" of an exception, for failure messages.
    static std::string ErrorText(std::exception_ptr error);

    // Binds `Impl` under `I`; `factory` builds it on first Get<I>().
    template <class I, class Impl>
    void BindSingleton(std::function<std::unique_ptr<Impl>(ServiceRegistry&)> factory, std::string name = "") {
        static_assert(std::is_base_of_v<I, Impl>);
        Binding& b = Bind(typeid(I), typeid(Impl), std::move(name));
        b.build = [factory = std::move(factory)](ServiceRegistry& r) -> Built {
            std::unique_ptr<Impl> impl = factory(r);
            Impl* raw = impl.get();
            Built built;
            built.object = static_cast<I*>(raw);
            built.disposable = dynamic_cast<IDisposable*>(raw);
            built.owner = std::shared_ptr<void>(impl.release(), [](void* p) { delete static_cast<Impl*>(p); });
            built.self = raw;
            return built;
        };
    }
    // A default-constructible implementation needs no factory.
    template <class I, class Impl>
    void BindSingleton(std::string name = "") {
        BindSingleton<I, Impl>([](ServiceRegistry&) { return std::make_unique<Impl>(); }, std::move(name));
    }
    // Makes the service bound under `Existing` reachable as `Also` (the same instance). `Impl` is
    // the implementation bound under `Existing`; a request through the alias checks that it is.
    template <class Also, class Existing, class Impl>
    void Alias() {
        static_assert(std::is_base_of_v<Also, Impl> && std::is_base_of_v<Existing, Impl>);
        Binding& b = Bind(typeid(Also), typeid(Impl), "");
        b.alias = AliasOf{std::type_index(typeid(Existing)),
                          [](void* self) -> void* { return static_cast<Also*>(static_cast<Impl*>(self)); }};
    }
    // Puts an already built object in the registry (providers use this); an alias reaches it
    // through `I` as its implementation type.
    template <class I>
    void BindInstance(std::unique_ptr<I> instance, std::string name) {
        Binding& b = Bind(typeid(I), typeid(I), std::move(name));
        I* raw = instance.get();
        b.built.object = raw;
        b.built.self = raw;
        b.built.disposable = dynamic_cast<IDisposable*>(raw);
        b.built.owner = std::shared_ptr<void>(instance.release(), [](void* p) { delete static_cast<I*>(p); });
        b.isBuilt = true;
        _buildOrder.push_back(std::type_index(typeid(I)));
    }

    // Builds on first request (dependencies first, through their own Get calls); throws
    // std::runtime_error when nothing is bound and rethrows a factory's exception; throws
    // std::logic_error for a request that would build after close, or through an alias whose
    // implementation is not the one bound.
    template <class I>
    I& Get() { return *static_cast<I*>(Resolve(std::type_index(typeid(I)))); }
    template <class I>
    bool IsBound() const { return _bindings.count(std::type_index(typeid(I))) > 0; }
    template <class I>
    bool IsBuilt() const {
        auto it = _bindings.find(std::type_index(typeid(I)));
        return it != _bindings.end() && it->second.isBuilt;
    }
    // The name the service bound as `I` was bound with (its implementation's type name by default).
    template <class I>
    const std::string& NameOf() const { return NameOf(std::type_index(typeid(I))); }
    const std::vector<std::string>& BuildLog() const { return _buildLog; }

private:
    struct Built {
        void* object = nullptr;   // pointer as the bound interface
        void* self = nullptr;     // pointer as the implementation (for aliases)
        IDisposable* disposable = nullptr;
        std::shared_ptr<void> owner;
    };
    struct AliasOf {
        std::type_index target;
        void* (*cast)(void* self);  // from the implementation to the alias
    };
    struct Binding {
        std::string name;
        std::type_index impl = std::type_index(typeid(void));
        std::function<Built(ServiceRegistry&)> build;
        std::optional<AliasOf> alias;
        Built built;
        bool isBuilt = false;
        bool building = false;
    };
    Binding& Bind(const std::type_info& as, const std::type_info& impl, std::string name);
    void* Resolve(std::type_index type);
    void* ResolveAlias(const Binding& alias, std::type_index type);
    const std::string& NameOf(std::type_index type) const;
    void ReportFailure(const std::string& name, std::exception_ptr error);
    static std::string TypeName(const std::type_info& type);

    std::unordered_map<std::type_index, Binding> _bindings;
    std::vector<std::type_index> _buildOrder;
    std::vector<std::string> _buildLog;
    std::vector<std::unique_ptr<ServiceProvider>> _providers;
    FailureCallback _onFailure;
    bool _running = false;
    bool _closed = false;  // set as closing begins
};

}  // namespace eng
