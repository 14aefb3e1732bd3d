/*
 * Writes tables as .xlsx workbooks and reads the first sheet of one back as rows of text. Reading
 * goes from the zip directory to the single parts, then through the workbook's relationships to
 * the sheet, whose cells may point into the shared strings; it ends in rows or in a message for
 * the user. There are two ways to write: one hands string cells to libxlsxwriter, the other builds
 * the XML itself, with number cells, and packs it uncompressed. No state is kept between calls.
 */
#include "sandbox/xlsx_workbook.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zlib.h>

#include <optional>

namespace brakenvale::sandbox {
namespace {

// The limits bound memory and work: this one applies to the file as given, the next to each part
// once unpacked.
constexpr qsizetype kMaxFileBytes = 16 * 1024 * 1024;
constexpr qint64 kMaxPartBytes = 32 * 1024 * 1024;
constexpr qsizetype kMaxEntries = 10'000;
// Gaps count too, because sheetRows fills skipped rows with empty ones: a single row numbered
// 90,000 makes 90,000 rows.
constexpr qsizetype kMaxRows = 100'000;
constexpr int kMaxColumns = 256;

// Returned as the QString side of the reader's result, which is how a caller tells failure from
// rows.
const QString kNotAWorkbook = QStringLiteral("The file is not an .xlsx workbook.");
const QString kTooLarge = QStringLiteral("The workbook is too large to read.");

// Reads a little-endian number of up to 4 bytes: 50 4B 05 06 gives 0x06054b50. It does not check
// the range, so callers must first make sure that at + width lies within the bytes.
quint32 zipRead(const QByteArray& bytes, qsizetype at, int width) {
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Values from the central directory. Sizes and offset are 32-bit in the archive but held in 64
// bits, so sums with them cannot wrap in the range checks.
struct ZipEntry {
    quint32 method = 0;
    quint32 crc = 0;
    qint64 packed = 0;
    qint64 size = 0;
    qint64 localOffset = 0;
};

// The archive's directory by entry name; none when it is no zip archive this reader takes (a
// multi-disk, zip64 or encrypted one included).
std::optional<QHash<QString, ZipEntry>> zipDirectory(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    // The end record takes 22 bytes without its comment, so nothing shorter can be an archive.
    if (n < 22)
        return std::nullopt;
    qsizetype end = -1;
    // Searched from the back because a comment of up to 65,535 bytes may follow the record; the
    // match nearest the end of the file is taken.
    for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 0xFFFF; --at)
        if (zipRead(bytes, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        return std::nullopt;
    const quint32 count = zipRead(bytes, end + 10, 2);
    const qint64 size = zipRead(bytes, end + 12, 4);
    const qint64 offset = zipRead(bytes, end + 16, 4);
    // Refuses an end record on a later disk, the zip64 marker in the count, and a directory that
    // would run into the end record.
    if (zipRead(bytes, end + 4, 2) != 0 || count == 0xFFFF || offset + size > end)
        return std::nullopt;
    QHash<QString, ZipEntry> entries;
    qint64 at = offset;
    for (quint32 i = 0; i < count; ++i) {
        // The fixed part of a directory record is 46 bytes; its presence is checked before its
        // fields are read.
        if (at + 46 > end || zipRead(bytes, at, 4) != 0x02014b50)
            return std::nullopt;
        const quint32 flags = zipRead(bytes, at + 8, 2);
        ZipEntry entry;
        entry.method = zipRead(bytes, at + 10, 2);
        entry.crc = zipRead(bytes, at + 16, 4);
        entry.packed = zipRead(bytes, at + 20, 4);
        entry.size = zipRead(bytes, at + 24, 4);
        const qint64 nameLength = zipRead(bytes, at + 28, 2);
        // Name, extra field and comment follow the fixed part, and the next record starts after
        // all three.
        const qint64 skip = nameLength + zipRead(bytes, at + 30, 2) + zipRead(bytes, at + 32, 2);
        entry.localOffset = zipRead(bytes, at + 42, 4);
        // Bit 0 marks an encrypted entry. The length check keeps the name and the step to the next
        // record inside the directory.
        if ((flags & 1) != 0 || at + 46 + skip > end)
            return std::nullopt;
        // If a name occurs twice, the later record replaces the earlier.
        entries.insert(QString::fromUtf8(bytes.mid(at + 46, nameLength)), entry);
        at += 46 + skip;
        if (entries.size() > kMaxEntries)
            return std::nullopt;
    }
    return entries;
}

// One entry's bytes, inflated and checked against its CRC; none when it cannot be read or is
// larger than the bound (`tooLarge` then set).
std::optional<QByteArray> zipEntryBytes(const QByteArray& bytes, const ZipEntry& entry, bool& tooLarge) {
    // Tested before anything is allocated, since the output buffer is sized from this declared
    // figure.
    if (entry.size > kMaxPartBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    const qint64 local = entry.localOffset;
    if (local + 30 > bytes.size() || zipRead(bytes, local, 4) != 0x04034b50)
        return std::nullopt;
    // Name and extra lengths are taken from the local header, as its extra field may differ in
    // length from the directory's. With a header at 0, the name "xl/workbook.xml" (15 bytes) and
    // no extra field, the data starts at 45.
    const qint64 data = local + 30 + zipRead(bytes, local + 26, 2) + zipRead(bytes, local + 28, 2);
    if (data + entry.packed > bytes.size())
        return std::nullopt;
    QByteArray out;
    if (entry.method == 0) {
        // A stored entry is not compressed, so its two sizes must agree.
        if (entry.packed != entry.size)
            return std::nullopt;
        out = bytes.mid(data, entry.size);
    } else if (entry.method == 8) {
        // The buffer has exactly the declared size. A stream that holds more cannot reach its end
        // and is refused by the status; one that holds less is caught by the count of bytes
        // written.
        out.resize(entry.size);
        z_stream stream{};
        // Negative window bits select raw deflate, because zip entries carry no zlib header or
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        // zlib's input pointer is not const by default, but inflate does not write through it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + data));
        stream.avail_in = uInt(entry.packed);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(entry.size);
        const int status = inflate(&stream, Z_FINISH);
        // Read before inflateEnd, which frees the stream's state whether or not inflating worked.
        const qint64 written = qint64(stream.total_out);
        inflateEnd(&stream);
        if (status != Z_STREAM_END || written != entry.size)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Covers stored and inflated entries alike, so damaged data is refused before any XML is
    // parsed.
    if (crc32(0L, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) != entry.crc)
        return std::nullopt;
    return out;
}

// The path of the workbook's first sheet, from the workbook and its relationships.
QString firstSheetPath(const QByteArray& workbook, const QByteArray& relations) {
    QString id;
    QXmlStreamReader book(workbook);
    while (id.isEmpty() && !book.atEnd()) {
        book.readNext();
        // The relationship id is the attribute "id" that carries a namespace (r:id). Any namespace
        // will do, so the prefix and the exact URI do not matter.
        if (book.isStartElement() && book.name() == u"sheet")
            for (const QXmlStreamAttribute& attribute : book.attributes())
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
    }
    QXmlStreamReader rels(relations);
    while (!id.isEmpty() && !rels.atEnd()) {
        rels.readNext();
        if (!rels.isStartElement() || rels.name() != u"Relationship" ||
            rels.attributes().value(QLatin1String("Id")) != id)
            continue;
        const QString target = rels.attributes().value(QLatin1String("Target")).toString();
        // A target is relative to xl/ unless it starts with a slash: "worksheets/sheet1.xml" and
        // "/xl/worksheets/sheet1.xml" both give "xl/worksheets/sheet1.xml".
        return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    // Without a match the path is empty, and readXlsxFirstSheet falls back to the usual sheet
    // name.
    return {};
}

// The texts of the <t> elements inside the element the reader stands on (phonetic runs aside).
QString elementText(QXmlStreamReader& xml) {
    QString text;
    // Depth 1 is the element the reader already stands on, so the loop stops on that element's own
    // end tag. Rich text is joined: runs "ab" and "cd" give "abcd".
    int depth = 1;
    bool phonetic = false;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"rPh")
                phonetic = true;
            else if (xml.name() == u"t" && !phonetic) {
                // readElementText also consumes the end tag of <t>, so the depth counted for it is
                // taken back here.
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"rPh")
                phonetic = false;
        }
    }
    return text;
}

// A cell refers to a string by its position, so an empty <si> must still add an entry. Broken XML
// gives none rather than a shortened list.
std::optional<QStringList> sharedStrings(const QByteArray& xml) {
    QStringList out;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si")
            out.append(elementText(reader));
    }
    if (reader.hasError())
        return std::nullopt;
    return out;
}

// The column of a cell reference ("C7" is 2), -1 without letters.
int cellColumn(QStringView reference) {
    // Letters are digits from 1 to 26 in base 26: "AB7" gives 1 * 26 + 2 = 28, hence column 27.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        // Stops before a long run of letters can overflow the int; the result is beyond the limit,
        // so sheetRows reports the workbook as too large.
        if (++letters > 3)
            return kMaxColumns + 1;
    }
    return letters == 0 ? -1 : column - 1;
}

// Builds rows by position, with gaps as empty rows and cells. Cells keep the text stored in the
// file, apart from shared strings, which are looked up, and booleans, which become TRUE or FALSE.
std::variant<QList<QStringList>, QString> sheetRows(const QByteArray& xml, const QStringList& strings) {
    QList<QStringList> rows;
    QXmlStreamReader reader(xml);
    // Points at the last row in the list and is set again after rows are appended, because
    // appending may move them.
    QStringList* row = nullptr;
    int nextColumn = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"row") {
            bool ok = false;
            const qsizetype number = reader.attributes().value(QLatin1String("r")).toLongLong(&ok);
            // A row without a usable number comes right after the one before it.
            const qsizetype index = ok && number > 0 ? number - 1 : rows.size();
            if (index >= kMaxRows)
                return kTooLarge;
            // A repeated number lands here as well as a lower one, so each row is filled once.
            if (index < rows.size())
                return kNotAWorkbook; // rows out of order
            // Row 5 after row 2 appends three lists: rows 3 and 4 stay empty, and row 5 takes the
            // cells.
            while (rows.size() <= index)
                rows.append(QStringList());
            row = &rows.last();
            nextColumn = 0;
        } else if (reader.name() == u"c" && row) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const int named = cellColumn(attributes.value(QLatin1String("r")));
            // A cell without a reference goes to the column after the previous cell.
            const int column = named >= 0 ? named : nextColumn;
            if (column >= kMaxColumns)
                return kTooLarge;
            nextColumn = column + 1;
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString value;
            if (type == u"inlineStr") {
                value = elementText(reader);
            } else {
                // The value element, and nothing else of the cell (a formula is skipped).
                while (!reader.atEnd()) {
                    reader.readNext();
                    // An empty cell ends here at once, since the reader reports an end tag for a
                    // self-closed element too.
                    if (reader.isEndElement() && reader.name() == u"c")
                        break;
                    if (reader.isStartElement() && reader.name() == u"v")
                        value = reader.readElementText();
                    else if (reader.isStartElement())
                        reader.skipCurrentElement();
                }
                // The value is an index into the shared strings. An empty or out-of-range one
                // refuses the whole workbook rather than losing a cell's text.
                if (type == u"s") {
                    bool ok = false;
                    const qsizetype at = value.toLongLong(&ok);
                    if (!ok || at < 0 || at >= strings.size())
                        return kNotAWorkbook;
                    value = strings.at(at);
                } else if (type == u"b") {
                    value = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                }
            }
            // Pads up to the column without shrinking the row, so cells may come in any order; a
            // second cell for the same column overwrites the first.
            while (row->size() <= column)
                row->append(QString());
            (*row)[column] = value;
        }
    }
    // The loop also ends on malformed XML, so the rows read until then are thrown away.
    if (reader.hasError())
        return kNotAWorkbook;
    return rows;
}

} // namespace

// Goes through a temporary file because the library is given a path to write to. Every cell is a
// string, numbers included, and a failure gives an empty array.
QByteArray xlsxWorkbookOf(const QList<QStringList>& rows, const QString& sheet) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("workbook.xlsx")));
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook)
        return {};
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.toUtf8().constData());
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < rows[i].size(); ++j)
            worksheet_write_string(worksheet, lxw_row_t(i), lxw_col_t(j), rows[i][j].toUtf8().constData(), nullptr);
    // The file is written, and the workbook freed, by this call, so the bytes can be read just
    // after it; the directory is removed when the function returns.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return {};
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// At most 15 whole digits and 8 decimals, with no leading zeros, so a code such as "007" stays
// text and keeps its zeros.
bool xlsxPlainDecimal(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,8})?$"));
    return plain.match(text).hasMatch();
}

// The plain decimal a cell's text stands for: the text when it is one, else a figure grouped by
// commas, the Indian way or the Western, without them; none for any other text.
std::optional<QString> xlsxNumberText(const QString& text) {
    if (xlsxPlainDecimal(text))
        return text;
    static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{2,3})+(\\.[0-9]{1,8})?$"));
    if (!grouped.match(text).hasMatch())
        return std::nullopt;
    // "1,50,000" becomes "150000". The result is tested again because taking out the commas can
    // leave a leading zero: "0,123" gives "0123", which is refused.
    const QString plain = QString(text).remove(u',');
    return xlsxPlainDecimal(plain) ? std::optional<QString>(plain) : std::nullopt;
}

// The reverse of cellColumn: 27 starts as 28, gives B, goes on with 1, gives A, and ends as "AB".
QString xlsxColumnName(int column) {
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

} // namespace

// With crcFlip and sizeExtra at 0 the headers match the data. Otherwise both headers state a
// changed checksum or a larger size while the data stays as it is; a flipped checksum makes
// zipEntryBytes refuse the entry.
QByteArray storedZipOf(const QList<QPair<QString, QByteArray>>& entries, quint32 crcFlip, quint32 sizeExtra) {
    QByteArray out, directory;
    // Appends the low byte first, the order zipRead expects.
    const auto put = [](QByteArray& to, quint32 value, int width) {
        for (int i = 0; i < width; ++i)
            to.append(char((value >> (8 * i)) & 0xFF));
    };
    for (const auto& [name, data] : entries) {
        const QByteArray file = name.toUtf8();
        const quint32 crc =
            quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))) ^ crcFlip;
        const quint32 size = quint32(data.size()) + sizeExtra;
        // Taken before the local header is appended, as the directory has to point at that
        // header's start.
        const quint32 offset = quint32(out.size());
        // Local and central headers share most fields in the same order, so one pass per header
        // writes both and keeps them in agreement.
        for (QByteArray* header : {&out, &directory}) {
            const bool central = header == &directory;
            put(*header, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                put(*header, 20, 2); // made by
            put(*header, 20, 2);     // needed
            put(*header, 0, 2);      // flags
            put(*header, 0, 2);      // stored
            // A fixed zero time makes equal input give equal bytes.
            put(*header, 0, 4);      // time and date
            put(*header, crc, 4);
            put(*header, size, 4);
            put(*header, size, 4);
            put(*header, quint32(file.size()), 2);
            put(*header, 0, 2); // extra
            if (central) {
                put(*header, 0, 2); // comment
                put(*header, 0, 2); // disk
                put(*header, 0, 2); // internal attributes
                put(*header, 0, 4); // external attributes
                put(*header, offset, 4);
            }
            header->append(file);
        }
        out.append(data);
    }
    // The directory's start, which must be taken before the directory is appended; the end record
    // below refers back to it.
    const quint32 at = quint32(out.size());
    out.append(directory);
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(directory.size()), 4);
    put(out, at, 4);
    put(out, 0, 2);
    return out;
}

QByteArray xlsxBookOf(const QList<QStringList>& rows, int headerRow, const QString& sheet) {
    // The columns of numbers: below the header, every filled cell a decimal, plain or grouped, at
    // least one.
    QHash<int, bool> numeric;
    // One filled cell that is no number turns its whole column to text for good; empty cells
    // decide nothing. "1,200", "" and "35" make a number column, and a further "n/a" undoes it.
    for (int r = headerRow + 1; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                numeric[c] = numeric.value(c, true) && xlsxNumberText(rows[r][c]).has_value();
    QByteArray data = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 0; r < rows.size(); ++r) {
        data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& text = rows[r][c];
            // Empty cells are left out. The references of the others keep their places, and the
            // reader pads the gaps.
            if (text.isEmpty())
                continue;
            const QByteArray ref = (xlsxColumnName(c) + QString::number(r + 1)).toUtf8();
            // A number column has a decimal in each filled cell below the header, so
            // xlsxNumberText has a value to dereference here. Header cells stay text even when
            // they look like numbers.
            if (r > headerRow && numeric.value(c))
                data += "<c r=\"" + ref + "\"><v>" + xlsxNumberText(text)->toUtf8() + "</v></c>";
            else
                data += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                        text.toHtmlEscaped().toUtf8() + "</t></is></c>";
        }
        data += "</row>";
    }
    data += "</sheetData></worksheet>";
    // Cut to Excel's limit of 31 characters before escaping; cutting afterwards could split an
    // entity such as &amp;.
    const QByteArray name = sheet.left(31).toHtmlEscaped().toUtf8();
    // The parts find each other by path and id: the root relationship leads to the workbook, and
    // its r:id "rId1" leads to the sheet. Changing a path or an id means changing it at both ends.
    // Text is held inline, so no shared strings part is needed.
    return storedZipOf(
        {{QStringLiteral("[Content_Types].xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
         {QStringLiteral("_rels/.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>"},
         {QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"" +
              name + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"), data}});
}

std::variant<QList<QStringList>, QString> readXlsxFirstSheet(const QByteArray& bytes) {
    if (bytes.size() > kMaxFileBytes)
        return kTooLarge;
    const std::optional<QHash<QString, ZipEntry>> entries = zipDirectory(bytes);
    if (!entries)
        return kNotAWorkbook;
    // Set by whichever part exceeds the bound, and used further down to choose between the two
    // messages.
    bool tooLarge = false;
    // An absent part and an unreadable one both give none; the caller decides whether that
    // matters.
    const auto part = [&](const QString& name) -> std::optional<QByteArray> {
        const auto it = entries->constFind(name);
        return it == entries->constEnd() ? std::nullopt : zipEntryBytes(bytes, it.value(), tooLarge);
    };
    const std::optional<QByteArray> workbook = part(QStringLiteral("xl/workbook.xml"));
    const std::optional<QByteArray> relations = part(QStringLiteral("xl/_rels/workbook.xml.rels"));
    QString sheetPath = workbook && relations ? firstSheetPath(*workbook, *relations) : QString();
    // An unreadable workbook part or a target missing from the archive is not fatal while a sheet
    // exists under the usual name.
    if (!entries->contains(sheetPath))
        sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    const std::optional<QByteArray> sheet = part(sheetPath);
    QStringList strings;
    // The part is optional, as a workbook with inline text or numbers needs none. If present it
    // must be readable, because cells may point into it.
    if (entries->contains(QStringLiteral("xl/sharedStrings.xml"))) {
        const std::optional<QByteArray> shared = part(QStringLiteral("xl/sharedStrings.xml"));
        const std::optional<QStringList> read = shared ? sharedStrings(*shared) : std::nullopt;
        if (!read)
            return tooLarge ? kTooLarge : kNotAWorkbook;
        strings = *read;
    }
    if (!sheet)
        return tooLarge ? kTooLarge : kNotAWorkbook;
    return sheetRows(*sheet, strings);
}

} // namespace brakenvale::sandbox
