/*
 * Splits a request body at its boundary marker into parts keyed by field name, and notes on the
 * request each name that is looked up. The lookups share that list through a plain pointer, so a
 * form must not outlive its request.
 */
#include "sandbox/multipart_form.h"

#include "sandbox/sandbox_server.h"

namespace brakenvale::sandbox {

void MultipartForm::asked(const QString& name) const {
    // A default-made form has no request and notes nothing; a name asked for twice is listed once.
    if (m_request && !m_request->formPartsRead.contains(name))
        m_request->formPartsRead.append(name);
}

bool MultipartForm::contains(const QString& name) const {
    asked(name);
    return m_parts.contains(name);
}

MultipartPart MultipartForm::value(const QString& name) const {
    asked(name);
    return m_parts.value(name);
}

MultipartForm::Parts::const_iterator MultipartForm::constFind(const QString& name) const {
    asked(name);
    return m_parts.constFind(name);
}

MultipartForm multipartParts(const SandboxRequest& request) {
    MultipartForm::Parts out;
    const QString type = request.header(QStringLiteral("content-type"));
    const qsizetype at = type.indexOf(QLatin1String("boundary="));
    // The empty form still carries the request, so lookups on it are noted too.
    if (at < 0)
        return MultipartForm({}, &request);
    QByteArray boundary = type.mid(at + 9).trimmed().toUtf8();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray marker = "--" + boundary;
    qsizetype from = request.body.indexOf(marker);
    while (from >= 0) {
        const qsizetype start = from + marker.size();
        // A part counts only when another marker follows, so the closing marker ends the loop.
        const qsizetype next = request.body.indexOf(marker, start);
        if (next < 0)
            break;
        const QByteArray part = request.body.mid(start, next - start);
        // The first blank line ends the headers; a chunk without one is skipped.
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split >= 0) {
            const QByteArray head = part.left(split);
            QByteArray content = part.mid(split + 4);
            // The last line break belongs to the marker that follows, so just one is cut.
            if (content.endsWith("\r\n"))
                content.chop(2);
            // A parameter's quoted value; the key counts only after ";" or white space, so
            // "filename" never stands for "name".
            const auto quoted = [&head](const QByteArray& key) {
                const QByteArray needle = key + "=\"";
                for (qsizetype k = head.indexOf(needle); k >= 0; k = head.indexOf(needle, k + 1)) {
                    if (k > 0 && head.at(k - 1) != ';' && head.at(k - 1) != ' ' && head.at(k - 1) != '\t')
                        continue;
                    const qsizetype open = k + needle.size();
                    return QString::fromUtf8(head.mid(open, head.indexOf('"', open) - open));
                }
                return QString();
            };
            QString mediaType;
            for (const QByteArray& line : head.split('\n'))
                if (line.trimmed().toLower().startsWith("content-type:"))
                    mediaType = QString::fromUtf8(line.trimmed().mid(13)).trimmed();
            // A repeated field name replaces the earlier part.
            out.insert(quoted("name"), MultipartPart{content, quoted("filename"), mediaType});
        }
        from = next;
    }
    return MultipartForm(std::move(out), &request);
}

} // namespace brakenvale::sandbox
