/*
 * Provides a host that records what the center asks of it, and an owner for scene objects that
 * carry the SDK component. Wire() registers the host through the static setters of ZavSdk; from
 * then on the center's calls land in public fields that a test reads directly. Success() and
 * Fail() return callbacks that write to the same object. All these hooks keep a raw `this`, so the
 * host must outlive every call made through them.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "zav/ZavSdk.h"
#include "zav/ZavUIInterface.h"

namespace zavtest {

// The host's side of the center, recording every call it gets.
class FakeHost : public ZavNS::ZavUIInterface {
public:
    struct Shown {
        std::string name;
        ZavNS::CanShowResult result;
    };
    void OpenZav(std::shared_ptr<const ZavNS::ZavConfig> config, ZavNS::ZavCallbackManager& callbacks) override {
        openedWith = std::move(config);
        callbackManager = &callbacks;
        // Copied during the call, because the static status may have moved on by the time a test
        // looks at it.
        statusAtOpen = ZavNS::ZavSdk::zavStatus;
        ++openCalls;
    }
    void ShowCollectPanel(const std::string& name, const ZavNS::CanShowResult& result) override {
        shown.push_back({name, result});
    }
    void CollectAdFinish(bool isSuccess) override { adFinished.push_back(isSuccess); }

    // Hands the center every delegate, as the game's bridge does.
    void Wire() {
        ZavNS::ZavSdk::SetZavUIInterface(this);
        ZavNS::ZavSdk::SetShowAdDelegate([this](const std::string& name) { adRequests.push_back(name); });
        ZavNS::ZavSdk::SetCollectLogDelegate(
            [this](const std::string& name, const ZavNS::ZavSdk::StringMap& params) { events.push_back({name, params}); });
    }
    ZavNS::ZavSdk::OpenSuccess Success() {
        return [this](std::shared_ptr<const ZavNS::ZavConfig> config) {
            ++successCalls;
            statusAtSuccess = ZavNS::ZavSdk::zavStatus;
            successConfig = std::move(config);
        };
    }
    ZavNS::ZavSdk::OpenFail Fail() {
        return [this](const std::string& message) { failMessages.push_back(message); };
    }
    // Finds the first recorded event of that name, or gives nullptr if there is none. The pointer
    // leads into `events`, so it may dangle once another event is recorded and the vector grows.
    const ZavNS::ZavSdk::StringMap* Event(const std::string& name) const {
        for (const auto& [n, params] : events)
            if (n == name) return &params;
        return nullptr;
    }

    int openCalls = 0;
    std::shared_ptr<const ZavNS::ZavConfig> openedWith;
    ZavNS::ZavCallbackManager* callbackManager = nullptr;
    ZavNS::ZavStatus statusAtOpen = ZavNS::ZavStatus::NOT_INIT;
    std::vector<Shown> shown;
    std::vector<bool> adFinished;
    std::vector<std::string> adRequests;
    std::vector<std::pair<std::string, ZavNS::ZavSdk::StringMap>> events;
    int successCalls = 0;
    ZavNS::ZavStatus statusAtSuccess = ZavNS::ZavStatus::NOT_INIT;
    std::shared_ptr<const ZavNS::ZavConfig> successConfig;
    std::vector<std::string> failMessages;
};

// Scene objects carrying a ZavSdk, destroyed with the fixture.
class SdkObjects {
public:
    ~SdkObjects() { DestroyAll(); }
    ZavNS::ZavSdk& Make(bool debug = true) {
        eng::GameObject& object = eng::GameObject::Create("ZavSdk");
        // Guard and pointer are added in step, so index i means the same object in both lists. The
        // guard is what tells whether the raw pointer may still be dereferenced.
        _objects.push_back(object.GetGuard());
        _pointers.push_back(&object);
        return object.AddComponent<ZavNS::ZavSdk>(debug);
    }
    void DestroyAll() {
        for (size_t i = 0; i < _objects.size(); ++i)
            if (_objects[i].Alive()) eng::GameObject::Destroy(*_pointers[i]);
        // With both lists empty, a second call finds nothing to destroy, as when the destructor
        // runs after a test has called DestroyAll() itself.
        _objects.clear();
        _pointers.clear();
        eng::SceneManager::EndFrame();
    }

private:
    std::vector<eng::Guard> _objects;
    std::vector<eng::GameObject*> _pointers;
};

}  // namespace zavtest
