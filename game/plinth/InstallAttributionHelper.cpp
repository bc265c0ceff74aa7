/*
 * Connects the shared attribution logic to the test attribution SDK. The constructor creates the
 * SDK object, InnerInit starts it, and conversion data comes back through a callback component on
 * a child object.
 */
#include "plinth/InstallAttributionHelper.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "plinth/InstallAttributionCallback.h"
#include "plinth/PlinthConfig.h"

namespace PlinthNS {

InstallAttributionHelper::InstallAttributionHelper(std::optional<testsdk::TestAttributionSdk::Options> options)
    : _sdk(std::make_unique<testsdk::TestAttributionSdk>(std::move(options))) {}

std::string InstallAttributionHelper::getAttrName() const { return testsdk::TestAttributionSdk::Name; }

std::string InstallAttributionHelper::getAttrVersion() const { return testsdk::TestAttributionSdk::Version; }

void InstallAttributionHelper::InnerInit(eng::GameObject& owner, const PlinthConfig& config) {
    // Checked before the child is created, so no callback object is left behind when attribution
    // is off.
    if (!config.attributionKey || config.attributionKey->empty()) {
        eng::log::Error("InstallAttributionHelper: no attributionKey in the configuration; attribution is off");
        return;
    }
    eng::GameObject& child = eng::GameObject::Create("InstallAttributionCallback", &owner);
    auto& callback = child.AddComponent<InstallAttributionCallback>(*this);
    _sdk->SetIsDebug(config.debug);
    _sdk->SetCollectAndroidId(true);
    // Started last, after the settings and the callback are in place. The guard goes along because
    // the component belongs to the child object, whose life is separate from the SDK's.
    _sdk->Start(*config.attributionKey, callback, callback.GetGuard());
}

std::string InstallAttributionHelper::GetAttributionDeviceId() const { return _sdk->GetDeviceId(); }

}  // namespace PlinthNS
