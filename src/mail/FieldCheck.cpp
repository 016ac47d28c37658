/*
 * Scans the fields in list order and gives the refusal line for the first one whose text holds CR
 * or LF. An empty list gives nothing.
 */
#include "mail/FieldCheck.h"

namespace varnek::mail {

std::optional<QString> refuseLineBreaks(const std::vector<NamedField>& fields) {
    for (const auto& [label, text] : fields) {
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
            return QStringLiteral("Refused: \"%1\" holds a line break").arg(label);
    }
    return std::nullopt;
}

}  // namespace varnek::mail
