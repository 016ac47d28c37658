#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace varnek::reports {

// Comma-separated text as the command line writes it and spreadsheets read it: a header row,
// then one line per row, each ended by "\n"; a cell holding a comma, a quote or a line break is
// quoted, its quotes doubled.
QString csvField(const QString& text);
QString csvLine(const QStringList& cells);
QString csvText(const QStringList& header, const std::vector<QStringList>& rows);

}  // namespace varnek::reports
