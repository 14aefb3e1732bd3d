// The sandbox's reader of uploaded workbooks: any bytes, a zip archive of them, or an archive
// whose sheet and shared strings are built from them, read within its bounds or refused in words.
#include "fuzz/fuzz_support.h"
#include "sandbox/xlsx_workbook.h"

#include <QByteArray>

namespace {

quint32 fuzzCrc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void fuzzPut(QByteArray& out, quint32 value, int width) {
    for (int i = 0; i < width; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A zip archive of stored entries, its sizes and checks true unless `lie` says otherwise.
QByteArray fuzzZip(const QList<std::pair<QByteArray, QByteArray>>& entries, quint32 lie) {
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = fuzzCrc32(data) ^ (lie & 1u ? 1u : 0u);
        const quint32 size = quint32(data.size()) + (lie & 2u ? 7u : 0u);
        for (QByteArray* header : {&out, &directory}) {
            const bool central = header == &directory;
            fuzzPut(*header, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                fuzzPut(*header, 20, 2);
            fuzzPut(*header, 20, 2);
            fuzzPut(*header, 0, 2);
            fuzzPut(*header, 0, 2);
            fuzzPut(*header, 0, 4);
            fuzzPut(*header, crc, 4);
            fuzzPut(*header, size, 4);
            fuzzPut(*header, size, 4);
            fuzzPut(*header, quint32(name.size()), 2);
            fuzzPut(*header, 0, 2);
            if (central) {
                fuzzPut(*header, 0, 2);
                fuzzPut(*header, 0, 2);
                fuzzPut(*header, 0, 2);
                fuzzPut(*header, 0, 4);
                fuzzPut(*header, offset, 4);
            }
            *header += name;
        }
        out += data;
    }
    const quint32 at = quint32(out.size());
    out += directory;
    fuzzPut(out, 0x06054b50, 4);
    fuzzPut(out, 0, 4);
    fuzzPut(out, quint32(entries.size()), 2);
    fuzzPut(out, quint32(entries.size()), 2);
    fuzzPut(out, quint32(directory.size()), 4);
    fuzzPut(out, at, 4);
    fuzzPut(out, 0, 2);
    return out;
}

} // namespace

BV_FUZZ_TARGET(data) {
    const int shape = data.ConsumeIntegralInRange<int>(0, 3);
    QByteArray file;
    if (shape == 0) {
        const std::string bytes = data.ConsumeRemainingBytesAsString();
        file = QByteArray(bytes.data(), qsizetype(bytes.size()));
    } else {
        const quint32 lie = shape == 3 ? data.ConsumeIntegral<quint32>() : 0;
        const std::string shared = data.ConsumeRandomLengthString(4096);
        const std::string sheet = data.ConsumeRemainingBytesAsString();
        QList<std::pair<QByteArray, QByteArray>> entries{
            {QByteArrayLiteral("xl/worksheets/sheet1.xml"), QByteArray(sheet.data(), qsizetype(sheet.size()))}};
        if (shape >= 2)
            entries.append(
                {QByteArrayLiteral("xl/sharedStrings.xml"), QByteArray(shared.data(), qsizetype(shared.size()))});
        file = fuzzZip(entries, lie);
    }
    const auto read = brakenvale::sandbox::readXlsxFirstSheet(file);
    if (const QString* refusal = std::get_if<QString>(&read)) {
        BV_FUZZ_CHECK(!refusal->isEmpty());
        return;
    }
    const QList<QStringList>& rows = std::get<QList<QStringList>>(read);
    BV_FUZZ_CHECK(rows.size() <= 100'000);
    for (const QStringList& row : rows)
        BV_FUZZ_CHECK(row.size() <= 256);
}
