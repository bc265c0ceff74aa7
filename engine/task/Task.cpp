#include "engine/task/Task.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "engine/core/Log.h"

namespace eng {
namespace detail {

namespace {
std::unordered_set<void*>& Detached() {
    static std::unordered_set<void*> set;
    return set;
}
}  // namespace

void ReportDetachedException(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const TaskCancelled&) {
    } catch (const std::exception& e) {
        log::Error(std::string("task failed: ") + e.what());
    } catch (...) {
        log::Error("task failed: unknown exception");
    }
}

void ThrowEmptyAwait(const std::type_info& result) {
    int status = 0;
    char* readable = abi::__cxa_demangle(result.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : result.name();
    std::free(readable);
    throw std::logic_error("awaited an empty Task<" + name + "> (default-made or moved from)");
}

void TrackDetached(std::coroutine_handle<> handle) noexcept { Detached().insert(handle.address()); }
void UntrackDetached(std::coroutine_handle<> handle) noexcept { Detached().erase(handle.address()); }

}  // namespace detail

Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void DestroyDetachedTasks() noexcept {
    auto& set = detail::Detached();
    while (!set.empty()) {
        void* address = *set.begin();
        set.erase(set.begin());
        std::coroutine_handle<>::from_address(address).destroy();
    }
}

size_t DetachedTaskCount() noexcept { return detail::Detached().size(); }

}  // namespace eng
