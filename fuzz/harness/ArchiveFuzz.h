#pragma once

#include <QByteArray>

namespace varnek::fuzz {

// Stands between the entries of a structured archive input (see ArchiveFuzz.cpp).
inline const QByteArray kArchiveEntrySeparator = QByteArrayLiteral("\n--varnek-entry--\n");

}  // namespace varnek::fuzz
