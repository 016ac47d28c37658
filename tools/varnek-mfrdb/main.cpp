// varnek-mfrdb: builds the sealed manufacturer data from a CSV table or from the manufacturer
// table of an earlier installation (Paradox), and dumps it back.
//
//   varnek-mfrdb build [--password TEXT | --settings FILE] [--kdf LEVEL] INPUT.csv OUTPUT.DB
//   varnek-mfrdb adopt [--password TEXT | --settings FILE] [--kdf LEVEL] LEGACY.DB OUTPUT.DB
//   varnek-mfrdb dump  [--password TEXT | --settings FILE] INPUT.DB
//
// The earlier table may be password-protected: its blocks are deciphered with the key its own
// header carries, so it needs no password (and none is checked).
// The password comes from --password, else from Manufacturer/Password in the settings file
// named by --settings, else from the program's own settings (the user's store, then the default
// settings shipped beside the executable). Exit status: 0 done, 1 failed (one line on stderr),
// 2 wrong usage.

#include "CsvTable.h"

#include "app/CommandLine.h"
#include "base/DataPaths.h"
#include "base/ProgramSettings.h"
#include "db/DbError.h"
#include "db/ManufacturerData.h"
#include "db/ManufacturerWriter.h"
#include "db/ParadoxTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <stdexcept>

using namespace varnek;

namespace {

// Exit statuses: main maps UsageError to kUsage and every other std::exception to kFailed, while 0
// comes from run.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Thrown for wrong arguments; main prints it with the usage hint and exits with kUsage.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown when the work itself fails; main prints its single line and exits with kFailed.
struct Failure : std::runtime_error {
    explicit Failure(const QString& text) : std::runtime_error(text.toStdString()) {}
};

const CommandLine& commandLine() {
    // Built once on first use; main also needs it for its error texts, so it must be available
    // even when run throws early.
    static const CommandLine line = [] {
        CommandLine c(QStringLiteral("varnek-mfrdb"),
                      QStringLiteral("Builds the sealed manufacturer data of VARNEK II (arrester types with their "
                                     "limits and factors) from a CSV table, and dumps it back as CSV."));
        c.synopsis(QStringLiteral("build [options] INPUT.csv OUTPUT.DB"));
        c.synopsis(QStringLiteral("adopt [options] LEGACY.DB OUTPUT.DB"));
        c.synopsis(QStringLiteral("dump [options] INPUT.DB"));
        c.entry(QStringLiteral("Options"), QStringLiteral("--password TEXT"), QStringLiteral("password of the manufacturer data"));
        c.entry(QStringLiteral("Options"), QStringLiteral("--settings FILE"),
                QStringLiteral("take Manufacturer/Password from this settings file"));
        c.entry(QStringLiteral("Options"), QStringLiteral("--kdf LEVEL"),
                QStringLiteral("build and adopt: key derivation cost min, interactive (default) or moderate"));
        c.note(QStringLiteral("adopt takes the manufacturer table (ozrdata.DB) of an earlier installation: column 0 the "
                              "arrester type, every other column a number. A password-protected table needs no "
                              "password: it is read with the key its own header carries."));
        c.note(QStringLiteral("Without --password or --settings the password comes from the program's own settings. "
                              "Exit status: 0 done, 1 failed (one line on standard error), 2 wrong usage."));
        return c;
    }();
    return line;
}

// Writes the UTF-8 bytes and flushes at once, so that a short write or a failed flush becomes a
// Failure and exit status 1 instead of a silently cut dump.
void writeStdout(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout) != static_cast<size_t>(utf8.size()) ||
        std::fflush(stdout) != 0)
        throw Failure(QStringLiteral("cannot write to standard output"));
}

// Resolves the password in this order: --password, then the file named by --settings, then the
// program's own settings. An empty --password is a usage error; a missing settings file or an
// empty Manufacturer/Password is a Failure.
QString password(const QCommandLineParser& options) {
    if (options.isSet(QStringLiteral("password"))) {
        const QString given = options.value(QStringLiteral("password"));
        if (given.isEmpty()) throw UsageError("--password needs a value");
        return given;
    }
    std::unique_ptr<ProgramSettings> settings;
    QString source;
    if (options.isSet(QStringLiteral("settings"))) {
        source = options.value(QStringLiteral("settings"));
        if (!QFileInfo(source).isFile()) throw Failure(QStringLiteral("settings file \"%1\" not found").arg(source));
        // The isFile check above makes a mistyped path fail with its own message before any
        // settings are read.
        settings = std::make_unique<ProgramSettings>(nullptr, source);
    } else {
        source = QStringLiteral("the program settings");
        // Without --settings, the default settings file comes from the data paths beside the
        // running executable.
        settings = ProgramSettings::forUser(DataPaths::forExecutable(QCoreApplication::applicationDirPath()).defaultSettingsFile);
    }
    const QString value = settings->value(ProgramSettings::kManufacturerPassword).toString();
    if (value.isEmpty())
        throw Failure(QStringLiteral("%1 hold no %2").arg(source, ProgramSettings::kManufacturerPassword));
    return value;
}

// An absent --kdf gives an empty value and so the interactive level; any name other than the three
// is a usage error, e.g. --kdf high exits with 2.
db::ManufacturerKdfLimits kdfLimits(const QCommandLineParser& options) {
    const QString level = options.value(QStringLiteral("kdf"));
    if (level.isEmpty() || level == QLatin1String("interactive")) return db::ManufacturerKdfLimits::interactive();
    if (level == QLatin1String("min")) return db::ManufacturerKdfLimits::minimum();
    if (level == QLatin1String("moderate")) return db::ManufacturerKdfLimits::moderate();
    throw UsageError("--kdf takes min, interactive or moderate");
}

QString formatNumber(const QVariant& v) {
    // A null value becomes an empty field, and build would reject such a field as not a number.
    if (v.isNull()) return {};
    // Shortest text that reads back as the same double.
    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

// Writes the data back as CSV in the shape build reads: a header row from the layout's columns,
// then for each row its type and the numbers from column 1 on.
void dump(const QString& input, const QString& pass) {
    const auto data = db::ManufacturerData::open(input, pass);
    std::vector<QStringList> records{data->layout().columns()};
    for (const db::ManufacturerRow& row : data->rows()) {
        QStringList fields{row.type()};
        for (int c = 1; c < row.columnCount(); ++c) fields << formatNumber(row.value(c));
        records.push_back(fields);
    }
    writeStdout(mfrdb::CsvTable::format(records));
}

// Reads a UTF-8 CSV whose first record is the header and whose later records each hold an arrester
// type followed by numbers. It feeds them to a ManufacturerWriter and seals the result into
// output; every error becomes a Failure that names the input file.
void build(const QString& input, const QString& output, const QString& pass, const db::ManufacturerKdfLimits& limits) {
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read \"%1\": %2").arg(input, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    // A byte-order mark from a spreadsheet export is dropped; otherwise it would become part of
    // the first header name.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    std::vector<mfrdb::CsvTable::Record> records;
    try {
        records = mfrdb::CsvTable::parse(text);
    } catch (const std::runtime_error& e) {
        throw Failure(QStringLiteral("%1: %2").arg(input, QString::fromStdString(e.what())));
    }
    // parse drops blank lines, so a file holding only blank lines also ends here.
    if (records.empty()) throw Failure(QStringLiteral("%1: no header row").arg(input));

    try {
        db::ManufacturerWriter writer(records.front().fields);
        const QStringList& columns = writer.layout().columns();
        // Record 0 is the header, so data starts at r = 1.
        for (std::size_t r = 1; r < records.size(); ++r) {
            const auto& rec = records[r];
            if (rec.fields.size() != columns.size())
                throw Failure(QStringLiteral("%1: line %2: %3 fields, the header names %4")
                                  .arg(input, QString::number(rec.line), QString::number(rec.fields.size()),
                                       QString::number(columns.size())));
            std::vector<double> numbers;
            for (int c = 1; c < rec.fields.size(); ++c) {
                bool ok = false;
                numbers.push_back(rec.fields.at(c).toDouble(&ok));
                if (!ok)
                    throw Failure(QStringLiteral("%1: line %2, column \"%3\": \"%4\" is not a number")
                                      .arg(input, QString::number(rec.line), columns.at(c), rec.fields.at(c)));
            }
            // Column 0 is passed as text for the type, and the numbers follow in column order.
            writer.addRow(rec.fields.first(), numbers);
        }
        // Only DbError from the writer's layout, rows or saving is caught below; the Failures
        // thrown above already name the file.
        writer.save(output, pass, limits);
    } catch (const db::DbError& e) {
        throw Failure(QStringLiteral("%1: %2").arg(input, e.text()));
    }
}

// The rows of an earlier installation's manufacturer table, sealed as build seals a CSV table's.
void adopt(const QString& input, const QString& output, const QString& pass, const db::ManufacturerKdfLimits& limits) {
    try {
        // The file an administrator names; a protected one is read with the key its header carries.
        const db::ParadoxTable table(input, db::ParadoxTable::Protection::Read);
        QStringList columns;
        // The Paradox field names become the header, so the sealed columns carry the legacy
        // table's names.
        for (const db::ParadoxField& f : table.fields()) columns << f.name;
        db::ManufacturerWriter writer(columns);
        const auto numeric = [](db::ParadoxKind k) {
            return k == db::ParadoxKind::Number || k == db::ParadoxKind::Currency || k == db::ParadoxKind::ShortInteger ||
                   k == db::ParadoxKind::LongInteger || k == db::ParadoxKind::Bcd;
        };
        // Column 0 must be alpha because it holds the type, and every other column must be
        // numeric; both are checked before any record is read.
        if (table.fields().front().kind != db::ParadoxKind::Alpha)
            throw Failure(QStringLiteral("%1: column \"%2\" is %3, not alpha")
                              .arg(input, columns.front(), db::ParadoxField::kindName(table.fields().front().kind)));
        for (std::size_t c = 1; c < table.fields().size(); ++c)
            if (!numeric(table.fields()[c].kind))
                throw Failure(QStringLiteral("%1: column \"%2\" is %3, not a number")
                                  .arg(input, columns.at(qsizetype(c)), db::ParadoxField::kindName(table.fields()[c].kind)));
        // Messages number records from 1, so record 0 is reported as record 1.
        for (int r = 0; r < table.recordCount(); ++r) {
            const std::vector<QVariant> values = table.record(r);
            std::vector<double> numbers;
            for (std::size_t c = 1; c < values.size(); ++c) {
                bool ok = !values[c].isNull();
                numbers.push_back(values[c].toDouble(&ok));
                if (!ok || values[c].isNull())
                    throw Failure(QStringLiteral("%1: record %2, column \"%3\": no number").arg(input).arg(r + 1).arg(columns.at(qsizetype(c))));
            }
            // Column 0 is taken as text for the type.
            writer.addRow(values.front().toString(), numbers);
        }
        writer.save(output, pass, limits);
    } catch (const db::DbError& e) {
        // A DbError whose text already starts with the file's name is passed on as it is; any
        // other gets the input path in front, so the name does not appear twice.
        throw Failure(e.text().startsWith(QFileInfo(input).fileName()) ? e.text() : QStringLiteral("%1: %2").arg(input, e.text()));
    }
}

// Parses the options, answers help and version, checks how the options combine and dispatches to
// build, adopt or dump. Wrong arguments throw UsageError and failed work throws Failure; returning
// means success.
int run(const QStringList& arguments) {
    QCommandLineParser options;
    // Lets -password and the other options act as their long forms instead of as clusters of
    // single letters.
    options.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    options.addOptions({{QStringLiteral("password"), QString(), QStringLiteral("TEXT")},
                        {QStringLiteral("settings"), QString(), QStringLiteral("FILE")},
                        {QStringLiteral("kdf"), QString(), QStringLiteral("LEVEL")},
                        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
                        {QStringLiteral("version"), QString()}});
    if (!options.parse(arguments)) throw UsageError(options.errorText().toStdString());
    // Help and version are answered before any other check, so they work even when the other
    // arguments are wrong.
    if (options.isSet(QStringLiteral("help"))) {
        writeStdout(commandLine().helpText());
        return 0;
    }
    if (options.isSet(QStringLiteral("version"))) {
        writeStdout(commandLine().versionText());
        return 0;
    }
    if (options.isSet(QStringLiteral("password")) && options.isSet(QStringLiteral("settings")))
        throw UsageError("give --password or --settings, not both");

    const QStringList args = options.positionalArguments();
    const QString command = args.value(0);
    if (command == QLatin1String("build")) {
        if (args.size() != 3) throw UsageError("build takes INPUT.csv and OUTPUT.DB");
        // The KDF level is checked before the password is looked up, so a wrong --kdf is a usage
        // error even when no password can be found.
        const auto limits = kdfLimits(options);
        build(args.at(1), args.at(2), password(options), limits);
        return 0;
    }
    if (command == QLatin1String("adopt")) {
        if (args.size() != 3) throw UsageError("adopt takes LEGACY.DB and OUTPUT.DB");
        const auto limits = kdfLimits(options);
        adopt(args.at(1), args.at(2), password(options), limits);
        return 0;
    }
    if (command == QLatin1String("dump")) {
        if (args.size() != 2) throw UsageError("dump takes INPUT.DB");
        // dump only reads, so it has no use for a KDF cost and refuses the option rather than
        // ignoring it.
        if (options.isSet(QStringLiteral("kdf"))) throw UsageError("--kdf applies to build and adopt only");
        dump(args.at(1), password(options));
        return 0;
    }
    // Reaching here means no known command was given: an empty first positional gives "no command
    // given", and anything else is named in the message.
    throw UsageError(command.isEmpty() ? "no command given" : "unknown command " + command.toStdString());
}


}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // UsageError is caught before std::exception because it derives from it; in the other order
    // every usage error would exit with status 1.
    try {
        return run(app.arguments());
    } catch (const UsageError& e) {
        std::fputs(commandLine().usageError(QString::fromUtf8(e.what())).toUtf8().constData(), stderr);
        return kUsage;
    } catch (const std::exception& e) {
        std::fputs(commandLine().error(QString::fromUtf8(e.what())).toUtf8().constData(), stderr);
        return kFailed;
    }
}
