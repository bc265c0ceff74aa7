#pragma once
#include "engine/task/Task.h"
#include "handler/BaseHandler.h"

namespace game {

// The filter prop: one command per filtered value.
class FilterHandler : public BaseHandler {
public:
    // The queue does not wait for the returned task.
    virtual eng::Task<> OnFilter(int filter) = 0;
};

}  // namespace game
