/*
 * Keeps detached tasks in a doubly linked list threaded through their own promises, and holds the
 * helpers that awaiting and ending a task call. A task enters the list when its handle lets go of
 * it unfinished, and leaves it at its final suspension or when DestroyDetachedTasks destroys its
 * frame. The list takes no lock, so its callers must not run concurrently.
 */
#include "engine/task/Task.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"

namespace eng {
namespace detail {

namespace {
struct DetachedList {
    PromiseBase* first = nullptr;
    size_t count = 0;
};
DetachedList& Detached() {
    static DetachedList list;
    return list;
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
    // The demangled text is allocated with malloc and owned by this function, so it is copied into
    // name and then freed; on failure the pointer is null, free ignores it and the mangled name is
    // used.
    char* readable = abi::__cxa_demangle(result.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : result.name();
    std::free(readable);
    throw std::logic_error("awaited an empty Task<" + name + "> (default-made or moved from)");
}

void TrackDetached(PromiseBase& promise, std::coroutine_handle<> handle) noexcept {
    DetachedList& list = Detached();
    promise.self = handle;
    promise.previousDetached = nullptr;
    promise.nextDetached = list.first;
    if (list.first) list.first->previousDetached = &promise;
    list.first = &promise;
    ++list.count;
}

void UntrackDetached(PromiseBase& promise) noexcept {
    // A non-null self marks membership, so a second call neither touches the links nor lowers the
    // count again.
    if (!promise.self) return;
    DetachedList& list = Detached();
    if (promise.previousDetached)
        promise.previousDetached->nextDetached = promise.nextDetached;
    else
        list.first = promise.nextDetached;
    if (promise.nextDetached) promise.nextDetached->previousDetached = promise.previousDetached;
    promise.self = {};
    promise.previousDetached = promise.nextDetached = nullptr;
    --list.count;
}

}  // namespace detail

Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr first;
    // The tasks are already running, so awaiting them in turn takes as long as the slowest: waits
    // of 1 s and 3 s end after 3 s, not 4 s.
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            // Swallowed here so that the remaining tasks are still awaited.
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void DestroyDetachedTasks() noexcept {
    auto& list = detail::Detached();
    while (list.first) {
        // Destroying a frame may end other detached tasks (their owners die with it): take the
        // first off the list before destroying it, then start again from the new first.
        std::coroutine_handle<> handle = list.first->self;
        // The links live inside the frame, so they must be undone before destroy frees it.
        detail::UntrackDetached(*list.first);
        handle.destroy();
    }
}

size_t DetachedTaskCount() noexcept { return detail::Detached().count; }

}  // namespace eng
