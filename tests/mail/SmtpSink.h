#pragma once

// A real SMTP server on loopback (tests/mail/smtp_sink.py under the system Python with aiosmtpd)
// that keeps every message it takes in a temporary directory, parsed by Python's own mail
// reader so the tests do not judge our messages with our own library.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#ifndef VARNEK_SMTP_SINK
#error "VARNEK_SMTP_SINK must name smtp_sink.py"
#endif

namespace varnek::test {

class SmtpSink {
public:
    // "normal" or "silent" (accepts connections and never greets); `options` as smtp_sink.py
    // takes them (--cert, --key, --implicit-tls, --login, ...).
    explicit SmtpSink(const QString& mode = QStringLiteral("normal"), const QStringList& options = {}) {
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        process_.setArguments(QStringList{QStringLiteral(VARNEK_SMTP_SINK), QStringLiteral("--dir"), dir_.path(),
                                          QStringLiteral("--mode"), mode} +
                              options);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
        }
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("PORT ")) port_ = line.mid(5).toUShort();
    }

    ~SmtpSink() { stop(); }

    // 0 when the server did not come up.
    unsigned short port() const { return port_; }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }

    int messageCount() const {
        return int(QDir(dir_.path()).entryList({QStringLiteral("*.json")}, QDir::Files).size());
    }

    // The n-th message taken (1 = first), as the server parsed it.
    QJsonObject message(int n) const {
        QFile f(dir_.filePath(QString::number(n) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // The n-th message's bytes as received.
    QByteArray raw(int n) const {
        QFile f(dir_.filePath(QString::number(n) + QStringLiteral(".eml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every login attempt so far: mechanism, login, tls, ok.
    QJsonArray logins() const {
        QFile f(dir_.filePath(QStringLiteral("auth.jsonl")));
        QJsonArray all;
        if (!f.open(QIODevice::ReadOnly)) return all;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty()) all.append(QJsonDocument::fromJson(line).object());
        return all;
    }

    struct Attachment {
        QString filename;
        QString contentType;
        QByteArray data;
    };
    static std::vector<Attachment> attachments(const QJsonObject& message) {
        std::vector<Attachment> list;
        for (const QJsonValue& v : message.value(QStringLiteral("attachments")).toArray()) {
            const QJsonObject a = v.toObject();
            list.push_back({a.value(QStringLiteral("filename")).toString(), a.value(QStringLiteral("content_type")).toString(),
                            QByteArray::fromBase64(a.value(QStringLiteral("data")).toString().toLatin1())});
        }
        return list;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    unsigned short port_ = 0;
};

}  // namespace varnek::test
