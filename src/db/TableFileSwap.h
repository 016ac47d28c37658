#pragma once

#include <QString>

#include <vector>

namespace varnek::db {

// Table files of the database directory replaced by other files in one step, as the import does:
// each moved to a backup name, then the replacement renamed into its place. Before the first move
// a record of the swap is written beside the tables; it is removed once the swap is finished (or
// undone by the one who made it). The swap is made under the directory's files lock
// (DatabaseLock), so a record found by someone who holds that lock means the process died half way:
// Database::open then undoes the swap, so the directory never shows a database made of old and new
// tables, and never undoes a swap that is still going on.
//
// The record, ".table-swap" (UTF-8, LF):
//   "VARNEK-SWAP 1"
//   "replacements <name>"                    folder of the replacements, inside the directory
//   "table <file>\t<backup>\t<1|0>"          one per table: its backup name ("-" when the table
//                                           did not exist), whether it existed
class TableFileSwap {
public:
    struct Table {
        QString fileName;    // "arrester.DB"
        QString backupName;  // "arrester.DB_240131_142501.BAK"; unused when it did not exist
        bool existed = true;
    };

    explicit TableFileSwap(QString directory) : directory_(std::move(directory)) {}

    // Writes the record (whole or not at all). Throws DbError when it cannot be written.
    void begin(const std::vector<Table>& tables, const QString& replacementsFolder) const;
    // Removes the record: the swap is finished, or was put back by its maker.
    void end() const;

    // Undoes a swap whose record is found in `directory`: every backup back under its table's name
    // (its journal with it), a table that did not exist before removed, the replacements' folder
    // removed. Safe to repeat after a crash of its own. Throws DbError when a file cannot be put
    // back; the record stays then.
    static void undoInterrupted(const QString& directory);

private:
    QString directory_;
};

}  // namespace varnek::db
