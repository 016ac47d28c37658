/*
 * Splits the file version at its last dot into a version and a build number.
 */
#include "base/AppVersion.h"

#include "base/Version.h"

namespace varnek {

QString AppVersion::version() const {
    const int dot = fileVersion.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileVersion : fileVersion.left(dot);
}

QString AppVersion::build() const {
    // Without a dot the build is empty, while version() returns the whole text.
    const int dot = fileVersion.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileVersion.mid(dot + 1);
}

AppVersion AppVersion::ofThisProgram() {
    return {QStringLiteral(VARNEK_FILE_VERSION), QStringLiteral(VARNEK_COMPANY_NAME)};
}

}  // namespace varnek
