#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace brakenvale::test {

// The CRC-32 of `data` (IEEE, reflected), as zip archives and the box file's frames check theirs.
quint32 crc32Of(const QByteArray& data);

// What a hand-made archive may get wrong on purpose, to see the reader refuse it.
struct ZipFlaws {
    bool wrongCheck = false;  // each entry's CRC-32 off by one bit
    bool longerSizes = false; // each entry's sizes 7 bytes past its data
};

// A zip archive of stored (uncompressed) entries, as another spreadsheet program may write one:
// local headers and data, the central directory, its end record.
QByteArray storedZip(const QList<std::pair<QString, QByteArray>>& entries, ZipFlaws flaws = {});

} // namespace brakenvale::test
