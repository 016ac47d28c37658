#pragma once

// Shared pieces of the mail tests: an application object for queued signals, a report
// directory with "report.htm" and two pictures, and a log that records the component's lines
// the way the mail window shows them.

#include "mail/MailComponent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include "reports/MailedReport.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace varnek::test {

inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_mail";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Generous, since a loaded machine may be slow; nothing is asserted about how long it took.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20000) { return QTest::qWaitFor(done, ms); }

// Bytes that trip careless mail code: every byte value, bare CR and LF, a line that is only a
// dot, the end-of-data sequence, and "From " at a line start.
inline QByteArray awkwardBytes(char seed) {
    QByteArray b;
    for (int i = 0; i < 256; ++i) b.append(char(i ^ seed));
    b.append("\r\n.\r\nFrom me\n.\n..\r\r\n.");
    for (int i = 0; i < 3000; ++i) b.append(char((i * 37 + seed) & 0xff));
    return b;
}

struct ReportFiles {
    QTemporaryDir dir;
    QByteArray report = QByteArray("<HTML>\r\n<P>R = 12.5 \xb5" "Apeak, 20 \xb0" "C</P>\r\n</HTML>\r\n \r\n");
    QByteArray picture1 = QByteArray("BM") + awkwardBytes(1);
    QByteArray picture2 = QByteArray("BM") + awkwardBytes(2);

    ReportFiles() {
        write(reportPath(), report);
        write(picture1Path(), picture1);
        write(picture2Path(), picture2);
    }
    QString reportPath() const { return dir.filePath(QStringLiteral("report.htm")); }
    QString picture1Path() const { return dir.filePath(QStringLiteral("harm1_10510123_03-17-200414-05-09.bmp")); }
    QString picture2Path() const { return dir.filePath(QStringLiteral("harm3_10510123_03-17-200414-05-09.bmp")); }
    // The report as "Mail Report" hands it on: these files, of the reading the pictures are named after.
    reports::MailedReport mailed() const {
        return {reportPath(), picture1Path(), picture2Path(), 10510123, QDateTime(QDate(2004, 3, 17), QTime(14, 5, 9))};
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
};

// The component's events and errors as the lines of the window's log.
class LogRecorder {
public:
    explicit LogRecorder(mail::MailComponent& mail) {
        onEvent_ = QObject::connect(&mail, &mail::MailComponent::event,
                                    [this](mail::MailEvent e) { lines << mail::mailEventLine(e); });
        onError_ = QObject::connect(&mail, &mail::MailComponent::error, [this](const QString& text) { lines << text; });
    }
    ~LogRecorder() {
        QObject::disconnect(onEvent_);
        QObject::disconnect(onError_);
    }
    // Lines from `from` on.
    QStringList since(qsizetype from) const { return lines.mid(from); }

    QStringList lines;

private:
    QMetaObject::Connection onEvent_;
    QMetaObject::Connection onError_;
};

}  // namespace varnek::test
