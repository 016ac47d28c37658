/*
 * Checks that the password from the shipped default settings appears in no file under src or
 * tools, so the password lives only in the settings.
 */
#include "ManufacturerFixtures.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace varnek::db::testing;

// The password is a setting: it lives in the shipped default settings and nowhere in the code.
TEST(NoPasswordLiteralTest, SourcesDoNotHoldTheShippedPassword) {
    const QString password = shippedPassword();
    // A password this long cannot turn up by chance in unrelated text. An empty value would match
    // every file.
    ASSERT_GE(password.size(), 8);
    QStringList scanned, offenders;
    for (const char* top : {"src", "tools"}) {
        QDirIterator it(QStringLiteral(VARNEK_SOURCE_DIR "/") + QLatin1String(top), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            scanned << file;
            // Hidden files and all subdirectories are read, and the match ignores case.
            if (QString::fromUtf8(readAll(file)).contains(password, Qt::CaseInsensitive)) offenders << file;
        }
    }
    // Requiring more than ten scanned files stops the test from passing when the source directory
    // is missing.
    EXPECT_GT(scanned.size(), 10);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral(", ")).toStdString();
}
