#pragma once
#include "handler/CState.h"

namespace game {

// What every queued command record can say about itself. Records are copied by value into the
// queue, so the base has no virtual destructor and nobody deletes through it.
class ICommandData {
public:
    virtual CState State() const = 0;

protected:
    ICommandData() = default;
    ICommandData(const ICommandData&) = default;
    ICommandData& operator=(const ICommandData&) = default;
    ~ICommandData() = default;
};

}  // namespace game
