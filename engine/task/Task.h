#pragma once
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"

namespace eng {

// Thrown out of an await when the owner the wait was guarded by has been destroyed. It unwinds the
// task quietly: fire-and-forget tasks do not log it as an error.
struct TaskCancelled {};

namespace detail {

// Reports an exception that ended a task nobody awaits. Defined in Task.cpp.
void ReportDetachedException(std::exception_ptr error) noexcept;
struct PromiseBase;
// Registry of running detached tasks, so that shutdown can destroy them without resuming them. The
// promises are linked to one another: detaching a task costs no allocation.
void TrackDetached(PromiseBase& promise, std::coroutine_handle<> handle) noexcept;
void UntrackDetached(PromiseBase& promise) noexcept;

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    bool detached = false;
    bool done = false;
    bool observed = false;  // an awaiter has taken the result (or the exception); nothing left to report
    // In the registry of detached tasks while detached and running.
    std::coroutine_handle<> self;
    PromiseBase* previousDetached = nullptr;
    PromiseBase* nextDetached = nullptr;

    // Frames are recycled: a task per animation step must not cost a heap allocation.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { BlockPool::Free(frame, size); }

    std::suspend_never initial_suspend() noexcept { return {}; }  // tasks start eagerly

    template <class Promise>
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept {
            PromiseBase& p = h.promise();
            p.done = true;
            if (p.detached) {
                if (p.error) ReportDetachedException(p.error);
                UntrackDetached(p);
                h.destroy();
                return std::noop_coroutine();
            }
            // Symmetric transfer: no stack growth when a chain of tasks completes synchronously.
            return p.continuation ? p.continuation : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    void unhandled_exception() noexcept { error = std::current_exception(); }
};

// Holds what a finished task produced: a value, or nothing for Task<void>.
template <class T>
struct ResultSlot {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    T TakeResult() { return std::move(*value); }
};
template <>
struct ResultSlot<void> {
    void return_void() noexcept {}
    void TakeResult() noexcept {}
};

// Thrown by awaiting a task that holds no coroutine (default-made or moved from).
[[noreturn]] void ThrowEmptyAwait(const std::type_info& result);

}  // namespace detail

// An eager coroutine task: it runs synchronously up to its first suspension when called. Awaiting it
// resumes the awaiter when it finishes and rethrows its exception. Dropping an unfinished task that
// nobody awaits detaches it: it runs on, and an exception that ends it is logged as an error.
// Awaiting an empty task (default-made or moved from) throws std::logic_error naming it.
template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::PromiseBase, detail::ResultSlot<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        auto final_suspend() noexcept { return FinalAwaiter<promise_type>{}; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) { Release(); _h = std::exchange(o._h, {}); }
        return *this;
    }
    ~Task() { Release(); }

    bool Done() const { return !_h || _h.promise().done; }
    bool Valid() const { return bool(_h); }
    // Lets the task run on by itself; an exception that ends it is logged.
    void Forget() && { Detach(); }

    bool await_ready() const noexcept { return Done(); }
    void await_suspend(std::coroutine_handle<> awaiter) noexcept { _h.promise().continuation = awaiter; }
    T await_resume() {
        if (!_h) detail::ThrowEmptyAwait(typeid(T));
        auto& p = _h.promise();
        p.observed = true;
        if (p.error) std::rethrow_exception(p.error);
        return p.TakeResult();
    }

private:
    explicit Task(Handle h) : _h(h) {}
    void Detach() {
        if (!_h) return;
        auto h = std::exchange(_h, {});
        auto& p = h.promise();
        if (p.done) {
            if (p.error && !p.observed) detail::ReportDetachedException(p.error);
            h.destroy();
            return;
        }
        p.detached = true;
        detail::TrackDetached(p, h);
    }
    void Release() {
        if (!_h) return;
        // An awaited task whose awaiter is being destroyed (shutdown) goes down with it; a task
        // nobody awaits is detached and runs on.
        if (!_h.promise().done && _h.promise().continuation) { _h.destroy(); _h = {}; return; }
        Detach();
    }
    Handle _h;
};

// Waits until every task has finished; the first exception (in list order) is rethrown afterwards.
Task<> WhenAll(std::vector<Task<>> tasks);
template <class... Tasks>
    requires(std::same_as<Tasks, Task<>> && ...)
Task<> WhenAll(Tasks... tasks) {
    std::vector<Task<>> list;
    list.reserve(sizeof...(Tasks));
    (list.push_back(std::move(tasks)), ...);
    return WhenAll(std::move(list));
}

// Destroys every detached task that is still suspended, without resuming it (application end).
void DestroyDetachedTasks() noexcept;
size_t DetachedTaskCount() noexcept;

}  // namespace eng
