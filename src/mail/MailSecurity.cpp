/*
 * Converts the security and port settings between text and values. Text that cannot be parsed
 * gives nothing rather than a default.
 */
#include "mail/MailSecurity.h"

namespace varnek::mail {

std::optional<MailSecurity> securityFromText(const QString& text) {
    const QString t = text.trimmed();
    // Surrounding blanks are ignored, and an empty or blank setting counts as None.
    if (t.isEmpty() || t.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) return MailSecurity::None;
    if (t.compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0) return MailSecurity::StartTls;
    if (t.compare(QLatin1String("TLS"), Qt::CaseInsensitive) == 0) return MailSecurity::Tls;
    return std::nullopt;
}

QString securityText(MailSecurity security) {
    switch (security) {
    case MailSecurity::None: return QStringLiteral("None");
    case MailSecurity::StartTls: return QStringLiteral("STARTTLS");
    case MailSecurity::Tls: return QStringLiteral("TLS");
    }
    // Reached only for a value that is none of the enumerators; it gives empty text.
    return {};
}

std::optional<unsigned short> portFromText(const QString& text, unsigned short fallback) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return fallback;
    bool ok = false;
    const uint port = t.toUInt(&ok);
    // "465" gives 465. "0", "70000", "-1" and "80x" give nothing.
    if (!ok || port == 0 || port > 65535) return std::nullopt;
    return static_cast<unsigned short>(port);
}

}  // namespace varnek::mail
