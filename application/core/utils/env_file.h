#pragma once

#include "core/errors/result.h"

#include <QHash>
#include <QString>

namespace brakenvale {

// The environment file: KEY=value lines. Blank lines and lines starting with '#' are ignored,
// a matching pair of single or double quotes around a value is stripped, and a key that is
// absent or empty reads as empty text.
class EnvFile {
public:
    EnvFile() = default;

    static EnvFile parse(const QString& text);
    // A missing or unreadable file is a CacheFailure the caller can log and survive.
    static Result<EnvFile> load(const QString& path);

    QString value(const QString& key) const { return m_values.value(key); }
    bool contains(const QString& key) const { return m_values.contains(key); }
    const QHash<QString, QString>& values() const { return m_values; }

    bool operator==(const EnvFile&) const = default;

private:
    QHash<QString, QString> m_values;
};

} // namespace brakenvale
