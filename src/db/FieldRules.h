#pragma once

#include "db/Schema.h"

#include <QString>

struct sqlite3_value;

namespace varnek::db {

// The values each field of our tables can hold: the kind its definition gives it (whole number,
// real number, text, byte block), and for some fields what the program ever stores there:
//   ID, Arrester            a sensor serial number, 0 to 99999999, always present
//   MyDate                  date and time "yyyy-MM-dd HH:mm:ss", always present
//   UPDATED                 the same form, or nothing
//   Ampere                  an amplitude class: 10, 100, 1000, 5000 or 10000
//   SeqNr                   0 to 9999
//   other whole numbers     read into 32-bit integers, so within their range
//   Note                    at most 20 characters
//   Measurements            400 bytes, or nothing
// Every other field may also be empty (NULL). A real-number field takes whole numbers too.
// Used on rows that come from outside, before they are stored in a table of ours.
namespace FieldRules {

// Why `value` cannot stand in field `field` (0-based, in stored order) of `table`, naming the
// field and the value; empty when it can.
QString problem(Table table, int field, sqlite3_value* value);

}  // namespace FieldRules

}  // namespace varnek::db
