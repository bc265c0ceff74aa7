#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavCallbackManager.h"
#include "zav/ZavConfig.h"
#include "zav/ZavConfigManager.h"
#include "zav/ZavEnums.h"
#include "zav/ZavPopManager.h"
#include "zav/ZavRecords.h"
#include "zav/ZavUIInterface.h"

namespace ZavNS {

// The cash-out center's one scene object: status, start-up, the event entry point and the advert
// hand-shake. The host talks to it through the statics and its ZavUIInterface.
class ZavSdk : public eng::Component {
public:
    using StringMap = std::map<std::string, std::string>;
    using ShowAdDelegate = std::function<void(const std::string& eventName)>;
    using CollectLogDelegate = std::function<void(const std::string& eventName, const StringMap& params)>;
    using OpenSuccess = std::function<void(std::shared_ptr<const ZavConfig>)>;
    using OpenFail = std::function<void(const std::string& message)>;

    static constexpr const char* ZAV_SDK_VERSION = "v0.0.4";
    static constexpr const char* kNotPassed = "did not pass the rule";

    // The center server's endpoints, from the setting "center.base_url" (the environment variable
    // LINKFALL_CENTER_URL overrides it); empty when no base address is set.
    static std::string RUlE_URL();
    static std::string CASH_URL();
    static std::string TIME_UTL();
    // Whether a base address is set. Without one the center is off: it asks no server, reads no
    // cached rules and closes as soon as it is initialised.
    static bool HasServer();
    // The signing secret, from "center.secret" or LINKFALL_CENTER_SECRET; never logged.
    static std::string SECRET();

    static ZavSdk* instance;
    static ZavStatus zavStatus;

    explicit ZavSdk(bool debug = false);
    ~ZavSdk() override;

    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;
    void OnDestroy() override;

    // Host operations.
    static void Init(const InitInfo& initInfo, OpenSuccess success, OpenFail fail);
    static void SetZavUIInterface(ZavUIInterface* ui);
    static void SetShowAdDelegate(ShowAdDelegate d);
    static void SetCollectLogDelegate(CollectLogDelegate d);
    static void ShowCollectWithEvent(const std::string& name);
    static void CollectAdFinish(bool isSuccess);
    static ZavAchievementManager* GetAchievementManager();
    static InitInfo GetInitInfo();
    static void UploadLog(const std::string& eventName, const StringMap& params);

    void InnerInit(const InitInfo& info);
    void LoadConfigFinish(std::shared_ptr<const ZavConfig> config);
    void CallWorldTime();
    void ActiveDay(const std::string& date);

    bool debug = false;
    InitInfo initInfo;
    std::shared_ptr<const ZavConfig> zavConfig;
    bool hasInit = false;
    ShowAdDelegate showRewardAdDelegate;
    CollectLogDelegate collectLog;
    std::unique_ptr<ZavCallbackManager> zavCallbackManager;
    std::unique_ptr<ZavAchievementManager> achievementManager;
    std::unique_ptr<ZavPopManager> zavPopManager;
    ZavUIInterface* zavUIInterface = nullptr;
    OpenSuccess openZavSuccess;
    OpenFail openZavFail;

private:
    // Builds the pop rules before anything is handed to the host, so an unusable configuration
    // closes the center cleanly instead of leaving it half open. Throws std::invalid_argument.
    void OpenZav();
    void Close();

    std::unique_ptr<ZavConfigManager> _configManager;
};

}  // namespace ZavNS
