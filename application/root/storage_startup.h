#pragma once

#include "core/errors/result.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale {

class DatabaseHelper;
class Engine;
class HiveStorage;
class SecureStorage;

// How an engine's local stores are made and opened. The entry point passes the platform's;
// tests pass slow or failing ones.
struct StorageStartup {
    // A key-value box store, not yet initialised.
    std::function<std::shared_ptr<HiveStorage>()> hiveStorage;
    // A database helper, in memory only for a chart-window engine.
    std::function<std::shared_ptr<DatabaseHelper>(bool memoryOnly)> database;
    // Opens a helper's database (the helper's own `open` unless a test says otherwise).
    std::function<QCoro::Task<Result<Unit>>(std::shared_ptr<DatabaseHelper>)> openDatabase;
    // The process's credential store.
    std::shared_ptr<SecureStorage> secureStorage{};
    std::chrono::milliseconds hiveTimeout{5000};
    std::chrono::milliseconds databaseTimeout{5000};
    // The main engine's database stays closed through the start: its helper is registered at
    // once, holding every use, and `openHeldDatabase` opens it later (the entry point, once the
    // sign-in page's first frame is on the screen).
    bool deferDatabase = false;
    // The main engine leaves the credential store alone through the start: the box store opens
    // holding its secrets (`HiveStorage::holdSecrets`) and `readHeldCredentials` probes the
    // store and reads them later (the entry point, with the database).
    bool deferCredentials = false;
};

// Opens the engine's local storage and registers `HiveStorage` and `DatabaseHelper` as
// instances. Never fails for storage reasons: a box store slower than the limit is registered
// as it is and goes on opening; a box store whose opening fails gives way to one without a
// box; a database that does not open in time (or at all) gives way to a new helper that opens
// the file at its first use. The main engine also applies the saved API environment and
// discards the login the previous run left; a chart-window engine uses an in-memory database
// and touches neither the saved session nor the saved environment.
QCoro::Task<> initializeStorage(Engine& engine, StorageStartup startup, bool allowDestructiveHiveRecovery);

// A helper whose database opened within the limit, or none (logged).
QCoro::Task<std::shared_ptr<DatabaseHelper>> openMainDatabase(StorageStartup startup);

// Opens the database the main engine's start held (`StorageStartup::deferDatabase`) within the
// same limit, logged as the start logs it, then preloads the market-watch table. The helper
// stays registered whatever the outcome: one that did not open in time, or at all, opens the
// file at its next use. Does nothing in a chart-window engine or when nothing is held.
QCoro::Task<> openHeldDatabase(Engine& engine, StorageStartup startup);

// Probes the credential store the main engine's start left alone (`deferCredentials`), logged
// as the start logs it, and lets the box store read its secrets and write through what was
// saved or removed meanwhile. Does nothing in a chart-window engine or when nothing is held.
QCoro::Task<> readHeldCredentials(Engine& engine, StorageStartup startup);

} // namespace brakenvale
