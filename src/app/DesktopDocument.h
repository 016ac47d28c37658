#pragma once

#include <QString>

namespace varnek {

// Opens a document with the program the desktop has for its type. Returns why it could not (no
// program for the type, no way to open documents at all), empty when the program was started.
QString openWithDesktop(const QString& path);

}  // namespace varnek
