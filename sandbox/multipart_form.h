#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <utility>

namespace brakenvale::sandbox {

struct SandboxRequest;

// One part of a multipart body.
struct MultipartPart {
    QByteArray content;
    QString fileName; // as the client named it: text only, never a path on this side
    QString mediaType;
};

// The parts of a request's multipart body by field name, read as a hash is. Each name a route
// asks for is noted on the request (`SandboxRequest::formPartsRead`), so that what the client
// writes can be held to what the routes read.
class MultipartForm {
public:
    using Parts = QHash<QString, MultipartPart>;

    MultipartForm() = default;
    MultipartForm(Parts parts, const SandboxRequest* request) : m_parts(std::move(parts)), m_request(request) {}

    bool contains(const QString& name) const;
    MultipartPart value(const QString& name) const;
    MultipartPart operator[](const QString& name) const { return value(name); }
    Parts::const_iterator constFind(const QString& name) const;
    Parts::const_iterator constEnd() const { return m_parts.constEnd(); }
    bool isEmpty() const { return m_parts.isEmpty(); }

private:
    void asked(const QString& name) const;

    Parts m_parts;
    const SandboxRequest* m_request = nullptr;
};

// The form of a request's multipart body (empty when it is not multipart).
MultipartForm multipartParts(const SandboxRequest& request);

} // namespace brakenvale::sandbox
