#pragma once
#include "engine/core/Lifetime.h"

namespace eng {

// A reference to a component that reads as null once the component's object is destroyed, for
// links between components (a canvas's camera, a button's target graphic).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) : _target(target), _guard(target ? target->GetGuard() : Guard{}) {}  // implicit: assign a pointer
    T* get() const { return _guard.Alive() ? _target : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* _target = nullptr;
    Guard _guard;
};

}  // namespace eng
