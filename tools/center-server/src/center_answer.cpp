/*
 * Builds the JSON envelope shared by the center's answers and reads the code back out of one,
 * giving none when the body has another shape.
 */
#include "center_answer.h"

namespace center {

Json AnswerJson(CenterCode code, std::string_view msg, const std::optional<Json>& data) {
  Json answer;
  answer["state"] = {{"code", static_cast<int>(code)}, {"msg", msg}};
  if (data) answer["data"] = *data;
  return answer;
}

std::string AnswerText(CenterCode code, std::string_view msg, const std::optional<Json>& data) {
  return AnswerJson(code, msg, data).dump();
}

std::optional<int> AnswerCode(std::string_view body) {
  // Parsing without exceptions turns bad text into a discarded value, which is not an object.
  const Json answer = Json::parse(body, nullptr, false);
  if (!answer.is_object()) return std::nullopt;
  auto state = answer.find("state");
  if (state == answer.end() || !state->is_object()) return std::nullopt;
  auto code = state->find("code");
  if (code == state->end() || !code->is_number_integer()) return std::nullopt;
  return code->get<int>();
}

}  // namespace center
