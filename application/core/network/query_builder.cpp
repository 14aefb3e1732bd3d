/*
 * Collects query items as finished key=value strings and joins them onto a base address at the
 * end. Every writer passes through add, which neither encodes nor checks, so a value must be
 * encoded before it gets there. Items keep the order of the calls, and a key added twice is
 * written twice.
 */
#include "core/network/query_builder.h"

#include "core/network/url_encoding.h"

namespace brakenvale {

QueryBuilder& QueryBuilder::add(const char* key, const QString& encodedValue) {
    m_items.append(QLatin1String(key) + u'=' + encodedValue);
    return *this;
}

QueryBuilder& QueryBuilder::text(const char* key, const QString& value) {
    return add(key, UrlEncoding::formEncode(value));
}

QueryBuilder& QueryBuilder::trimmedText(const char* key, const QString& value) {
    return add(key, UrlEncoding::formEncode(value.trimmed()));
}

QueryBuilder& QueryBuilder::number(const char* key, qint64 value) { return add(key, QString::number(value)); }

QueryBuilder& QueryBuilder::raw(const char* key, const QString& encodedValue) { return add(key, encodedValue); }

QueryBuilder& QueryBuilder::flag(const char* key) { return add(key, QStringLiteral("true")); }

QueryBuilder& QueryBuilder::ifNotBlank(const char* key, const QString& value) {
    const QString trimmed = value.trimmed();
    // A value of three spaces is left out here, while ifNotEmpty would write it with its spaces
    // encoded.
    if (!trimmed.isEmpty())
        add(key, UrlEncoding::formEncode(trimmed));
    return *this;
}

QueryBuilder& QueryBuilder::ifNotEmpty(const char* key, const QString& value) {
    if (!value.isEmpty())
        add(key, UrlEncoding::formEncode(value));
    return *this;
}

QueryBuilder& QueryBuilder::ifPositive(const char* key, std::optional<qint64> value) {
    // Given 0 or -3 this writes nothing, while ifGiven writes both.
    if (value && *value > 0)
        add(key, QString::number(*value));
    return *this;
}

QueryBuilder& QueryBuilder::ifGiven(const char* key, std::optional<qint64> value) {
    if (value)
        add(key, QString::number(*value));
    return *this;
}

QueryBuilder& QueryBuilder::ifGivenText(const char* key, const std::optional<QString>& value) {
    if (value)
        add(key, UrlEncoding::formEncode(*value));
    return *this;
}

// The base must not have a query of its own, because the question mark is added whenever there are
// items. The items stay in the builder afterwards.
QString QueryBuilder::appendTo(const QString& base) const {
    if (m_items.isEmpty())
        return base;
    return base + u'?' + m_items.join(u'&');
}

} // namespace brakenvale
