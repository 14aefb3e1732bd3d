#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// Writes the query items of one catalogue URL, in the order they are added, each under its
// own rule. Keys are plain ASCII and written as they stand; text values are form-encoded,
// numbers written in decimal.
class QueryBuilder {
public:
    // Always written, the text form-encoded as given (empty included).
    QueryBuilder& text(const char* key, const QString& value);
    // Always written, the text trimmed and form-encoded.
    QueryBuilder& trimmedText(const char* key, const QString& value);
    // Always written, in decimal.
    QueryBuilder& number(const char* key, qint64 value);
    // Always written, the value as it stands (already encoded by the caller).
    QueryBuilder& raw(const char* key, const QString& encodedValue);
    // Written as "key=true".
    QueryBuilder& flag(const char* key);
    // Trimmed; written only when the trimmed text is not empty (a null text counts as blank).
    QueryBuilder& ifNotBlank(const char* key, const QString& value);
    // Written as given (untrimmed) only when the text is not empty.
    QueryBuilder& ifNotEmpty(const char* key, const QString& value);
    // Written only when given and greater than zero.
    QueryBuilder& ifPositive(const char* key, std::optional<qint64> value);
    // Written whenever given, 0 included.
    QueryBuilder& ifGiven(const char* key, std::optional<qint64> value);
    // Written whenever given, form-encoded as given.
    QueryBuilder& ifGivenText(const char* key, const std::optional<QString>& value);

    bool isEmpty() const { return m_items.isEmpty(); }
    // `base`, then "?" and the items joined by "&" when there is any item.
    QString appendTo(const QString& base) const;

private:
    QueryBuilder& add(const char* key, const QString& encodedValue);
    QStringList m_items;
};

} // namespace brakenvale
