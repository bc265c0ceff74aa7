#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json_fields.h"

namespace center {

// The "state"."code" values this server answers; the game only distinguishes 0 from the rest.
enum class CenterCode : int {
  Ok = 0,
  Closed = 1,
  BadSign = 2,
  Malformed = 3,
  AmountTooLow = 4,
  UnknownItem = 5,
  ServerError = 6,
};

// {"state": {"code": N, "msg": text}} plus "data" when given.
Json AnswerJson(CenterCode code, std::string_view msg, const std::optional<Json>& data = std::nullopt);
std::string AnswerText(CenterCode code, std::string_view msg, const std::optional<Json>& data = std::nullopt);

// The code of an answer body made by AnswerText, or none for any other body.
std::optional<int> AnswerCode(std::string_view body);

}  // namespace center
