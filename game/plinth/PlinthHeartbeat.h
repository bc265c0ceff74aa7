#pragma once
#include "engine/core/Lifetime.h"

namespace PlinthNS {

// Marks how long the application has run: an event at start, then after 10, 20, 40 … seconds,
// doubling up to every 300 seconds.
class PlinthHeartbeat {
public:
    static constexpr int interval = 10;
    static constexpr int maxInterval = 300;

    // The waits run on `owner`: they stop when it dies.
    void StartToSend(eng::Guard owner);
    void SendHeartbeat();

    int nextInterval = 0;
    eng::Guard owner;
};

}  // namespace PlinthNS
