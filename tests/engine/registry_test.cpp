/*
 * Tests the service registry through small services and providers that write what they do into one
 * shared event list. A test binds interfaces to implementations, asks for them, and compares the
 * list with the exact order expected for building, disposal and destruction. Provider tests run
 * the asynchronous start by pumping kernel frames until the task is done, then check the order of
 * phases and the reported failures. Others cover aliases, failing and cyclic builds, requests
 * during or after the close, and the main instance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Log.h"
#include "engine/task/Scheduler.h"
#include "kernel_loop.h"

using namespace eng;

namespace {

// Set by the fixture to its own list and null between tests. The services use it unchecked, so
// they may be built or destroyed only while a fixture is alive; registries local to a test body
// end in time.
std::vector<std::string>* gEvents = nullptr;  // what the services below did, in order

struct IStore {
    virtual ~IStore() = default;
    virtual int Value() const = 0;
};
struct IAudio {
    virtual ~IAudio() = default;
};
struct IGame {
    virtual ~IGame() = default;
    virtual IStore& Store() = 0;
};
struct IDebugStore {
    virtual ~IDebugStore() = default;
    virtual std::string Describe() const = 0;
};

class StoreController : public IStore, public IDebugStore, public IDisposable {
public:
    StoreController() { gEvents->push_back("build store"); }
    ~StoreController() override { gEvents->push_back("destroy store"); }
    int Value() const override { return 7; }
    std::string Describe() const override { return "store"; }
    void Dispose() override { gEvents->push_back("dispose store"); }
};

class AudioController : public IAudio {  // no disposal
public:
    AudioController() { gEvents->push_back("build audio"); }
};

// Holds a reference to a store the registry owns, so it has to be disposed of before the store. It
// records no destruction, which is why the close test expects none for it.
class GameController : public IGame, public IDisposable {
public:
    GameController(IStore& store, IAudio&) : _store(store) { gEvents->push_back("build game"); }
    IStore& Store() override { return _store; }
    void Dispose() override {
        gEvents->push_back("dispose game");
        throw std::runtime_error("dispose broke");  // the others are still disposed
    }

private:
    IStore& _store;
};

class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() { gEvents = &events; }
    ~RegistryTest() override { gEvents = nullptr; }
    // Binds the game before the services it needs: dependencies are looked up when the factory
    // runs, so the order of binding does not matter.
    void BindAll(ServiceRegistry& r) {
        r.BindSingleton<IGame, GameController>(
            [](ServiceRegistry& reg) {
                // Fetched in separate statements because C++ does not fix the order in which
                // function arguments are evaluated; the expected event order needs the store
                // before the audio.
                IStore& store = reg.Get<IStore>();
                IAudio& audio = reg.Get<IAudio>();
                return std::make_unique<GameController>(store, audio);
            },
            "GameController");
        r.BindSingleton<IStore, StoreController>("StoreController");
        r.BindSingleton<IAudio, AudioController>("AudioController");
        r.Alias<IDebugStore, IStore, StoreController>();
    }
    std::vector<std::string> events;
    kernel::Fixture _kernel;
};

TEST_F(RegistryTest, BuildsOnFirstRequestWithDependenciesFirst) {
    ServiceRegistry r;
    BindAll(r);
    EXPECT_TRUE(events.empty()) << "binding builds nothing";
    IGame& game = r.Get<IGame>();
    EXPECT_EQ(events, (std::vector<std::string>{"build store", "build audio", "build game"}));
    EXPECT_EQ(r.BuildLog(), (std::vector<std::string>{"StoreController", "AudioController", "GameController"}));
    EXPECT_EQ(&game.Store(), &r.Get<IStore>()) << "one instance per binding";
    EXPECT_EQ(&game, &r.Get<IGame>());
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(RegistryTest, AliasReachesTheSameInstance) {
    ServiceRegistry r;
    BindAll(r);
    IDebugStore& debug = r.Get<IDebugStore>();
    EXPECT_EQ(debug.Describe(), "store");
    // The two interfaces are different base parts of the object with different addresses, so both
    // are cast to the full class before comparing.
    EXPECT_EQ(dynamic_cast<StoreController*>(&debug), dynamic_cast<StoreController*>(&r.Get<IStore>()));
    EXPECT_EQ(events, (std::vector<std::string>{"build store"}));
}

TEST_F(RegistryTest, CloseDisposesInReverseBuildOrderThenDestroys) {
    log::Capture capture;
    ServiceRegistry r;
    BindAll(r);
    r.Get<IGame>();
    events.clear();
    r.Close();
    // Built as store, audio, game, so closed from the game back. The audio is not disposable and
    // leaves no event, and the game's exception is logged without keeping the store from its
    // disposal.
    EXPECT_EQ(events, (std::vector<std::string>{"dispose game", "dispose store", "destroy store"}));
    EXPECT_TRUE(capture.Contains("dispose broke", log::Level::Error));
    events.clear();
    r.Close();
    EXPECT_TRUE(events.empty()) << "nothing is disposed twice";
}

TEST_F(RegistryTest, DestructorClosesARegistryThatWasNotClosed) {
    log::Capture capture;
    {
        ServiceRegistry r;
        BindAll(r);
        r.Get<IStore>();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"build store", "dispose store", "destroy store"}));
}

struct IA {
    virtual ~IA() = default;
};
struct IB {
    virtual ~IB() = default;
};
struct A : IA {};
struct B : IB {};

TEST_F(RegistryTest, FailuresAreErrorsNotCrashes) {
    ServiceRegistry r;
    EXPECT_THROW(r.Get<IA>(), std::runtime_error) << "nothing bound";

    int attempts = 0;
    // Throws on the first call only, so the second Get shows that the failed attempt left neither
    // an instance nor a lingering being-built mark.
    r.BindSingleton<IA, A>([&](ServiceRegistry&) -> std::unique_ptr<A> {
        if (++attempts == 1) throw std::runtime_error("first build fails");
        return std::make_unique<A>();
    });
    EXPECT_THROW(r.Get<IA>(), std::runtime_error);
    EXPECT_NO_THROW(r.Get<IA>()) << "a failed build can be retried";

    r.BindSingleton<IB, B>([](ServiceRegistry& reg) {
        reg.Get<IB>();  // asks for itself
        return std::make_unique<B>();
    });
    EXPECT_THROW(r.Get<IB>(), std::runtime_error) << "a cycle is reported, not a stack overflow";
}

TEST_F(RegistryTest, NothingIsBuiltAgainAfterClose) {
    ServiceRegistry r;
    BindAll(r);
    r.Get<IStore>();
    r.Close();
    events.clear();
    EXPECT_THROW(r.Get<IStore>(), std::logic_error) << "built before the close";
    EXPECT_THROW(r.Get<IGame>(), std::logic_error) << "never built";
    EXPECT_THROW(r.Get<IDebugStore>(), std::logic_error) << "through an alias";
    try {
        // The message must carry the binding's name even though the audio was never built. A build
        // here would add an event and fail the check below.
        r.Get<IAudio>();
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("closed: AudioController"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(events.empty()) << "nothing was built";
}

TEST_F(RegistryTest, AServiceAskedForDuringCloseIsNotBuilt) {
    log::Capture capture;
    // Asks for the unbuilt store from inside the close. The pointer does not own the registry,
    // which owns this object and so outlives it.
    struct Asking : IA, IDisposable {
        ServiceRegistry* r;
        explicit Asking(ServiceRegistry* reg) : r(reg) {}
        void Dispose() override { r->Get<IStore>(); }
    };
    ServiceRegistry r;
    BindAll(r);
    r.BindSingleton<IA, Asking>([](ServiceRegistry& reg) { return std::make_unique<Asking>(&reg); });
    r.Get<IA>();
    r.Close();
    EXPECT_TRUE(events.empty()) << "the store was not built during the close";
    EXPECT_TRUE(capture.Contains("is not built again", log::Level::Error));
}

class OtherStore : public IStore, public IDebugStore {
public:
    int Value() const override { return 1; }
    std::string Describe() const override { return "other"; }
};

TEST_F(RegistryTest, AnAliasIsCheckedAgainstTheBoundImplementation) {
    struct Case {
        const char* name;
        std::function<void(ServiceRegistry&)> bind;
        const char* bound;
    };
    // The alias names StoreController as the implementation. The second case does hold one, but it
    // was bound as a plain IStore, so the registry knows no more than that and must refuse as
    // well.
    const Case cases[] = {
        {"another implementation", [](ServiceRegistry& r) { r.BindSingleton<IStore, OtherStore>(); }, "OtherStore"},
        {"an instance bound by its interface",
         [](ServiceRegistry& r) { r.BindInstance<IStore>(std::make_unique<StoreController>(), "instance"); },
         "IStore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRegistry r;
        c.bind(r);
        r.Alias<IDebugStore, IStore, StoreController>();
        try {
            r.Get<IDebugStore>();
            ADD_FAILURE() << "the alias was resolved";
        } catch (const std::logic_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("expects " + std::string("(anonymous namespace)::StoreController")), std::string::npos)
                << what;
            EXPECT_NE(what.find(c.bound), std::string::npos) << what;
        }
    }
}

TEST_F(RegistryTest, NamesComeFromTheBindings) {
    ServiceRegistry r;
    BindAll(r);
    r.BindSingleton<IA, A>();
    // A name given with the binding wins; without one the name comes from the implementation type.
    EXPECT_EQ(r.NameOf<IGame>(), "GameController");
    EXPECT_NE(r.NameOf<IA>().find("A"), std::string::npos);
    EXPECT_THROW(r.NameOf<IB>(), std::runtime_error);
}

// Writes each phase into the event list and throws in the phase named by failIn, after recording
// it, so a failing phase still shows up in the order.
class RecordingProvider : public ServiceProvider {
public:
    RecordingProvider(std::string name, std::string failIn) : _name(std::move(name)), _failIn(std::move(failIn)) {}
    std::string Name() const override { return _name; }
    void Register(ServiceRegistry&) override { Step("register"); }
    void Init(ServiceRegistry&) override { Step("init"); }
    Task<> StartAsync(ServiceRegistry&) override {
        gEvents->push_back(_name + " start");
        // Suspends the start, so the run cannot finish in its first call, and a second provider's
        // start overlapping this one would show in the events.
        co_await Delay(30);
        Step("started");
    }
    void Quit(ServiceRegistry&) override { gEvents->push_back(_name + " quit"); }

private:
    void Step(const std::string& step) {
        gEvents->push_back(_name + " " + step);
        if (step == _failIn) throw std::runtime_error(_name + " failed in " + step);
    }
    std::string _name, _failIn;
};

TEST_F(RegistryTest, RunStartsProvidersAndReportsFailuresByName) {
    ServiceRegistry r;
    r.AddProvider(std::make_unique<RecordingProvider>("vfs", ""));
    r.AddProvider(std::make_unique<RecordingProvider>("broken", "init"));
    r.AddProvider(std::make_unique<RecordingProvider>("store", "started"));
    std::vector<std::string> failures;
    r.OnStartFailure([&](const std::string& name, std::exception_ptr error) {
        failures.push_back(name + " --> " + ServiceRegistry::ErrorText(error));
    });
    Task<> run = r.RunAsync();
    EXPECT_FALSE(r.Running());
    kernel::FramesUntil([&] { return run.Done(); });
    EXPECT_TRUE(r.Running());
    // All providers register, then all init, then they start one at a time. A provider that failed
    // in init is not started, yet the others carry on.
    EXPECT_EQ(events, (std::vector<std::string>{"vfs register", "broken register", "store register", "vfs init",
                                                "broken init", "store init", "vfs start", "vfs started",
                                                "store start", "store started"}));
    EXPECT_EQ(failures, (std::vector<std::string>{"broken --> broken failed in init",
                                                  "store --> store failed in started"}));
    events.clear();
    r.Close();
    // Quit goes in reverse order of adding and includes the providers that failed.
    EXPECT_EQ(events, (std::vector<std::string>{"store quit", "broken quit", "vfs quit"}));
    EXPECT_FALSE(r.Running());
}

TEST_F(RegistryTest, StartFailureWithoutCallbackIsLogged) {
    log::Capture capture;
    ServiceRegistry r;
    r.AddProvider(std::make_unique<RecordingProvider>("writeable", "register"));
    Task<> run = r.RunAsync();
    kernel::FramesUntil([&] { return run.Done(); });
    EXPECT_TRUE(capture.Contains("writeable --> writeable failed in register", log::Level::Error));
}

TEST_F(RegistryTest, MainInstanceIsTheFirstAliveOrTheOneMadeMain) {
    ASSERT_EQ(ServiceRegistry::Main(), nullptr);
    {
        ServiceRegistry first;
        ServiceRegistry second;
        EXPECT_EQ(ServiceRegistry::Main(), &first);
        second.MakeMain();
        EXPECT_EQ(ServiceRegistry::Main(), &second);
    }
    // Locals end in reverse order, so the main one went before the first, and no dangling main may
    // be left.
    EXPECT_EQ(ServiceRegistry::Main(), nullptr);
}

}  // namespace
