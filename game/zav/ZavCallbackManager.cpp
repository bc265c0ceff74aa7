/*
 * Connects the center to the host's ad delegate, books collected cash and submits cash-out
 * requests. SendReview builds the body, posts it signed and passes the answer to
 * SendReviewSuccess, which validates it before the balance is touched. The achievement manager of
 * the sdk must exist before cash is collected or a review is sent.
 */
#include "zav/ZavCallbackManager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavBase.h"
#include "zav/ZavSdk.h"

namespace ZavNS {

ZavCallbackManager::ZavCallbackManager(ZavSdk& sdk) : zavSdk(sdk) {}

void ZavCallbackManager::TryToPlayAd(const std::string& eventName) {
    // A host that set no delegate gets no ad and no error.
    if (zavSdk.showRewardAdDelegate) zavSdk.showRewardAdDelegate(eventName);
}

void ZavCallbackManager::CollectCash(int value) {
    ZavAchievementManager& achievements = *zavSdk.achievementManager;
    // Only cash that reached the balance is a collect: a refused one must not use up the day's
    // allowance or count in the totals.
    if (value < 0) {
        eng::log::Error("zav: refused to collect " + std::to_string(value) + " cents");
        return;
    }
    // Stops before the counters when the balance would overflow. A value of 0 is accepted and does
    // count as a collect.
    if (!achievements.TryAddCash(value)) return;
    // A single Save at the end flushes the new balance together with both counters.
    achievements.AddAchievement(ZavAchievementManager::kTodayGetCashNumber, 1)
        .AddAchievement(ZavAchievementManager::kGetCashNumber, 1)
        .Save();
}

nlohmann::ordered_json ZavCallbackManager::ReviewBody(const std::string& email, const std::string& account,
                                                      const ZavItem& item) const {
    const ZavAchievementManager& achievements = *zavSdk.achievementManager;
    nlohmann::ordered_json body;
    body["game_id"] = zavSdk.initInfo.gameId;
    body["pn"] = std::string(eng::Platform::AppId());
    body["device_id"] = zavSdk.initInfo.deviceId;
    nlohmann::ordered_json cash;
    // The current balance in cents, read while the request is built; nothing has been subtracted
    // for the item yet.
    cash["amount"] = achievements.GetCash();
    cash["paypal_account"] = account;
    cash["email"] = email;
    cash["item_name"] = item.name;
    cash["item_value"] = item.value;
    body["cash_info"] = std::move(cash);
    nlohmann::ordered_json condition;
    condition["config_version"] = zavSdk.zavConfig ? zavSdk.zavConfig->configVersion : std::string();
    // Created as an object explicitly, because a default value would be written as null if there
    // were no achievements.
    nlohmann::ordered_json achievement = nlohmann::ordered_json::object();
    for (const auto& [key, value] : achievements.GetAllAchievement()) achievement[key] = value;
    condition["achievement"] = std::move(achievement);
    body["condition_info"] = std::move(condition);
    return body;
}

void ZavCallbackManager::SendReview(eng::Guard owner, const std::string& email, const std::string& account,
                                    const ZavItem& item, Success success, Fail fail) {
    uiSuccess = std::move(success);
    uiFail = std::move(fail);
    reviewItem = item;
    const std::string url = ZavSdk::CASH_URL();
    // Serialized once, so the text that is logged, signed and sent is the same.
    const std::string body = ZavBase::JsonText(ReviewBody(email, account, item));
    ZavBase::Log(url + " : " + body);
    // The owner guards only the delegates. The request itself runs under _life, so when the screen
    // closes early an accepted review is still subtracted from the balance and its id saved.
    auto ownerAlive = [owner](auto& delegate) { return owner.Alive() && delegate; };
    ZavBase::HttpPostJson(
        _life.GetGuard(), url, body, ZavSdk::SECRET(),
        [this, item, success = uiSuccess, fail = uiFail, ownerAlive](const std::string& result) {
            // Tested when the answer arrives, not when the request is sent; a dead owner leaves
            // empty functions, which SendReviewSuccess skips.
            Success toScreen = ownerAlive(success) ? success : Success();
            Fail failToScreen = ownerAlive(fail) ? fail : Fail();
            SendReviewSuccess(result, item, toScreen, failToScreen);
        },
        [fail = uiFail, ownerAlive](int64_t code, const std::string& error) {
            if (ownerAlive(fail)) fail(code, error);
        });
}

void ZavCallbackManager::SendReviewSuccess(const std::string& result, const ZavItem& item, const Success& success,
                                           const Fail& fail) {
    // Holds fail by reference, which is enough because it is used only during this call.
    auto refuse = [&fail](int64_t code, const std::string& message) {
        ZavBase::Log("review failed " + std::to_string(code) + " " + message);
        if (fail) fail(code, message);
    };
    std::string why;
    std::optional<eng::Json> answer = eng::ParseJson(result, &why);
    int64_t code = 0;
    if (!answer || !answer->is_object()) return refuse(kBadAnswer, "review answer is not a JSON object: " + why);
    auto state = answer->find("state");
    if (state == answer->end() || !eng::ReadInt64(*state, "code", code, &why))
        return refuse(kBadAnswer, "review answer has no state code: " + why);
    // Tested before "data" is looked up, so a refusal needs no review id and reaches the screen
    // with the server's own code.
    if (code != 0) return refuse(code, kRefused);
    std::string reviewId;
    auto data = answer->find("data");
    if (data == answer->end() || !eng::ReadString(*data, "review_id", reviewId, &why))
        return refuse(kBadAnswer, "review answer has no review id: " + why);
    // The ids are kept as one text with "," before each, so an id must not hold one.
    if (reviewId.empty() || reviewId.size() > kMaxReviewIdBytes || reviewId.find(',') != std::string::npos)
        return refuse(kBadAnswer, "review answer has an unusable review id");
    // The balance is changed and flushed before the screen hears of it, so a redraw from the
    // success delegate reads the new amount: 1200 cents less an item of 1000 shows "2.00".
    zavSdk.achievementManager->SubCash(item.value).SaveReviewID(reviewId).Save();
    if (success) success(reviewId);
}

}  // namespace ZavNS
