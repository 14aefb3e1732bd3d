#include "core/network/url_encoding.h"

namespace brakenvale {

namespace {

bool isAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

template <class Keeps>
QString percentEncode(const QString& value, Keeps keeps, bool spaceAsPlus) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isAlnum(c) || keeps(c)) {
            out.append(QLatin1Char(c));
        } else if (c == ' ' && spaceAsPlus) {
            out.append(u'+');
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.append(u'%');
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return out;
}

} // namespace

QString UrlEncoding::formEncode(const QString& value) {
    return percentEncode(
        value, [](char c) { return c == '-' || c == '.' || c == '_' || c == '~'; }, true);
}

QString UrlEncoding::pathEncode(const QString& value) {
    return percentEncode(
        value,
        [](char c) {
            return c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' ||
                   c == ')';
        },
        false);
}

QString UrlEncoding::pathSegment(const QString& value) {
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        return QString(value).replace(u'.', QLatin1String("%252E"));
    return pathEncode(value);
}

} // namespace brakenvale
