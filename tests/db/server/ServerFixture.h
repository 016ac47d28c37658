#pragma once

#include "PgCluster.h"

#include "../../admin/xfer/TransferFixture.h"

#include "Cli.h"
#include "db/Database.h"
#include "db/PgConnection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace varnek::testing {

// The one cluster of a test program, made by the first test that needs it.
inline PgCluster& cluster() {
    static PgCluster c;
    return c;
}

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// varnek-cli in this process, on the data directory `dir`.
inline CliRun runCli(const QString& dir, const QStringList& args) {
    CliRun r;
    QTextStream out(&r.out), err(&r.err);
    QStringList all{QStringLiteral("--data-dir"), dir};
    all << args;
    r.code = cli::runCli(all, QStringLiteral(VARNEK_BUILD_DIR), out, err);
    out.flush();
    err.flush();
    return r;
}

// A test on a fresh fleet database with the schema made by its owner and field1..3 granted.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cluster().ok()) << cluster().error().toStdString();
        cluster().recreateFleetDatabase();
        if (initSchema) {
            const CliRun init = runCli(scratch.path(), {QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"),
                                                     server(QStringLiteral("fleetadmin")), QStringLiteral("--grant"),
                                                     QStringLiteral("field1"), QStringLiteral("--grant"), QStringLiteral("field2"),
                                                     QStringLiteral("--grant"), QStringLiteral("field3")});
            ASSERT_EQ(init.code, 0) << init.err.toStdString();
        }
    }

public:
    static QString server(const QString& role) { return cluster().conninfo(role); }

protected:
    // A data directory with an empty database.
    QString newDir(const QString& name) {
        const QString dir = scratch.path() + QLatin1Char('/') + name;
        QDir().mkpath(dir + QStringLiteral("/lcmdata"));
        db::Database::open(dir + QStringLiteral("/lcmdata"));
        return dir;
    }
    static std::unique_ptr<db::Database> open(const QString& dir) { return db::Database::open(dir + QStringLiteral("/lcmdata")); }

    CliRun sync(const QString& dir, const QString& role = QStringLiteral("field1")) {
        return runCli(dir, {QStringLiteral("sync"), QStringLiteral("--server"), server(role)});
    }

    // Every row of the tables that travel, as text.
    static QStringList content(const QString& dir) {
        const auto db = open(dir);
        QStringList all;
        for (db::Table t : {db::Table::Arrester, db::Table::LCData, db::Table::TotalLeakage, db::Table::Surge2, db::Table::Surge2Last}) {
            all << QStringLiteral("== %1").arg(QLatin1String(db::tableInfo(t).sqlName));
            all << admin::testing::rows(*db, t);
        }
        return all;
    }

    bool initSchema = true;
    QTemporaryDir scratch;
};

}  // namespace varnek::testing
