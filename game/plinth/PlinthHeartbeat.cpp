/*
 * Logs the running time as a heartbeat event and then books its own next call, so one StartToSend
 * keeps the chain going.
 */
#include "plinth/PlinthHeartbeat.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/core/Time.h"
#include "plinth/Plinth.h"
#include "plinth/PlinthBase.h"
#include "plinth/PlinthEvent.h"

namespace PlinthNS {

void PlinthHeartbeat::StartToSend(eng::Guard o) {
    owner = std::move(o);
    // Half of the first wait, because SendHeartbeat doubles it before use: 10 / 2 = 5, and the
    // first wait is 10.
    nextInterval = interval / 2;
    SendHeartbeat();
}

void PlinthHeartbeat::SendHeartbeat() {
    const auto passTime = static_cast<long long>(std::floor(eng::Time().time));
    char digits[24];
    // to_chars writes no terminator, so its end pointer gives the length. The view in params
    // points into this stack buffer and is good only until the function returns.
    const auto end = std::to_chars(digits, digits + sizeof digits, passTime).ptr;
    const LogField params[] = {{"passTime", std::string_view(digits, size_t(end - digits))}};
    Plinth::Log(PlinthEvent::HEARTBEAT, params);
    nextInterval = nextInterval < maxInterval ? nextInterval * 2 : maxInterval;
    PlinthBase::DelayRun(owner, nextInterval, [this] { SendHeartbeat(); });
}

}  // namespace PlinthNS
