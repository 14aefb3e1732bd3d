#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace brakenvale::sql {

// Qt SQL with its SQLite driver lives in a module of its own beside the executable, loaded when
// the database first opens (after the first frame): the program starts without Qt SQL. This is
// what the database and the module share: named SQLite connections and statements over them,
// all on the thread that made the connection.
inline constexpr char kSqlModuleName[] = "brakenvale_sql";
inline constexpr char kSqlModuleEntry[] = "brakenvale_sql_functions";

// What a failed step said: the driver's text and its own code (SQLite's result code).
struct Error {
    QString text{};
    QString nativeCode{};
};

// One statement's outcome: its rows (values in column order) when it succeeded.
struct Outcome {
    bool ok = false;
    Error error{};
    QStringList columns{};
    QList<QVariantList> rows{};
    int rowsAffected = -1;
    QVariant lastInsertId{};
};

struct Functions {
    // Opens the SQLite connection `connection` on `file` (":memory:": a database in memory),
    // making the connection on its first opening.
    bool (*open)(const QString& connection, const QString& file, Error& error) = nullptr;
    // Closes the connection's file; the connection stays for a later `open`.
    void (*close)(const QString& connection) = nullptr;
    // Closes and forgets the connection (nothing when there is none).
    void (*drop)(const QString& connection) = nullptr;
    // Runs one statement; with `binds`, prepared and bound in order.
    Outcome (*run)(const QString& connection, const QString& statement, const QVariantList& binds) = nullptr;
    bool (*transaction)(const QString& connection, Error& error) = nullptr;
    bool (*commit)(const QString& connection, Error& error) = nullptr;
    void (*rollback)(const QString& connection) = nullptr;
};

using Entry = const Functions* (*)();

} // namespace brakenvale::sql
