/*
 * Counts each init, read, write and remove, then hands it on to the in-memory store, so a test can
 * tell how often the store was called.
 */
#pragma once

#include "core/security/memory_secure_storage.h"

namespace brakenvale::test {

// A credential store in memory that counts the calls that reach it.
class CountingSecureStorage final : public MemorySecureStorage {
public:
    QCoro::Task<Result<Unit>> init() override {
        ++calls;
        return MemorySecureStorage::init();
    }
    QCoro::Task<Result<std::optional<QString>>> read(QString name) override {
        ++calls;
        return MemorySecureStorage::read(std::move(name));
    }
    QCoro::Task<Result<Unit>> write(QString name, QString value) override {
        ++calls;
        return MemorySecureStorage::write(std::move(name), std::move(value));
    }
    QCoro::Task<Result<Unit>> remove(QString name) override {
        ++calls;
        return MemorySecureStorage::remove(std::move(name));
    }

    // Goes up at the call itself, before the returned task is awaited, and whatever its result.
    int calls = 0;
};

} // namespace brakenvale::test
