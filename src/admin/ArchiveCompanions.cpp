/*
 * Builds the text of the three companion files from an archived table, and judges a companion read
 * back from an archive against that text. Each builder passes compose() a format tag, the table's
 * SQL name and its own lines, so all three share the same two opening lines. problem() tells
 * another format or version apart from a content difference before comparing byte for byte.
 */
#include "admin/ArchiveCompanions.h"

#include "db/ArchiveTableFile.h"

#include <QStringList>

namespace varnek::admin {

namespace {

// Written after the format tag on the first line; problem() reports any other number as another
// version.
constexpr int kVersion = 1;
const QString kIndexFormat = QStringLiteral("VARNEK-PX");
const QString kRulesFormat = QStringLiteral("VARNEK-VAL");
const QString kBlobFormat = QStringLiteral("VARNEK-MB");
const QString kBlobField = QStringLiteral("Measurements");

QByteArray compose(const QString& format, const QString& table, const QStringList& lines) {
    // For the index companion the text starts "VARNEK-PX 1", then "table " and the table's SQL
    // name; every line, the last one included, ends in LF.
    QString text = QStringLiteral("%1 %2\ntable %3\n").arg(format).arg(kVersion).arg(table);
    for (const QString& line : lines) text += line + QLatin1Char('\n');
    return text.toUtf8();
}

// A text without LF is taken as one line.
QString firstLine(const QByteArray& text) {
    const qsizetype end = text.indexOf('\n');
    return QString::fromUtf8(end < 0 ? text : text.left(end)).trimmed();
}

}  // namespace

QByteArray ArchiveCompanions::indexCompanion(const db::ArchiveTableFile& arrester) {
    return compose(kIndexFormat, arrester.sqlName(), arrester.indexLines());
}

QByteArray ArchiveCompanions::rulesCompanion(const db::ArchiveTableFile& arrester) {
    return compose(kRulesFormat, arrester.sqlName(), arrester.ruleLines());
}

QByteArray ArchiveCompanions::blobCompanion(const db::ArchiveTableFile& lcdata, const ProgressSpan& progress) {
    const db::BlobSummary s = lcdata.blobSummary(kBlobField, progress);
    return compose(kBlobFormat, lcdata.sqlName(),
                   {QStringLiteral("field %1 BLOB").arg(kBlobField), QStringLiteral("blobs %1").arg(s.blobs),
                    QStringLiteral("bytes %1").arg(s.bytes),
                    QStringLiteral("blake2b ") + QString::fromLatin1(s.digest.toHex())});
}

QString ArchiveCompanions::problem(const QString& name, const QByteArray& found, const QByteArray& expected) {
    const QStringList want = firstLine(expected).split(QLatin1Char(' '));
    const QStringList have = firstLine(found).split(QLatin1Char(' '));
    // A first line without exactly one space, an empty file among them, counts as another format,
    // so only a well-formed header reaches the version test.
    if (have.size() != 2 || have[0] != want[0])
        return QStringLiteral("%1 is not a %2 file").arg(name, want[0]);
    if (have[1] != want[1])
        return QStringLiteral("%1 is of version %2; this program reads version %3").arg(name, have[1], want[1]);
    if (found != expected) return QStringLiteral("%1 does not match the tables of the archive").arg(name);
    return {};
}

}  // namespace varnek::admin
