#pragma once

#include <QString>

namespace varnek {

// The program's version information, as the about box shows it.
struct AppVersion {
    QString fileVersion;  // x.y.z.build
    QString company;

    // The text before the last "." of the file version ("2.2.5.110" -> "2.2.5").
    QString version() const;
    // The text after it ("110").
    QString build() const;

    static AppVersion ofThisProgram();
};

}  // namespace varnek
