#include "review_request.h"

#include <re2/re2.h>

namespace center {

bool LooksLikeEmail(const std::string& text) {
  // RE2 matches in time linear in the input, so no length cap is needed and the server accepts
  // exactly the addresses the game lets through.
  static const RE2 pattern(
      R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)");
  return RE2::FullMatch(text, pattern);
}

ReviewRequest ParseReviewRequest(const Json& body) {
  RequireObject(body, "");
  ReviewRequest request;
  request.gameId = TextMember(body, "game_id", "");
  request.pn = TextMember(body, "pn", "");
  request.deviceId = TextMember(body, "device_id", "");

  const Json& cash = ObjectMember(body, "cash_info", "");
  request.amount = Int32Member(cash, "amount", "cash_info");
  request.paypalAccount = TextMember(cash, "paypal_account", "cash_info");
  request.email = TextMember(cash, "email", "cash_info");
  request.itemName = TextMember(cash, "item_name", "cash_info");
  request.itemValue = Int32Member(cash, "item_value", "cash_info");
  if (!LooksLikeEmail(request.paypalAccount)) throw FormatError("cash_info.paypal_account: not an account address");
  if (!LooksLikeEmail(request.email)) throw FormatError("cash_info.email: not an e-mail address");

  const Json& condition = ObjectMember(body, "condition_info", "");
  request.configVersion = TextMember(condition, "config_version", "condition_info");
  request.achievement = ObjectMember(condition, "achievement", "condition_info");
  for (const auto& [key, value] : request.achievement.items()) {
    if (!value.is_string()) throw FormatError(MemberPath("condition_info.achievement", key) + ": expected a text");
  }
  return request;
}

ReviewVerdict JudgeReview(const ReviewRequest& request, const RuleBook& rules) {
  // The value is taken from the rules, not from the request: a stale or edited client must not
  // be able to cash out an amount the operator never offered.
  const auto value = rules.ItemValue(request.itemName);
  if (!value || *value != request.itemValue) return {CenterCode::UnknownItem, "item does not match the rules"};
  if (request.amount < *value) return {CenterCode::AmountTooLow, "amount below item value"};
  return {CenterCode::Ok, "ok"};
}

}  // namespace center
