/*
 * Turns a StoreErrorKind into the short lower-case phrase that messages can show for it.
 */
#include "engine/store/StoreError.h"

namespace eng {

const char* ToString(StoreErrorKind kind) {
    switch (kind) {
        case StoreErrorKind::CannotOpen: return "cannot open";
        case StoreErrorKind::ReadOnly: return "read-only";
        case StoreErrorKind::NotADatabase: return "not a database";
        case StoreErrorKind::Corrupt: return "corrupt";
        case StoreErrorKind::Io: return "input/output";
        case StoreErrorKind::Locked: return "locked";
        case StoreErrorKind::DuplicateId: return "duplicate id";
        case StoreErrorKind::BadDocument: return "bad document";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler that
    // checks enum switches can point out a kind added without its phrase.
    return "unknown";
}

}  // namespace eng
