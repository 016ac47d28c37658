/*
 * Tests for MailSettingsStore against real files on disk. The user's store is redirected by
 * QSettings::setPath into a fresh temporary directory for each test, so every test starts without
 * a file and can write one by hand. Taken together, the tests show that the store never creates
 * its own file: save fails when the file is missing, and load then returns nothing. An empty file
 * still counts as existing. Saving writes five values and always leaves Subject as it was.
 */
#include "mail/MailSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnek::mail;

namespace {

// The user's own store, redirected into a temporary configuration directory.
class UserStore : public ::testing::Test {
protected:
    // Both the native and the INI user-scope paths point at the temporary directory, so the
    // store's QSettings lands there whichever format it uses.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }

    // The store's file path under the redirected directory; install and content read and write it
    // directly.
    QString file() const { return dir.filePath(QStringLiteral("OZR_VUD/MailSettings.conf")); }

    // Sets up the store by hand, as an installation would.
    void install(const QByteArray& text) {
        // The store never creates this folder itself, as the first test shows, so the test creates
        // it by hand.
        QDir(dir.path()).mkpath(QStringLiteral("OZR_VUD"));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QByteArray content() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    MailSettingsStore store = MailSettingsStore::forUser();
};

// Besides the file, the folder must not be created either.
TEST_F(UserStore, MissingStoreLoadsNothingAndSaveCreatesNothing) {
    EXPECT_FALSE(store.exists());
    EXPECT_FALSE(store.load().has_value());

    MailSettings s;
    s.fromAddress = QStringLiteral("No registry found");
    EXPECT_FALSE(store.save(s));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("OZR_VUD"))));
}

TEST_F(UserStore, LoadsAllSixValues) {
    install("[General]\nFromAddress=lab@example.org\nFromName=Test Lab\nToAddress=\"ops@example.org, boss@example.org\"\n"
            "MailServer=mail.example.org\nUID=pc17\nSubject=Leakage report\n");
    const auto s = store.load();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->fromAddress, QStringLiteral("lab@example.org"));
    EXPECT_EQ(s->fromName, QStringLiteral("Test Lab"));
    EXPECT_EQ(s->toAddress, QStringLiteral("ops@example.org, boss@example.org"));
    EXPECT_EQ(s->mailServer, QStringLiteral("mail.example.org"));
    EXPECT_EQ(s->uid, QStringLiteral("pc17"));
    EXPECT_EQ(s->subject, QStringLiteral("Leakage report"));
}

// A value without quotes that holds commas must still load as the one string it was written as.
// Keys that are absent load as empty strings.
TEST_F(UserStore, MissingValuesReadAsEmptyAndUnquotedCommaListsStayOneEntry) {
    install("[General]\nToAddress=ops@example.org, boss@example.org\nMailServer=mail.example.org\n");
    const auto s = store.load();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->toAddress, QStringLiteral("ops@example.org, boss@example.org"));
    EXPECT_EQ(s->mailServer, QStringLiteral("mail.example.org"));
    EXPECT_TRUE(s->fromAddress.isEmpty());
    EXPECT_TRUE(s->uid.isEmpty());
    EXPECT_TRUE(s->subject.isEmpty());
}

// An empty file still exists and loads as all-empty settings rather than as nothing.
TEST_F(UserStore, EmptyStoreExists) {
    install("");
    EXPECT_TRUE(store.exists());
    EXPECT_EQ(store.load(), MailSettings{});
}

// FromName is overwritten, while Subject keeps its installed value and the subject passed in never
// reaches the file.
TEST_F(UserStore, SaveWritesFiveValuesAndLeavesTheSubject) {
    install("[General]\nSubject=Kept subject\nFromName=Old name\n");
    MailSettings s{QStringLiteral("lab@example.org"), QStringLiteral("Test Lab, Unit 2"), QStringLiteral("a@x.org, b@y.org"),
                   QStringLiteral("127.0.0.1"), QStringLiteral("pc17"), QStringLiteral("Not written")};
    ASSERT_TRUE(store.save(s));

    const auto back = store.load();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->fromAddress, s.fromAddress);
    EXPECT_EQ(back->fromName, s.fromName);
    EXPECT_EQ(back->toAddress, s.toAddress);
    EXPECT_EQ(back->mailServer, s.mailServer);
    EXPECT_EQ(back->uid, s.uid);
    EXPECT_EQ(back->subject, QStringLiteral("Kept subject"));
    EXPECT_FALSE(content().contains("Not written"));
}

// A store at an explicit path follows the same rule: saving fails until the file exists, and
// afterwards save replaces UID.
TEST(MailSettingsFile, StoreAtAnExplicitFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mail.ini"));
    const MailSettingsStore store = MailSettingsStore::atFile(path);
    EXPECT_FALSE(store.save(MailSettings{}));
    EXPECT_FALSE(QFileInfo::exists(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\nUID=bench\n");
    f.close();
    MailSettings s;
    s.uid = QStringLiteral("desk");
    ASSERT_TRUE(store.save(s));
    EXPECT_EQ(store.load()->uid, QStringLiteral("desk"));
}

}  // namespace
