#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace brakenvale {

// A reply as bytes: every status comes back as a value (0 for a transport failure).
struct ByteReply {
    int status = 0;
    QByteArray body;
};

// A GET of a full URL whose body is read as bytes, with the request layer's headers and
// token handling. Never throws.
class ByteDownloader {
public:
    virtual ~ByteDownloader() = default;
    virtual QCoro::Task<ByteReply> getBytes(QString url) = 0;
};

} // namespace brakenvale
