// The database's module: Qt SQL's SQLite connections, loaded by the program when the database
// first opens.
#include "core/storage/sql_module.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <type_traits>

namespace {

using namespace brakenvale::sql;

Error errorOf(const QSqlError& error) {
    return Error{.text = error.text(), .nativeCode = error.nativeErrorCode()};
}

// The `false` stops Qt from opening the connection as a side effect of looking it up; opening is
// left to open(), which reports the error.
QSqlDatabase connectionNamed(const QString& connection) {
    return QSqlDatabase::database(connection, false);
}

bool open(const QString& connection, const QString& file, Error& error) {
    // An existing connection is reused, because addDatabase with a name already in use would
    // replace it. `error` is written only on failure.
    QSqlDatabase db = QSqlDatabase::contains(connection)
                          ? connectionNamed(connection)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    if (db.open())
        return true;
    error = errorOf(db.lastError());
    return false;
}

void close(const QString& connection) {
    if (QSqlDatabase::contains(connection))
        connectionNamed(connection).close();
}

void drop(const QString& connection) {
    if (!QSqlDatabase::contains(connection))
        return;
    // The handle here is a temporary that ends with the statement. removeDatabase must run with no
    // handle or query left on the connection, or Qt warns that it is still in use.
    connectionNamed(connection).close();
    QSqlDatabase::removeDatabase(connection);
}

// The returned Outcome is plain data, independent of the query, which ends with this function. On
// failure `ok` stays false and only `error` is filled.
Outcome run(const QString& connection, const QString& statement, const QVariantList& binds) {
    Outcome outcome;
    QSqlQuery query(connectionNamed(connection));
    bool ran = false;
    if (binds.isEmpty()) {
        ran = query.exec(statement);
    } else {
        query.prepare(statement);
        // Values bind by position: the first goes to the first placeholder, and so on.
        for (const QVariant& value : binds)
            query.addBindValue(value);
        ran = query.exec();
    }
    if (!ran) {
        outcome.error = errorOf(query.lastError());
        return outcome;
    }
    outcome.ok = true;
    // Column names come from the record, so a SELECT with no rows still reports them; a statement
    // that returns no rows has an empty record and skips the loop below.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        outcome.columns.append(record.fieldName(i));
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(query.value(i));
        outcome.rows.append(std::move(row));
    }
    // Meaningful for statements that change rows; Qt leaves the count undefined for a SELECT.
    outcome.rowsAffected = query.numRowsAffected();
    outcome.lastInsertId = query.lastInsertId();
    return outcome;
}

// Starts or commits the connection's transaction.
bool transactionStep(const QString& connection, Error& error, bool (QSqlDatabase::*step)()) {
    QSqlDatabase db = connectionNamed(connection);
    // `step` is a pointer to a QSqlDatabase method, which lets begin and commit share the error
    // handling.
    if ((db.*step)())
        return true;
    error = errorOf(db.lastError());
    return false;
}

bool transaction(const QString& connection, Error& error) {
    return transactionStep(connection, error, &QSqlDatabase::transaction);
}

bool commit(const QString& connection, Error& error) {
    return transactionStep(connection, error, &QSqlDatabase::commit);
}

// The result is dropped, so a caller learns nothing of a rollback that failed.
void rollback(const QString& connection) {
    connectionNamed(connection).rollback();
}

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by the text in
// kSqlModuleEntry. The assertion checks the signature against Entry, not the name: rename both
// together.
extern "C" Q_DECL_EXPORT const Functions* brakenvale_sql_functions() {
    static_assert(std::is_same_v<decltype(&brakenvale_sql_functions), Entry>);
    // Static, so the returned pointer stays valid as long as the module is loaded.
    static constexpr Functions functions{
        .open = &open,
        .close = &close,
        .drop = &drop,
        .run = &run,
        .transaction = &transaction,
        .commit = &commit,
        .rollback = &rollback,
    };
    return &functions;
}
