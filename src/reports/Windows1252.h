#pragma once

#include <QByteArray>
#include <QString>

namespace varnek::reports {

// Single-byte Windows-1252 text, as the report files declare it ("µ" is B5, "°" is B0). A
// character the code page lacks becomes "?".
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

}  // namespace varnek::reports
