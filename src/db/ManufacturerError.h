#pragma once

#include "db/DbError.h"

namespace varnek::db {

// Why the manufacturer data could not be opened or written. Callers that only show the text
// treat it as any DbError; tests and tools look at the reason.
class ManufacturerError : public DbError {
public:
    enum class Reason {
        MissingFile,     // no file at the path
        Unreadable,      // the file exists but cannot be read or written
        NotThisFormat,   // too short or without our magic: not a manufacturer data file
        Unsupported,     // a format version or key derivation this program does not know
        WrongPassword,   // the password does not fit the file (or the key fields were changed)
        Damaged,         // the password fits but the contents fail authentication
        BadLayout,       // the table lacks a column the program reads, or the input is malformed
        NoPassword,      // the program settings hold no password
    };

    ManufacturerError(Reason reason, const QString& text) : DbError(text), reason_(reason) {}

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

}  // namespace varnek::db
