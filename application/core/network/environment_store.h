#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// Where the chosen API environment is kept between runs: the text (the environment's stored
// name) under kApiEnvironmentStorageKey of the engine's key-value box store. An implementation
// over that store logs and swallows its own write failures.
class EnvironmentStore {
public:
    static constexpr const char* kApiEnvironmentStorageKey = "brakenvale_api_environment";

    virtual ~EnvironmentStore() = default;
    // The saved text, or none when nothing is saved or it cannot be read.
    virtual QCoro::Task<std::optional<QString>> read() = 0;
    // Completes once the store has finished writing.
    virtual QCoro::Task<> write(QString name) = 0;
};

// Keeps the value in memory; for tests and for engines without a box store.
class InMemoryEnvironmentStore : public EnvironmentStore {
public:
    explicit InMemoryEnvironmentStore(std::optional<QString> value = std::nullopt) : m_value(std::move(value)) {}

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<> write(QString name) override;

    const std::optional<QString>& value() const { return m_value; }
    int writeCount() const { return m_writes; }

private:
    std::optional<QString> m_value;
    int m_writes = 0;
};

} // namespace brakenvale
