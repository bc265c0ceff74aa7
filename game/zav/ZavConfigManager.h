#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Lifetime.h"
#include "engine/format/Json.h"
#include "engine/task/Task.h"
#include "zav/ZavConfig.h"
#include "zav/ZavRecords.h"

namespace ZavNS {

// Loads the center's rules: the server first, the cached "zav_config.dat" when the server fails,
// and up to three tries 10 s apart. Ends in exactly one call of the finish step (with none after
// the last try), unless its owner dies first.
class ZavConfigManager {
public:
    using Finish = std::function<void(std::shared_ptr<const ZavConfig>)>;

    ZavConfigManager(eng::Guard owner, Finish loadConfigFinish, InitInfo initInfo);
    ZavConfigManager(const ZavConfigManager&) = delete;
    ZavConfigManager& operator=(const ZavConfigManager&) = delete;

    void LoadConfig();
    void LoadHttpSuccess(const std::string& result);
    void LoadHttpFail(int64_t code, const std::string& errorMsg);
    void LoadFromFile();
    void LoadFailAndTryAgain();

    // Why the last try failed, in a few words for the log: "no address", "time-out", "HTTP 503",
    // "invalid answer: data.items[0].value: ...". Never the secret, never the answer's text.
    const std::string& LastFailure() const { return failure; }

    // The rule request's body, members in the order the server documents.
    nlohmann::ordered_json RequestBody() const;

    const std::string fileName = "zav_config.dat";
    static constexpr int kTryTimes = 3;
    static constexpr int waitSeconds = 10;

private:
    eng::Task<> WaitAndRun();
    void Done(std::shared_ptr<const ZavConfig> config);

    eng::Guard owner;
    InitInfo initInfo;
    Finish loadConfigFinish;
    int tryTimes = kTryTimes;
    bool finished = false;
    std::string failure;
    eng::Lifetime _life;  // requests and the wait end with this object
};

}  // namespace ZavNS
