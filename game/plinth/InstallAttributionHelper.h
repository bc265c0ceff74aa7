#pragma once
#include <memory>
#include <string>

#include "plinth/AttributionHelper.h"
#include "plinth/testsdk/TestAttributionSdk.h"

namespace PlinthNS {

// The attribution helper for the install-attribution SDK (here the test SDK, see testsdk/).
class InstallAttributionHelper : public AttributionHelper {
public:
    // Options of the test SDK; without them it reads the settings when it starts.
    explicit InstallAttributionHelper(std::optional<testsdk::TestAttributionSdk::Options> options = std::nullopt);

    std::string getAttrName() const override;
    std::string getAttrVersion() const override;
    // Writes an error line and does nothing without an `attributionKey`.
    void InnerInit(eng::GameObject& owner, const PlinthConfig& config) override;
    std::string GetAttributionDeviceId() const override;

    testsdk::TestAttributionSdk& Sdk() { return *_sdk; }

private:
    std::unique_ptr<testsdk::TestAttributionSdk> _sdk;
};

}  // namespace PlinthNS
