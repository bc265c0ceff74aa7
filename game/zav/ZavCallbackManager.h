#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Lifetime.h"
#include "engine/format/Json.h"
#include "zav/ZavRecords.h"

namespace ZavNS {

class ZavSdk;

// The operations a reward screen calls: show an advert, collect cash, send a cash-out request.
class ZavCallbackManager {
public:
    using Success = std::function<void(const std::string& reviewId)>;
    using Fail = std::function<void(int64_t code, const std::string& message)>;
    static constexpr const char* kRefused = "review is not pass right now.";
    // The code given to `fail` for an answer that is not a review answer at all.
    static constexpr int64_t kBadAnswer = -1;
    // Review ids are short codes. A longer one is no id: shown to the player, an id of a quarter
    // megabyte (within the answer's cap) held up the frame that laid it out for seconds.
    static constexpr size_t kMaxReviewIdBytes = 128;

    explicit ZavCallbackManager(ZavSdk& zavSdk);
    ZavCallbackManager(const ZavCallbackManager&) = delete;
    ZavCallbackManager& operator=(const ZavCallbackManager&) = delete;

    void TryToPlayAd(const std::string& eventName);
    void CollectCash(int value);
    // The cash-out request. `owner` is the screen waiting for it: the delegates are skipped once it
    // has gone, but an accepted request still lowers the balance and records its id.
    void SendReview(eng::Guard owner, const std::string& email, const std::string& account, const ZavItem& item,
                    Success success, Fail fail);
    // Handles the answer of the request for `item` (each request keeps its own item and delegates,
    // so a late answer can never be applied to a newer request's item).
    void SendReviewSuccess(const std::string& result, const ZavItem& item, const Success& success, const Fail& fail);

    nlohmann::ordered_json ReviewBody(const std::string& email, const std::string& account, const ZavItem& item) const;

    ZavSdk& zavSdk;
    Success uiSuccess;
    Fail uiFail;
    ZavItem reviewItem;

private:
    eng::Lifetime _life;
};

}  // namespace ZavNS
