/*
 * Holds the one frame clock, built on the first call.
 */
#include "engine/core/Time.h"

namespace eng {

FrameTime& Time() {
    static FrameTime time;
    return time;
}

}  // namespace eng
