#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace varnek::mail {

// A field whose text goes into a mail header or an SMTP command line: its label as the user
// knows it, and its text.
using NamedField = std::pair<QString, QString>;

// A CR or LF in such a text would start a header or command of the sender's choosing. Gives the
// log line that refuses the first field holding one, or nothing when all are clean.
std::optional<QString> refuseLineBreaks(const std::vector<NamedField>& fields);

}  // namespace varnek::mail
