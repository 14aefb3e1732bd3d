/*
 * Reads a saved spreadsheet or PDF back by running command-line tools and parsing what they print.
 * For a spreadsheet the shared strings are collected first, because a cell of that kind holds only
 * an index into them. The cells of sheet1.xml are then placed by their own references, and the
 * lookups work on that in-memory copy.
 */
#include "tests/support/saved_export_reader.h"

#include <QProcess>
#include <QRegularExpression>

namespace brakenvale::test {

namespace {

// Gives an empty string when the program cannot be started or has not finished within 20 seconds,
// so callers see a failed run as a file without content.
QString toolOutput(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString unescapeXml(QString text) {
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and replacing it first
    // would let the "<" step change that text again.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// Reads the letters as base-26 digits from 1 to 26, then steps down to count from 0: "A" gives 0,
// "Z" 25, and "AA" 1 * 26 + 1 - 1 = 26.
int columnIndex(const QString& letters) {
    int n = 0;
    for (const QChar c : letters)
        n = n * 26 + (c.unicode() - 'A' + 1);
    return n - 1;
}

} // namespace

int SavedSheet::findRow(const QStringList& lead) const {
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].size() < lead.size())
            continue;
        bool same = true;
        for (int c = 0; c < lead.size() && same; ++c)
            same = rows[r][c] == lead[c];
        if (same)
            return r;
    }
    return -1;
}

int SavedSheet::column(int headerRow, const QString& title) const {
    return headerRow >= 0 && headerRow < rows.size() ? int(rows[headerRow].indexOf(title)) : -1;
}

bool SavedSheet::numberAt(int row, int column) const {
    QString name;
    // Undoes `columnIndex`, lowest letter first, hence the prepend. Column 27 starts at c = 28 and
    // gives "B", then c = 1 gives "A", so the name is "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return numericCells.contains(name + QString::number(row + 1));
}

SavedSheet readSavedSheet(const QString& path) {
    SavedSheet out;
    const QString strings = toolOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), path, "xl/sharedStrings.xml"});
    const QString sheet = toolOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), path, "xl/worksheets/sheet1.xml"});
    QStringList shared;
    static const QRegularExpression si(QStringLiteral("<si>(.*?)</si>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression t(QStringLiteral("<t[^>]*>(.*?)</t>"),
                                      QRegularExpression::DotMatchesEverythingOption);
    for (auto it = si.globalMatch(strings); it.hasNext();) {
        const QString item = it.next().captured(1);
        QString text;
        // A string with mixed formatting is split into several text elements; joined, they make
        // the one entry that a cell's index refers to.
        for (auto parts = t.globalMatch(item); parts.hasNext();)
            text += parts.next().captured(1);
        shared.append(unescapeXml(text));
    }
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+)([0-9]+)\"([^>]*?)(?:/>|>(.*?)</c>)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression value(QStringLiteral("<v>(.*?)</v>"));
    static const QRegularExpression inlineText(QStringLiteral("<is>.*?<t[^>]*>(.*?)</t>"));
    for (auto it = cell.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int col = columnIndex(m.captured(1));
        const int row = m.captured(2).toInt() - 1;
        const QString attributes = m.captured(3);
        const QString body = m.captured(4);
        QString text;
        if (attributes.contains(QStringLiteral("t=\"s\""))) {
            const int index = value.match(body).captured(1).toInt();
            text = index >= 0 && index < shared.size() ? shared.at(index) : QString();
        } else if (attributes.contains(QStringLiteral("t=\"inlineStr\""))) {
            text = unescapeXml(inlineText.match(body).captured(1));
        } else {
            text = value.match(body).captured(1);
            if (!text.isEmpty())
                out.numericCells.append(m.captured(1) + m.captured(2));
        }
        // A sheet may leave out empty rows and cells, so gaps are filled to keep indexes true: a
        // lone "C2" gives an empty row, then a row with two empty texts before its own.
        while (out.rows.size() <= row)
            out.rows.append(QStringList());
        QStringList& cells = out.rows[row];
        while (cells.size() <= col)
            cells.append(QString());
        cells[col] = text;
    }
    return out;
}

// The last argument, "-", sends the text to standard output, where `toolOutput` collects it.
QString readSavedPdfText(const QString& path) {
    return toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

} // namespace brakenvale::test
