#include "tests/support/stored_zip.h"

namespace brakenvale::test {

quint32 crc32Of(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

namespace {

void putLe(QByteArray& out, quint32 value, int width) {
    for (int i = 0; i < width; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray storedZip(const QList<std::pair<QString, QByteArray>>& entries, ZipFlaws flaws) {
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const QByteArray path = name.toUtf8();
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(data) ^ (flaws.wrongCheck ? 1u : 0u);
        const quint32 size = quint32(data.size()) + (flaws.longerSizes ? 7u : 0u);
        // The local header and the directory's entry share all but a few fields.
        for (QByteArray* header : {&out, &directory}) {
            const bool central = header == &directory;
            putLe(*header, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                putLe(*header, 20, 2); // made by
            putLe(*header, 20, 2);     // needed to extract
            putLe(*header, 0, 2);      // flags
            putLe(*header, 0, 2);      // stored
            putLe(*header, 0, 4);      // time and date
            putLe(*header, crc, 4);
            putLe(*header, size, 4);
            putLe(*header, size, 4);
            putLe(*header, quint32(path.size()), 2);
            putLe(*header, 0, 2); // extra field
            if (central) {
                putLe(*header, 0, 2); // comment
                putLe(*header, 0, 2); // disk
                putLe(*header, 0, 2); // internal attributes
                putLe(*header, 0, 4); // external attributes
                putLe(*header, offset, 4);
            }
            *header += path;
        }
        out += data;
    }
    const quint32 at = quint32(out.size());
    out += directory;
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 4);
    putLe(out, quint32(entries.size()), 2);
    putLe(out, quint32(entries.size()), 2);
    putLe(out, quint32(directory.size()), 4);
    putLe(out, at, 4);
    putLe(out, 0, 2);
    return out;
}

} // namespace brakenvale::test
