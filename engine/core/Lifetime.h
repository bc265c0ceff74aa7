#pragma once
#include <memory>

namespace eng {

// A weak view of an owner's life. Tasks, tweens and callbacks keep a Guard instead of a pointer so
// that they can tell, before touching their owner, whether it still exists.
class Guard {
public:
    Guard() = default;
    bool Alive() const { return !_token.expired(); }
    explicit operator bool() const { return Alive(); }

private:
    friend class Lifetime;
    explicit Guard(std::weak_ptr<const int> token) : _token(std::move(token)) {}
    std::weak_ptr<const int> _token;
};

// Held by an owner; every Guard taken from it dies when the owner calls End() or is destroyed.
class Lifetime {
public:
    Lifetime() : _token(std::make_shared<const int>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new owner
    Lifetime& operator=(const Lifetime&) { return *this; }
    Guard GetGuard() const { return Guard(_token); }
    void End() { _token.reset(); }
    bool Ended() const { return !_token; }

private:
    std::shared_ptr<const int> _token;
};

}  // namespace eng
