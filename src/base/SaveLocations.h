#pragma once

#include <QString>

namespace varnek {

class ProgramSettings;

// Where a save dialog starts: in the folder last used for that kind of file (remembered in the
// user's settings), else in the user's documents folder, with a name made from what is saved. A
// dialog that opened in the program's own folder with no name made every report land beside the
// executable as "report.pdf".
class SaveLocations {
public:
    // The kinds of file, each with a folder of its own.
    static inline const QString kPdf = QStringLiteral("pdf");
    static inline const QString kHtml = QStringLiteral("html");
    static inline const QString kCsv = QStringLiteral("csv");
    static inline const QString kArchive = QStringLiteral("zip");

    // Without settings the documents folder is always the start, and nothing is remembered.
    explicit SaveLocations(ProgramSettings* settings = nullptr) : settings_(settings) {}

    // The folder to start in for `kind`: the last one used while it still exists, else documents
    // (else home, on a desktop without a documents folder).
    QString folder(const QString& kind) const;
    // `name` in that folder: what the dialog is opened on.
    QString startPath(const QString& kind, const QString& name) const;
    // Remembers the folder of `chosenPath` for the next file of `kind`.
    void remember(const QString& kind, const QString& chosenPath) const;

    // A file name from its parts, joined by "-": "leakage-Millbrook-T2-T-2025-06-30" and the
    // suffix. Empty parts are left out; characters a file name cannot hold on any desktop, and
    // blanks, become "_".
    static QString fileName(const QStringList& parts, const QString& suffix);

    // The key of the remembered folder in the settings.
    static QString settingsKey(const QString& kind) { return QStringLiteral("SaveFolders/") + kind; }

private:
    ProgramSettings* settings_;
};

}  // namespace varnek
