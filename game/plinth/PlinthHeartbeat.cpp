#include "plinth/PlinthHeartbeat.h"

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "plinth/Plinth.h"
#include "plinth/PlinthBase.h"
#include "plinth/PlinthEvent.h"

namespace PlinthNS {

void PlinthHeartbeat::StartToSend(eng::Guard o) {
    owner = std::move(o);
    nextInterval = interval / 2;
    SendHeartbeat();
}

void PlinthHeartbeat::SendHeartbeat() {
    auto passTime = static_cast<long long>(std::floor(eng::Time().time));
    Plinth::Log(PlinthEvent::HEARTBEAT, PlinthParams{{"passTime", std::to_string(passTime)}});
    nextInterval = nextInterval < maxInterval ? nextInterval * 2 : maxInterval;
    PlinthBase::DelayRun(owner, nextInterval, [this] { SendHeartbeat(); });
}

}  // namespace PlinthNS
