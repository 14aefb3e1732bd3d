/*
 * Computes a CRC-32 bit by bit and builds small stored archives for tests, leaving the zip layout
 * to the sandbox's own writer.
 */
#include "tests/support/stored_zip.h"

#include "sandbox/xlsx_workbook.h"

namespace brakenvale::test {

quint32 crc32Of(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied just for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray storedZip(const QList<std::pair<QString, QByteArray>>& entries, ZipFlaws flaws) {
    QList<QPair<QString, QByteArray>> parts;
    for (const auto& [name, data] : entries)
        parts.append({name, data});
    return sandbox::storedZipOf(parts, flaws.wrongCheck ? 1u : 0u, flaws.longerSizes ? 7u : 0u);
}

} // namespace brakenvale::test
