#pragma once

#include <QString>
#include <QStringList>

namespace varnek::admin {

// How an export, import or merge ended.
struct ArchiveResult {
    enum class Outcome {
        Done,       // finished; the database or archive holds the result
        Cancelled,  // the user declined the question; nothing was touched
        Refused,    // the archive or the chosen path was refused; nothing was touched
        Failed,     // an engine or file error; whatever was begun has been undone
    };

    Outcome outcome = Outcome::Done;
    QString message;    // the last message shown to the user; empty when none was shown
    QStringList files;  // export: the entries added; import: the backups made

    bool done() const { return outcome == Outcome::Done; }
};

}  // namespace varnek::admin
