#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace varnek::admin {

// Station, position and phase names are limited to 0-9, A-Z and a-z, so the composed station
// identification stays readable on the transceiver. The position of the first other character,
// or -1 when the text passes (an empty text passes).
int firstRefusedCharacter(const QString& text);

// How a number of the arrester table is shown in an input or a list: shortest form, no
// trailing zeros (132, 0.5, 145.2).
QString numberText(double value);
// A number typed into a voltage input; std::nullopt for an empty text. Throws nothing: the
// caller gets the message through `error`.
std::optional<double> parseNumber(const QString& text, QString* error);

// `list` with every text of `more` that it does not yet hold exactly; empty texts are skipped.
QStringList mergeDistinct(QStringList list, const QStringList& more);

}  // namespace varnek::admin
