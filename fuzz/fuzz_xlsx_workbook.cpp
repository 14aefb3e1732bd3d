// The sandbox's reader of uploaded workbooks: any bytes, a zip archive of them, or an archive
// whose sheet and shared strings are built from them, read within its bounds or refused in words.
#include "fuzz/fuzz_support.h"
#include "sandbox/xlsx_workbook.h"
#include "tests/support/stored_zip.h"

#include <QByteArray>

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
        QList<std::pair<QString, QByteArray>> entries{
            {QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray(sheet.data(), qsizetype(sheet.size()))}};
        if (shape >= 2)
            entries.append(
                {QStringLiteral("xl/sharedStrings.xml"), QByteArray(shared.data(), qsizetype(shared.size()))});
        file = brakenvale::test::storedZip(entries, {.wrongCheck = (lie & 1u) != 0, .longerSizes = (lie & 2u) != 0});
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
