#pragma once

#include <cstdint>
#include <string>

#include "center_answer.h"
#include "json_fields.h"
#include "rule_book.h"

namespace center {

// One cash-out request as the game sends it to /v1/cash/review.
struct ReviewRequest {
  std::string gameId;
  std::string pn;
  std::string deviceId;
  std::int32_t amount = 0;  // the player's balance in cents
  std::string paypalAccount;
  std::string email;
  std::string itemName;
  std::int32_t itemValue = 0;  // cents the player asks to cash out
  std::string configVersion;
  Json achievement;  // the player's stored counters, text to text
};

// Throws FormatError naming the first member that is missing or of the wrong type.
ReviewRequest ParseReviewRequest(const Json& body);

struct ReviewVerdict {
  CenterCode code = CenterCode::Ok;
  std::string message;
};

// Decides a well-formed request against the rules; only Ok requests are recorded.
ReviewVerdict JudgeReview(const ReviewRequest& request, const RuleBook& rules);

// The game's own e-mail pattern, applied to both the e-mail and the PayPal account.
bool LooksLikeEmail(const std::string& text);

}  // namespace center
