#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale::test {

// A saved export read back, for tests that check the file rather than the call.
struct SavedSheet {
    // The cells of the first sheet, row by row from the first (the title or the header), each row
    // as long as its last written cell; shared strings resolved, numbers as written.
    QList<QStringList> rows;
    // The cells written as numbers, by "<column letter><row number>" (for example "C2").
    QStringList numericCells;
    // The row whose first cells equal `lead` (-1 when none).
    int findRow(const QStringList& lead) const;
    // The column of the header text `title` in row `headerRow` (-1 when none).
    int column(int headerRow, const QString& title) const;
    // Whether the cell at `row` and `column` (both from 0) was written as a number.
    bool numberAt(int row, int column) const;
};

// The spreadsheet at `path` through `unzip` (an unreadable file gives no rows).
SavedSheet readSavedSheet(const QString& path);
// The text of the PDF at `path` through `pdftotext -layout` (empty when unreadable).
QString readSavedPdfText(const QString& path);

} // namespace brakenvale::test
