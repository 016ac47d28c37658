#pragma once

#include <QString>

#include <optional>

namespace varnek::mail {

// How the connection to the mail server is protected.
enum class MailSecurity {
    None,      // plain SMTP; no password ever goes over it
    StartTls,  // plain greeting, then STARTTLS, which the server must offer
    Tls,       // TLS from the first byte (usually port 465)
};

// The setting's text ("None", "STARTTLS", "TLS", any letter case; empty is None). Nothing for a
// text that names none of them: a misspelt value must not quietly mean "no encryption".
std::optional<MailSecurity> securityFromText(const QString& text);
QString securityText(MailSecurity security);

// The setting's port text: empty gives `fallback`; nothing when it is not a port number.
std::optional<unsigned short> portFromText(const QString& text, unsigned short fallback);

}  // namespace varnek::mail
