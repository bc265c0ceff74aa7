#pragma once
#include "engine/scene/Component.h"
#include "plinth/testsdk/TestAttributionSdk.h"

namespace PlinthNS {

class AttributionHelper;

// The attribution SDK's callback object, on a child of the kit's object.
class InstallAttributionCallback : public eng::Component, public testsdk::AttributionSdkListener {
public:
    explicit InstallAttributionCallback(AttributionHelper& helper) : _helper(helper) {}
    void onConversionDataSuccess(const eng::Json& conversionData) override;

private:
    AttributionHelper& _helper;
};

}  // namespace PlinthNS
