/*
 * Builds the trusted root list from the first system bundle that yields certificates, plus an
 * optional CA file, and hands it to the library's default verifier. verify delegates to that
 * verifier and turns each kind of library failure into a certificateException whose text names the
 * reason and, for an untrusted issuer, the SHA-1 fingerprint. A chain that passes is logged
 * through the report callback.
 */
#include "mail/CertificateCheck.h"

#include <QFile>
#include <QStringList>

#include <vmime/security/cert/X509Certificate.hpp>
#include <vmime/security/cert/certificateChain.hpp>
#include <vmime/security/cert/certificateExpiredException.hpp>
#include <vmime/security/cert/certificateIssuerVerificationException.hpp>
#include <vmime/security/cert/certificateNotTrustedException.hpp>
#include <vmime/security/cert/certificateNotYetValidException.hpp>
#include <vmime/security/cert/serverIdentityException.hpp>

#include <stdexcept>
#include <vector>

namespace varnek::mail {

namespace {

using vmime::security::cert::X509Certificate;

// Where Debian and its relatives keep the certificate authorities every program trusts.
const char* const kSystemBundles[] = {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"};

// Every certificate of a PEM file; the library reads one at a time.
std::vector<std::shared_ptr<X509Certificate>> readPem(const QString& path) {
    std::vector<std::shared_ptr<X509Certificate>> certificates;
    QFile file(path);
    // An unreadable file gives an empty list. The constructor treats that as "try the next bundle"
    // for system files, and as an error for the CA file.
    if (!file.open(QIODevice::ReadOnly)) return certificates;
    const QByteArray text = file.readAll();
    static const QByteArray begin("-----BEGIN CERTIFICATE-----");
    static const QByteArray end("-----END CERTIFICATE-----");
    // After each block, from is moved past its end marker, so the next search starts behind the
    // block already taken. Blocks the library cannot import are skipped silently.
    for (qsizetype from = text.indexOf(begin); from >= 0; from = text.indexOf(begin, from)) {
        const qsizetype to = text.indexOf(end, from);
        // A begin marker without an end marker stops the scan, and the certificates found before
        // it are kept.
        if (to < 0) break;
        const QByteArray block = text.mid(from, to + end.size() - from);
        if (auto c = X509Certificate::import(reinterpret_cast<const vmime::byte_t*>(block.constData()), block.size()))
            certificates.push_back(c);
        from = to + end.size();
    }
    return certificates;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// The form browsers show, so that the user can compare it with what the server's keeper says.
QString fingerprint(const X509Certificate& c) {
    const auto bytes = c.getFingerprint(X509Certificate::DIGEST_SHA1);
    // Each digest byte becomes two upper-case hex digits joined by colons, for example bytes 0xab
    // 0x01 give "AB:01".
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex(':').toUpper();
}

}  // namespace

CertificateCheck::CertificateCheck(const QString& caFile, std::function<void(const QString&)> report)
    : report_(std::move(report)) {
    std::vector<std::shared_ptr<X509Certificate>> roots;
    for (const char* bundle : kSystemBundles) {
        roots = readPem(QString::fromLatin1(bundle));
        // Only the first bundle that gives certificates is used. When none does and no CA file is
        // set, no authority is trusted and authorityCount() is 0.
        if (!roots.empty()) break;
    }
    if (!caFile.isEmpty()) {
        const auto own = readPem(caFile);
        // A CA file that is set but gives nothing throws. Falling back to the system authorities
        // alone would hide a wrong setting.
        if (own.empty())
            throw CaFileError(
                QStringLiteral("Cannot read a certificate from the CA file \"%1\"").arg(caFile).toStdString());
        roots.insert(roots.end(), own.begin(), own.end());
    }
    authorities_ = roots.size();
    verifier_.setX509RootCAs(roots);
}

void CertificateCheck::verify(std::shared_ptr<vmime::security::cert::certificateChain> chain,
                              const vmime::string& hostname) {
    namespace cert = vmime::security::cert;
    // This is null when the chain is missing or empty, or its first certificate is not X.509.
    // Every later use checks for that.
    const auto first = chain && chain->getCount() > 0 ? std::dynamic_pointer_cast<X509Certificate>(chain->getAt(0)) : nullptr;
    // refuse always throws, so no catch branch falls through to the success report below.
    const auto refuse = [&](const QString& why) -> void {
        throw cert::certificateException("Certificate refused: " + why.toStdString());
    };
    try {
        // The specific certificate exceptions are caught before the general certificateException.
        // Exceptions of other types pass through unchanged.
        verifier_.verify(chain, hostname);
    } catch (const cert::serverIdentityException&) {
        std::vector<std::string> names;
        // The certificate's own names are collected only to explain the refusal. The result of the
        // host name check itself is ignored. With no names found, the message says "another host".
        if (first) first->verifyHostName(hostname, &names);
        QStringList shown;
        for (const auto& n : names) shown << text(n);
        refuse(QStringLiteral("it was issued for %1, not for %2")
                   .arg(shown.isEmpty() ? QStringLiteral("another host") : shown.join(QStringLiteral(", ")), text(hostname)));
    } catch (const cert::certificateNotTrustedException&) {
        refuse(QStringLiteral("not issued by a trusted certificate authority (SHA-1 fingerprint %1)")
                   .arg(first ? fingerprint(*first) : QString()));
    } catch (const cert::certificateIssuerVerificationException&) {
        refuse(QStringLiteral("its chain is broken: a certificate was not issued by the next one"));
    } catch (const cert::certificateExpiredException&) {
        refuse(QStringLiteral("it has expired"));
    } catch (const cert::certificateNotYetValidException&) {
        refuse(QStringLiteral("it is not valid yet"));
    } catch (const cert::certificateException& e) {
        refuse(text(e.what()));
    }
    // This is reached only when the verifier accepted the chain. Without a report callback,
    // nothing is logged.
    if (report_)
        report_(QStringLiteral("Certificate verified: %1, SHA-1 fingerprint %2")
                    .arg(text(hostname), first ? fingerprint(*first) : QString()));
}

}  // namespace varnek::mail
