#pragma once
#include <stdexcept>
#include <string>

namespace eng {

enum class StoreErrorKind {
    CannotOpen,    // no file can be opened or created there (a folder, a newer format)
    ReadOnly,      // the file, its folder or its disk cannot be written
    NotADatabase,  // the file is not a database, or a database of some other program
    Corrupt,       // the file is a database but damaged
    Io,            // reading or writing failed (disk full, an input/output error)
    Locked,        // another process holds the file
    DuplicateId,   // an insert of an id the collection already holds
    BadDocument,   // a document that cannot be stored (not an object, or its "_id" disagrees)
};

const char* ToString(StoreErrorKind kind);

// Every failure of the stores; nothing in them ends the program.
class StoreError : public std::runtime_error {
public:
    StoreError(StoreErrorKind kind, const std::string& message) : std::runtime_error(message), _kind(kind) {}
    StoreErrorKind Kind() const { return _kind; }

private:
    StoreErrorKind _kind;
};

}  // namespace eng
