#pragma once

#include "db/ManufacturerLayout.h"
#include "db/ManufacturerWriter.h"

#include <QFile>
#include <QSettings>
#include <QString>

#include <vector>

namespace varnek::db::testing {

inline const QString kTestPassword = QStringLiteral("test-pass-1");

// A value for every (row, column) that no other cell shares, so a value read from the wrong
// column cannot pass.
inline double cellValue(int row, int column) { return 100.0 * (row + 1) + column + 0.25; }

inline std::vector<double> rowValues(int row, int columnCount) {
    std::vector<double> v;
    for (int c = 1; c < columnCount; ++c) v.push_back(cellValue(row, c));
    return v;
}

// Three rows in the standard layout, cheap to seal.
inline ManufacturerWriter sampleWriter(const QStringList& columns = ManufacturerLayout::standardColumns()) {
    ManufacturerWriter w(columns);
    const QStringList types{QStringLiteral("VX-12"), QStringLiteral("VX-24"), QStringLiteral("VX-36")};
    for (int r = 0; r < types.size(); ++r) w.addRow(types.at(r), rowValues(r, static_cast<int>(columns.size())));
    return w;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// The password shipped in the default settings, read where the installation keeps it.
inline QString shippedPassword() {
    QSettings conf(QStringLiteral(VARNEK_SOURCE_DIR "/resources/varnek.conf"), QSettings::IniFormat);
    return conf.value(QStringLiteral("Manufacturer/Password")).toString();
}

}  // namespace varnek::db::testing
