/*
 * Supplies canned center answers: a full rule answer, as parsed JSON or as text, and a refusal
 * with code 1 and no data. The JSON is parsed anew on each call, so a test can spoil one field of
 * its own copy, dump it and serve it or write it to the cache without affecting other tests.
 */
#pragma once
#include <string>

#include "engine/format/Json.h"

namespace zavtest {

// A rule answer as the center server sends it: two items, the three pop-rule kinds, cash tiers
// and a text map.
inline eng::Json SampleAnswer() {
    // Item values are strings, not numbers; the loading tests replace one with the number 20000
    // and expect the parse to fail.
    return eng::Json::parse(R"({
      "state": {"code": 0, "msg": "ok"},
      "data": {
        "items": [
          {"name": "g1", "value": "20000", "item_conditions": [
            {"name": "active_day", "param": 7, "text_id": "cond_active_day", "op": "moreThan"}]},
          {"name": "g0", "value": "10000", "item_conditions": [
            {"name": "active_day", "param": 3, "text_id": "cond_active_day", "op": "moreThan"},
            {"name": "show_ad_number", "param": 50, "text_id": "cond_show_ad", "op": "equal"}]}
        ],
        "pop_rules": [
          {"name": "global_date_limit", "style": "direct", "pick_condition": "direct", "param": "80"},
          {"name": "event_with_interval", "style": "levitate", "pick_condition": "direct", "param": "0", "event": "FreePP"},
          {"name": "event_with_interval", "style": "flying", "pick_condition": "ad", "param": "1", "event": "Repeat"},
          {"name": "event_with_rate", "style": "direct", "pick_condition": "ad", "param": "100", "event": "Gift"},
          {"name": "event_with_rate", "style": "direct", "pick_condition": "ad", "param": "0", "event": "BigNumber"}
        ],
        "cash_rule": {"name": "cost_total", "params": ["0,0.5,1.2", "5,0.3,0.6"]},
        "text_map": {"cond_active_day": {"en": "Log in on $ days", "zh": "累计登录$天"}},
        "global_config": {"config_version": "3"}
      }
    })");
}

// Dumped from the parsed value, so it lacks the layout of the literal above but is the same text
// on each call, which lets a test compare a cache file with it byte for byte.
inline std::string SampleAnswerText() { return SampleAnswer().dump(); }

inline std::string ClosedAnswerText() { return R"({"state":{"code":1,"msg":"center closed"}})"; }

}  // namespace zavtest
