#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace brakenvale::sandbox {

struct SandboxRequest;

// One part of a multipart body.
struct MultipartPart {
    QByteArray content;
    QString fileName; // as the client named it: text only, never a path on this side
    QString mediaType;
};

// The parts of a request's multipart body by field name (empty when it is not multipart).
QHash<QString, MultipartPart> multipartParts(const SandboxRequest& request);

} // namespace brakenvale::sandbox
