#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace varnek::reports {

// A value with one decimal, rounded to at most 7 significant digits ("25.5", "1234568.0"); past
// 7 integer digits the exponent form ("1.234568E+10"). The reports never print "inf" or "nan":
// such a value gives an empty text.
QString oneDecimal(double value);

// A real field in its ordinary text form: up to 15 significant digits, no trailing zeros ("110",
// "123.5"). An absent optional field is empty.
QString numberText(double value);
QString numberText(const std::optional<double>& value);

// A date-time in its ordinary text form: the short date of the default locale, a blank and the
// long time (without a time zone); at exactly midnight the date alone.
QString dateTimeText(const QDateTime& value);

// A date-time in the saved reports' tables: "2004-03-17 14:05:09".
QString reportDateTime(const QDateTime& value);

// Label of the system voltage row: the voltage is phase to phase in three-phase installations.
// The table and surge reports write it without a blank before the bracket; the measurement
// report with one.
QString systemVoltageLabel(int mode);
QString spacedSystemVoltageLabel(int mode);

}  // namespace varnek::reports
