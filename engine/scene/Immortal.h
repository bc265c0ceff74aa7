#pragma once
#include <new>

namespace eng {

// A registry that has to outlive every scene object: objects still alive when the program ends
// are torn down during static destruction, in an order no file controls, and their components
// unregister from such registries as they go. Built on first use and never destroyed.
template <class T>
T& Immortal() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* instance = ::new (static_cast<void*>(storage)) T();
    return *instance;
}

}  // namespace eng
