#pragma once

#include <QString>

namespace brakenvale {

// The endpoint catalogue's two encoders. Their rules are exact and differ from QUrlQuery's and
// QUrl's defaults, so neither is used.
class UrlEncoding {
public:
    // Query values: A-Z a-z 0-9 - . _ ~ stay, a space becomes "+", every other UTF-8 byte
    // becomes "%" and two upper-case hex digits.
    static QString formEncode(const QString& value);
    // One URI component: A-Z a-z 0-9 - _ . ! ~ * ' ( ) stay, every other UTF-8 byte (a space
    // too, as "%20") becomes "%" and two upper-case hex digits.
    static QString pathEncode(const QString& value);
    // A value from outside placed in a path: pathEncode, and a value that is exactly "." or ".."
    // (which the HTTP client would resolve as a dot segment, even percent-encoded) has its dots
    // written as "%252E", so it names a missing resource instead of another endpoint.
    static QString pathSegment(const QString& value);
};

} // namespace brakenvale
