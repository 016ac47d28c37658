#pragma once

#include <QString>

#include <vmime/security/cert/certificateVerifier.hpp>
#include <vmime/security/cert/defaultCertificateVerifier.hpp>

#include <functional>
#include <memory>
#include <stdexcept>

namespace varnek::mail {

// A CA file that gives no certificate: the user's setting is wrong, not the server.
struct CaFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Checks the mail server's certificate with the library's own verifier (chain, dates, trust,
// host name) against the system's certificate authorities and, when given, one more CA file.
// A refusal is thrown as a certificate error whose text says what was wrong; a certificate that
// passes is reported as one log line.
class CertificateCheck : public vmime::security::cert::certificateVerifier {
public:
    // Throws CaFileError when `caFile` is given but holds no certificate that can be read.
    CertificateCheck(const QString& caFile, std::function<void(const QString&)> report);

    void verify(std::shared_ptr<vmime::security::cert::certificateChain> chain, const vmime::string& hostname) override;

    // How many authorities are trusted (the system's and the CA file's).
    std::size_t authorityCount() const { return authorities_; }

private:
    vmime::security::cert::defaultCertificateVerifier verifier_;
    std::function<void(const QString&)> report_;
    std::size_t authorities_ = 0;
};

}  // namespace varnek::mail
