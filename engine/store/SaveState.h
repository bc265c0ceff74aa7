#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Whether what the player does is being kept. Each store reports the outcome of its saves under
// its own name; the log hears once when a store stops saving (with the reason) and once when it
// saves again, however many saves fail in between, and listeners hear of every change of the
// whole: saving means every store's last save reached its file. Main thread only.
class SaveState {
public:
    static SaveState& Main();

    void Saved(std::string_view store);
    void Failed(std::string_view store, std::string_view why);
    bool Saving() const;

    using Listener = std::function<void(bool saving)>;
    // One listener per owner; a second Listen of the same owner replaces the first.
    void Listen(const void* owner, Listener listener);
    void Forget(const void* owner);

    // Forgets every store and listener (a new run, or a test).
    void Reset();

private:
    struct Store {
        std::string name;
        bool saving = true;
    };
    void Set(std::string_view store, bool saving, std::string_view why);

    std::vector<Store> _stores;
    std::vector<std::pair<const void*, Listener>> _listeners;
};

}  // namespace eng
