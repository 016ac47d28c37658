#pragma once

// The certificates of the mail tests, made afresh by tests/mail/test_ca.py in a temporary
// directory: a trusted test CA, a CA nobody trusts, and server certificates issued by them.

#include <QProcess>
#include <QTemporaryDir>

#ifndef VARNEK_TEST_CA
#error "VARNEK_TEST_CA must name test_ca.py"
#endif

namespace varnek::test {

class TestCa {
public:
    TestCa() {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VARNEK_TEST_CA), dir_.path()});
        made_ = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool made() const { return made_; }
    // "ca.pem", "other-ca.pem", "server.pem", "server.key", "foreign.pem", "elsewhere.pem", ...
    QString file(const QString& name) const { return dir_.filePath(name); }
    // The sink's options for a server certificate: "server", "foreign" or "elsewhere".
    QStringList serverOptions(const QString& which) const {
        return {QStringLiteral("--cert"), file(which + QStringLiteral(".pem")), QStringLiteral("--key"),
                file(which + QStringLiteral(".key"))};
    }

private:
    QTemporaryDir dir_;
    bool made_ = false;
};

}  // namespace varnek::test
