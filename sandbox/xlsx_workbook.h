#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <variant>

namespace brakenvale::sandbox {

// An .xlsx workbook of one sheet named `sheet`, one text cell a value, one row a line (empty when
// it cannot be written).
QByteArray xlsxWorkbookOf(const QList<QStringList>& rows, const QString& sheet = QStringLiteral("Sheet1"));

// A zip archive of stored (uncompressed) entries, as another spreadsheet program may write one:
// local headers and data, the central directory, its end record. `crcFlip` (xor-ed into each
// entry's CRC-32) and `sizeExtra` (added to its sizes) spoil it on purpose; 0 for a sound one.
QByteArray storedZipOf(const QList<QPair<QString, QByteArray>>& entries, quint32 crcFlip = 0, quint32 sizeExtra = 0);

// A book's .xlsx workbook of one sheet: `rows` as text cells but, below the row `headerRow`, the
// columns whose every filled cell reads as a decimal, plain ("-12.50", "100000") or grouped by
// commas ("1,00,000.50"), which are number cells holding exactly that figure (no binary
// expansion, no grouping), so a spreadsheet adds them up as shown.
QByteArray xlsxBookOf(const QList<QStringList>& rows, int headerRow, const QString& sheet = QStringLiteral("Sheet1"));

// The first worksheet of an .xlsx workbook as rows of cell texts, by column from A (a missing
// cell is empty; a row the sheet skips is an empty one, so row i is the sheet's row i + 1):
// shared and inline strings as written, numbers as the sheet stores them ("45291", "12.5"),
// booleans "TRUE" or "FALSE". Only what an upload needs is read, within bounds: at most 16 MiB of
// file, 32 MiB inflated per part, 100,000 rows of 256 columns. A file that is not such a
// workbook, or goes past a bound, gives the words to refuse it with.
std::variant<QList<QStringList>, QString> readXlsxFirstSheet(const QByteArray& bytes);

} // namespace brakenvale::sandbox
