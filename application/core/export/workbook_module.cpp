// The spreadsheet module: the workbook over libxlsxwriter, loaded by the program on its first
// spreadsheet export.
#include "core/export/workbook_module.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtGlobal>

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

// The sink is called once per this many rows, and not per row.
constexpr int kWorkbookProgressStep = 1000;

// Covers the early returns of writeWorkbook. workbook_close also frees the workbook, so a handle
// may pass through it only once.
struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb)
            workbook_close(wb);
    }
};

// The writer prints a number with 16 significant digits, so 82415.04 is stored as
// 82415.03999999999. After it has written the file, each number cell's value is put back as the
// decimal text the table gave it: the sheet's part is read, mended and stored again, every other
// part copied as it is. A file this cannot read is left as the writer made it.
quint32 zipField(const QByteArray& b, qsizetype at, int width) {
    // ZIP fields are little-endian, so the bytes are read from the last to the first: 50 4B 05 06
    // gives 0x06054b50. The caller must see to it that the field lies inside the array.
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}
void zipPut(QByteArray& b, qsizetype at, quint32 value, int width) {
    // The counterpart of zipField, lowest byte first; bits above the width are dropped.
    for (int i = 0; i < width; ++i)
        b[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Unpacks in a single call, which works because the directory gives the unpacked size in advance.
// Data that ends early or yields another size gives nullopt, and the caller then leaves the file
// alone.
std::optional<QByteArray> inflated(const QByteArray& packed, qint64 size) {
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate data: a ZIP part carries no zlib header or checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int done = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return done == Z_STREAM_END && z.total_out == uLong(size) ? std::optional(out) : std::nullopt;
}

// `exact` by cell reference ("C7"): the text each number cell is to hold.
QByteArray withExactNumbers(const QByteArray& zip, const QHash<QByteArray, QByteArray>& exact) {
    // Finds the end record, walks the central directory into entries, then builds a new archive
    // part by part with fresh offsets. On data it cannot follow it returns the input unchanged, so
    // a half-mended archive never leaves here.
    const qsizetype n = zip.size();
    qsizetype end = -1;
    // The end record is 22 bytes plus a comment of up to 65535, so it is sought backwards from the
    // last place it can start. A file shorter than 22 bytes skips the loop and leaves end at -1.
    for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 0xFFFF; --at)
        if (zipField(zip, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0 || exact.isEmpty())
        return zip;
    // The entry count and the directory's offset, both from the end record.
    const quint32 count = zipField(zip, end + 10, 2);
    const qsizetype dirAt = zipField(zip, end + 16, 4);
    struct Entry {
        qsizetype central = 0, centralSize = 0, local = 0;
        QByteArray name;
    };
    QList<Entry> entries;
    for (qsizetype at = dirAt; entries.size() < qsizetype(count);) {
        // The fixed 46 bytes must lie before the end record and begin with the directory
        // signature.
        if (at + 46 > end || zipField(zip, at, 4) != 0x02014b50)
            return zip;
        // Name, extra field and comment follow the fixed bytes, each with its own length; their
        // sum leads to the next record.
        const qsizetype size = 46 + zipField(zip, at + 28, 2) + zipField(zip, at + 30, 2) + zipField(zip, at + 32, 2);
        entries.append({at, size, qsizetype(zipField(zip, at + 42, 4)), zip.mid(at + 46, zipField(zip, at + 28, 2))});
        at += size;
    }
    QByteArray out, directory;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // A part runs from its local header to the next part's (or the directory).
        qsizetype next = dirAt;
        // Takes the nearest greater offset, since the directory need not list the parts in the
        // order they lie in the file.
        for (const Entry& other : entries)
            if (other.local > e.local)
                next = std::min(next, other.local);
        QByteArray record = zip.mid(e.central, e.centralSize);
        // Set before the part is appended: the current length of out is where the part will start.
        zipPut(record, 42, quint32(out.size()), 4);
        // Method 8 is deflate. A sheet stored in another way goes to the plain copy below.
        if (e.name == "xl/worksheets/sheet1.xml" && zipField(zip, e.central + 10, 2) == 8) {
            // The local header has its own name and extra lengths, which can differ from the
            // directory's. The sizes come from the directory, because a local header may leave
            // them to a descriptor after the data.
            const qsizetype dataAt = e.local + 30 + zipField(zip, e.local + 26, 2) + zipField(zip, e.local + 28, 2);
            const std::optional<QByteArray> xml =
                inflated(zip.mid(dataAt, zipField(zip, e.central + 20, 4)), zipField(zip, e.central + 24, 4));
            if (!xml)
                return zip;
            // Group 1 is the cell reference, group 2 its other attributes. With "82415.04" held
            // for C7, <c r="C7" s="3"><v>82415.03999999999</v></c> keeps its attributes and gets
            // 82415.04 as its value.
            static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*)><v>[^<]*</v></c>"));
            QByteArray mended;
            const QString text = QString::fromUtf8(*xml);
            qsizetype from = 0;
            for (QRegularExpressionMatchIterator it = cell.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QByteArray ref = m.captured(1).toUtf8();
                const auto found = exact.constFind(ref);
                // A cell with a type attribute, such as t="s" for a shared string, holds something
                // other than a plain number. As from is not moved, a skipped cell is copied along
                // with the next stretch of text.
                if (found == exact.constEnd() || m.captured(2).contains(u't'))
                    continue;
                mended += text.mid(from, m.capturedStart() - from).toUtf8();
                mended += "<c r=\"" + ref + "\"" + m.captured(2).toUtf8() + "><v>" + *found + "</v></c>";
                from = m.capturedEnd();
            }
            mended += text.mid(from).toUtf8();
            // The checksum covers the unpacked content, so the mended text needs a new one.
            const quint32 crc =
                quint32(crc32(0L, reinterpret_cast<const Bytef*>(mended.constData()), uInt(mended.size())));
            QByteArray header = zip.mid(e.local, 30);
            zipPut(header, 6, zipField(header, 6, 2) & ~8u, 2); // sizes in the header, no descriptor
            zipPut(header, 8, 0, 2);                            // stored
            zipPut(header, 14, crc, 4);
            zipPut(header, 18, quint32(mended.size()), 4);
            zipPut(header, 22, quint32(mended.size()), 4);
            // No extra field: the new part is just header, name and data.
            zipPut(header, 28, 0, 2);
            out += header + e.name + mended;
            // The directory record repeats the values of the local header, and the two must agree
            // for readers to accept the part.
            zipPut(record, 8, zipField(record, 8, 2) & ~8u, 2);
            zipPut(record, 10, 0, 2);
            zipPut(record, 16, crc, 4);
            zipPut(record, 20, quint32(mended.size()), 4);
            zipPut(record, 24, quint32(mended.size()), 4);
        } else {
            out += zip.mid(e.local, next - e.local);
        }
        directory += record;
    }
    // Only the fixed 22 bytes are kept, so the comment length is set to zero below. The entry
    // count stays valid because no part is added or dropped.
    QByteArray tail = zip.mid(end, 22);
    zipPut(tail, 12, quint32(directory.size()), 4);
    zipPut(tail, 16, quint32(out.size()), 4);
    zipPut(tail, 20, 0, 2);
    return out + directory + tail;
}

// The decimal text of a number cell's text ("-1,23,456.50" gives "-123456.50"); empty when the
// text is no plain decimal.
QByteArray exactNumberText(const QString& shown) {
    // At most 15 digits before the point and 8 after it. Other forms, such as "1e5", give an empty
    // text, and the cell keeps the number as the writer printed it.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]{1,8})?$"));
    const QString text = QString(shown).remove(u',').trimmed();
    return plain.match(text).hasMatch() ? text.toUtf8() : QByteArray();
}

QString cellReference(int row, int column) {
    QString name;
    // Column letters count in base 26 without a zero, hence the c - 1 in both places: column 2
    // gives C, 25 gives Z and 26 gives AA. Row 6 with column 2 is "C7".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name + QString::number(row + 1);
}

// Writes the sheet, closes the workbook and then mends its numbers in the file. The answer is
// empty on success and otherwise the failure in words.
QString writeWorkbook(const brakenvale::spreadsheet::WorkbookRequest& request) {
    const brakenvale::ExportTable& table = *request.table;
    lxw_workbook_options options{};
    // The options borrow the request's bytes, so the request must live until the workbook is
    // closed.
    options.tmpdir = const_cast<char*>(request.tmpdir.constData());
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(request.path.constData(), &options));
    if (!workbook)
        return QStringLiteral("Could not create the workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), request.sheetName.constData());
    if (!sheet)
        return QStringLiteral("Could not add the sheet ") + QString::fromUtf8(request.sheetName);

    lxw_format* header = workbook_add_format(workbook.get());
    format_set_bold(header);
    format_set_font_color(header, request.headerText);
    format_set_bg_color(header, request.headerFill);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_font_size(header, 10);

    // The title and its period on the first row, the column header under it.
    const QString heading = table.heading();
    // With a heading the labels go to row 1 and the data starts at row 2, counted from 0; without
    // one both move up by a row.
    const lxw_row_t headerRow = heading.isEmpty() ? 0 : 1;
    if (!heading.isEmpty()) {
        lxw_format* title = workbook_add_format(workbook.get());
        format_set_bold(title);
        format_set_font_size(title, 12);
        const QByteArray text = heading.toUtf8();
        worksheet_write_string(sheet, 0, 0, text.constData(), title);
    }
    for (int c = 0; c < table.columns.size(); ++c) {
        const QByteArray label = table.columns[c].label.toUtf8();
        worksheet_write_string(sheet, headerRow, lxw_col_t(c), label.constData(), header);
    }
    // A number keeps the decimals its text shows ("100.00" shows as 100.00, not 100).
    lxw_format* byDecimals[7] = {};
    // Creates a format on first use and shares it between cells with the same number of decimals.
    // "12" gives "0", "100.00" gives "0.00", and seven decimals or more are shown as six, the last
    // slot of the array.
    const auto numberFormat = [&](const QString& text) -> lxw_format* {
        const qsizetype point = text.lastIndexOf(u'.');
        const int decimals = point < 0 ? 0 : int(std::min<qsizetype>(6, text.size() - point - 1));
        if (!byDecimals[decimals]) {
            byDecimals[decimals] = workbook_add_format(workbook.get());
            const QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(byDecimals[decimals], pattern.constData());
        }
        return byDecimals[decimals];
    };
    QHash<QByteArray, QByteArray> exact;
    const int total = int(table.rows.size());
    for (int r = 0; r < total; ++r) {
        if (table.cancelled())
            return QStringLiteral("Export cancelled"); // the part written goes with its temporary folder
        const auto& row = table.rows[r];
        for (int c = 0; c < table.columns.size() && c < row.size(); ++c) {
            const auto sheetRow = lxw_row_t(headerRow + 1 + lxw_row_t(r));
            if (table.columns[c].numeric) {
                // A text in a numeric column that is no number falls through and is written as
                // text.
                if (const auto number = request.numericValue(row[c])) {
                    // Trimmed first, or a space after the last digit would count as a decimal.
                    worksheet_write_number(sheet, sheetRow, lxw_col_t(c), *number, numberFormat(row[c].trimmed()));
                    // Keyed by the row in the sheet and not in the table, because withExactNumbers
                    // looks the cells up by their reference in the file.
                    if (const QByteArray text = exactNumberText(row[c]); !text.isEmpty())
                        exact.insert(cellReference(int(sheetRow), c).toLatin1(), text);
                    continue;
                }
            }
            if (row[c].isEmpty())
                continue; // an empty text is an empty cell
            const QByteArray text = row[c].toUtf8();
            worksheet_write_string(sheet, sheetRow, lxw_col_t(c), text.constData(), nullptr);
        }
        if (request.progress && *request.progress && (r + 1) % kWorkbookProgressStep == 0)
            (*request.progress)(r + 1, total);
    }
    for (int c = 0; c < request.widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), request.widths[c], nullptr);

    // Released first, because workbook_close frees the workbook even when it fails and the deleter
    // must not close it again. Closing is also what writes the file, so write errors show up here.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        return QStringLiteral("Could not write the workbook: ") + QString::fromUtf8(lxw_strerror(closed));
    // Mending has to wait for the close. If the file cannot be opened, the workbook stays as the
    // writer made it and the export still succeeds.
    QFile file(QFile::decodeName(request.path));
    if (!exact.isEmpty() && file.open(QIODevice::ReadWrite)) {
        const QByteArray written = file.readAll();
        const QByteArray mended = withExactNumbers(written, exact);
        // Rewritten only when something changed. readAll leaves the position at the end, so
        // without the seek the new bytes would start behind a gap.
        if (mended != written && file.resize(0) && file.seek(0))
            file.write(mended);
    }
    return {};
}

} // namespace

// C linkage keeps the exported name unmangled, so that the program can look it up as text.
extern "C" Q_DECL_EXPORT QString brakenvale_write_workbook(const brakenvale::spreadsheet::WorkbookRequest& request) {
    // The program casts the looked-up address to this type without a check, so a changed signature
    // must fail here at compile time.
    static_assert(std::is_same_v<decltype(&brakenvale_write_workbook), brakenvale::spreadsheet::WorkbookModuleEntry>);
    return writeWorkbook(request);
}
