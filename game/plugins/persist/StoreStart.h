#pragma once
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/task/Task.h"

namespace game {

struct StoreStartError {
    std::string message;
    int code = 0;
};

// The lifecycle faces of the two stores: Start opens the database and reports a failure as its
// result instead of throwing; Quit closes it (nothing when none is open).
class IWriteableInternal {
public:
    virtual ~IWriteableInternal() = default;
    virtual eng::Task<std::optional<StoreStartError>> Start() = 0;
    virtual void Quit() = 0;
};

class IReadOnlyInternal {
public:
    virtual ~IReadOnlyInternal() = default;
    virtual eng::Task<std::optional<StoreStartError>> Start() = 0;
    virtual void Quit() = 0;
};

// How a provider hands a failed start to the registry's start-failure callback.
class StoreStartFailure : public std::runtime_error {
public:
    explicit StoreStartFailure(const StoreStartError& error)
        : std::runtime_error(error.message + " (" + std::to_string(error.code) + ")"), _code(error.code) {}
    int Code() const { return _code; }

private:
    int _code;
};

}  // namespace game
