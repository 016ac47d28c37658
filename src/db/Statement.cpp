/*
 * Wraps one SQLite prepared statement and converts date-times to and from the tables' text form.
 * The constructor prepares the SQL, bind calls fill its parameters, step and run execute it, and
 * the typed getters read the current row by column index or by column name. Every engine failure
 * becomes a DbError carrying the connection's extended code, with key violations given one fixed
 * text. A Statement owns its engine handle and finalizes it; a moved-from one holds null and
 * finalizes nothing.
 */
#include "db/Statement.h"

#include "db/DbError.h"

#include <sqlite3.h>

namespace varnek::db {

namespace {
// Fixed-width, zero-padded fields, so text order is the same as time order.
constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";
}

QString toDbText(const QDateTime& value) {
    return value.toString(QString::fromLatin1(kDateFormat));
}

QDateTime fromDbText(const QString& text) {
    // The stored form is read by hand: the general parser costs several time-zone look-ups per
    // value, which showed in listings of thousands of rows. Anything else goes to the parser.
    if (text.size() == 19) {
        // f receives year, month, day, hour, minute and second; kAt and kLength give each field's
        // offset and digit count in the 19-character form.
        int f[6];
        static constexpr int kAt[6] = {0, 5, 8, 11, 14, 17};
        static constexpr int kLength[6] = {4, 2, 2, 2, 2, 2};
        // Any misplaced separator leaves ok false, and the text falls through to the general
        // parser below.
        bool ok = text[4] == u'-' && text[7] == u'-' && text[10] == u' ' && text[13] == u':' && text[16] == u':';
        for (int i = 0; ok && i < 6; ++i) {
            f[i] = 0;
            for (int k = 0; ok && k < kLength[i]; ++k) {
                const char16_t c = text[kAt[i] + k].unicode();
                ok = c >= u'0' && c <= u'9';
                // Digits accumulate left to right: "07" gives 0, then 7.
                f[i] = f[i] * 10 + (c - u'0');
            }
        }
        if (ok) {
            const QDate date(f[0], f[1], f[2]);
            const QTime time(f[3], f[4], f[5]);
            // Numbers out of range, such as month 13, give an invalid QDateTime here without a
            // second try by the parser; valid ones are built in local time.
            return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
        }
    }
    // Reached for every other length and for 19-character texts that do not have the stored shape.
    return QDateTime::fromString(text, QString::fromLatin1(kDateFormat));
}

// These checks let DbError's codes be compared directly with the codes the engine reports.
static_assert(DbError::kPrimaryKeyConstraint == SQLITE_CONSTRAINT_PRIMARYKEY);
static_assert(DbError::kUniqueConstraint == SQLITE_CONSTRAINT_UNIQUE);

// The extended code of the failure `rc` of the last call on `db`.
int engineCode(sqlite3* db, int rc) { return db ? sqlite3_extended_errcode(db) : rc; }

// With no connection, only `rc` is known, so the engine's generic text for that code is used
// instead of the connection's message.
QString engineMessage(sqlite3* db, int rc) {
    if (DbError::isKeyViolationCode(engineCode(db, rc))) return DbError::keyViolationText();
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

static DbError engineError(sqlite3* db, int rc) { return DbError(engineMessage(db, rc), engineCode(db, rc)); }

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed so the engine need not scan for a terminator; with no tail
    // pointer, only the first statement of the text is compiled.
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_,
                                      nullptr);
    if (rc != SQLITE_OK) throw engineError(db_, rc);
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    // Clearing the source keeps its destructor from finalizing the handle now owned here.
    other.stmt_ = nullptr;
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) throw engineError(db_, rc);
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, because `utf8` is destroyed when this
    // method returns.
    check(sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, const QByteArray& blob) {
    check(sqlite3_bind_blob(stmt_, index, blob.constData(), static_cast<int>(blob.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, const QDateTime& value) {
    // An invalid time is stored as NULL, not as an empty text.
    if (!value.isValid()) return bindNull(index);
    return bind(index, toDbText(value));
}

Statement& Statement::bindNull(int index) {
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

// Booleans and unsigned ints go through toLongLong; any type not listed is bound as its toString
// text.
Statement& Statement::bindVariant(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return bind(index, static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    case QMetaType::QDateTime:
        return bind(index, value.toDateTime());
    default:
        return bind(index, value.toString());
    }
}

int Statement::parameterIndex(const char* name) const {
    const int index = sqlite3_bind_parameter_index(stmt_, name);
    // The engine returns 0 for a name it does not know; names include their prefix, e.g.
    // ":arrester".
    if (index == 0) throw DbError(QStringLiteral("Unknown parameter %1").arg(QString::fromUtf8(name)));
    return index;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The error is read first, then the statement is reset so it can be stepped again from the
    // start.
    DbError error = engineError(db_, rc);
    sqlite3_reset(stmt_);
    throw error;
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Reset alone keeps the bound values; clearing them sets every parameter to NULL, so a reused
    // statement carries nothing over from its last use.
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

int Statement::columnIndex(const QString& name) const {
    // A linear scan on every call, so each name-based getter pays it per value read.
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int Statement::require(const QString& name) const {
    const int i = columnIndex(name);
    if (i < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(name));
    return i;
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

QString Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is taken after the text, so it is the length of the UTF-8 form; a NULL column
    // gives a null pointer and a null QString.
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? QString::fromUtf8(p, n) : QString();
}

QByteArray Statement::blob(int column) const {
    const void* p = sqlite3_column_blob(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    // An empty blob also comes back as a null pointer, giving an empty QByteArray.
    return p ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
}

QDateTime Statement::dateTime(int column) const {
    return isNull(column) ? QDateTime() : fromDbText(text(column));
}

QVariant Statement::value(int column) const {
    // Integers become qlonglong; text is the default branch.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(integer(column));
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_BLOB:
        return blob(column);
    case SQLITE_NULL:
        return {};
    default:
        return text(column);
    }
}

}  // namespace varnek::db
