#pragma once

#include "db/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace varnek::fuzz {

// A scratch directory for the harnesses of one process, in memory where the system offers it:
// the engine syncs every commit, and on a disk that would make the fuzzer crawl.
class FuzzWorkspace {
public:
    static FuzzWorkspace& instance();

    QString path(const QString& name) const { return dir_.filePath(name); }
    // The measurement database of this process, created on first use.
    db::Database& database();

private:
    FuzzWorkspace();

    QTemporaryDir dir_;
    std::unique_ptr<db::Database> database_;
};

}  // namespace varnek::fuzz
