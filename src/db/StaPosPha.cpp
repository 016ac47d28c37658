/*
 * Builds the fixed-width station identification by cutting each of station, position and phase to
 * three characters, padding shorter ones with "_" and joining the three with "_".
 */
#include "db/StaPosPha.h"

namespace varnek::db {

namespace {
QString piece(const QString& text) {
    return text.left(3).leftJustified(3, QLatin1Char('_'));
}
}  // namespace

QString composeStaPosPha(const QString& station, const QString& pos, const QString& phase) {
    return piece(station) + QLatin1Char('_') + piece(pos) + QLatin1Char('_') + piece(phase);
}

}  // namespace varnek::db
