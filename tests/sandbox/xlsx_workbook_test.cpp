// Uploaded workbooks read back: the spreadsheet library's own files and hand-made ones (inline
// strings, numbers, booleans, skipped rows and cells), bad and oversized files refused in words,
// and the symbol master import applying a workbook's rows to an exchange.
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/xlsx_workbook.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"
#include "tests/support/saved_export_reader.h"
#include "tests/support/stored_zip.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// A refusal is recorded as a failure that does not stop the test, with the reader's own words in
// the log. The caller then gets an empty list, so its comparison with the expected rows fails as
// well.
QList<QStringList> rowsOf(const QByteArray& bytes) {
    const auto read = sandbox::readXlsxFirstSheet(bytes);
    if (const QString* refusal = std::get_if<QString>(&read)) {
        ADD_FAILURE() << refusal->toStdString();
        return {};
    }
    return std::get<QList<QStringList>>(read);
}

// The "(read)" that stands for a file read without complaint matches none of the refusals expected
// below, so a bad file that is accepted fails its case instead of passing unseen.
QString refusalOf(const QByteArray& bytes) {
    const auto read = sandbox::readXlsxFirstSheet(bytes);
    const QString* refusal = std::get_if<QString>(&read);
    return refusal ? *refusal : QStringLiteral("(read)");
}

TEST(XlsxWorkbook, TheSpreadsheetLibrarysWorkbookReadsBackAsWritten) {
    // The third row holds the harder cells: text outside Latin script, and an empty cell between
    // two filled ones. The gap has to come back as an empty string in its place; were it dropped,
    // "third" would move from column C to column B.
    const QList<QStringList> rows{{QStringLiteral("SYMBOL"), QStringLiteral("LOT SIZE")},
                                  {QStringLiteral("GOLD"), QStringLiteral("10")},
                                  {QStringLiteral("ढांचा ₹"), QString(), QStringLiteral("third")}};
    const QByteArray workbook = sandbox::xlsxWorkbookOf(rows);
    ASSERT_FALSE(workbook.isEmpty());
    EXPECT_EQ(rowsOf(workbook), rows);
}

// A book's workbook: below its header, a column of decimals is written as number cells of
// exactly their figure (82415.04, never its binary expansion; a grouped 1,00,000.50 as 100000.50),
// every other cell as text, and the file reads back in the spreadsheet reader and the tests' own
// alike.
TEST(XlsxWorkbook, ABooksAmountsAreNumberCellsOfTheirExactText) {
    const QList<QStringList> rows{
        {QStringLiteral("Trades")},
        {QStringLiteral("USER"), QStringLiteral("P&L"), QStringLiteral("CODE"), QStringLiteral("MARGIN")},
        {QStringLiteral("100001"), QStringLiteral("82415.04"), QStringLiteral("007"), QStringLiteral("1,00,000.50")},
        {QStringLiteral("a <b> & c"), QStringLiteral("-0.10"), QStringLiteral("12"), QStringLiteral("-88,486.38")},
        {QStringLiteral("d"), QString(), QStringLiteral("3"), QStringLiteral("7")}};
    // The 1 matches the index of the USER row, so the title and the header stay text and the first
    // cells that may become numbers are in the sheet's row 3.
    const QByteArray book = sandbox::xlsxBookOf(rows, 1, QStringLiteral("Export"));
    // What the reader should give back differs from the input only where digits were grouped: the
    // commas go, while the sign and the trailing zero of 100000.50 stay.
    QList<QStringList> plain = rows;
    plain[2][3] = QStringLiteral("100000.50");
    plain[3][3] = QStringLiteral("-88486.38");
    EXPECT_EQ(rowsOf(book), plain);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("book.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(book);
    file.close();
    // The file is closed first, so its bytes are on disk before the second reader opens it by
    // name.
    const SavedSheet sheet = readSavedSheet(file.fileName());
    EXPECT_EQ(sheet.rows.value(2).value(1), QStringLiteral("82415.04"));
    EXPECT_EQ(sheet.rows.value(2).value(3), QStringLiteral("100000.50"));
    // Column B gives B3 and B4, its empty B5 being no number cell. D5 counts although 7 has no
    // decimal point, since the cells above it make D a column of decimals. Column C holds only
    // 007, 12 and 3, and column A mixes 100001 with names, so neither appears.
    EXPECT_EQ(sheet.numericCells, (QStringList{"B3", "D3", "B4", "D4", "D5"}))
        << "the amounts; a name that reads as a number and a code with a leading zero stay text";
}

// Another program's workbook: the second sheet in the workbook's list is its first, strings
// inline and shared (a rich run and a phonetic one), numbers, booleans and a formula's value, a
// skipped row and a skipped cell.
TEST(XlsxWorkbook, AnotherProgramsWorkbookIsReadByItsRelationships) {
    // The first sheet listed points to rId7, although rId1 is the lower number and belongs to
    // sheet1.xml. The reader has to go from the list through the relationship to the part, in both
    // forms of target: from the package root with a leading slash, or relative to the xl folder.
    const QByteArray workbook = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
        xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
        <sheets><sheet name="Symbols" sheetId="1" r:id="rId7"/><sheet name="Other" sheetId="2" r:id="rId1"/></sheets></workbook>)";
    const QByteArray relations = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
        <Relationship Id="rId1" Target="worksheets/sheet1.xml"/>
        <Relationship Id="rId7" Target="/xl/worksheets/symbols.xml"/></Relationships>)";
    // Shared strings are found by their position from 0. Entry 1 joins its two runs into SILVER,
    // and the phonetic text must stay out, or the cell would read SILVERx.
    const QByteArray shared =
        R"(<sst><si><t>GOLD</t></si><si><r><t>SIL</t></r><r><t>VER</t></r><rPh><t>x</t></rPh></si></sst>)";
    // Row 1 has no B1 and the sheet has no row 2, so both gaps must be filled from the cell and
    // row references. The cells of row 4 carry no reference and take their places in order, A then
    // B. Its second cell holds a formula and a value, and the value GOLD is what counts, not the
    // formula's text A4.
    const QByteArray sheet = R"(<worksheet><sheetData>
        <row r="1"><c r="A1" t="inlineStr"><is><t>SYMBOL</t></is></c><c r="C1" t="inlineStr"><is><t>IN WATCHLIST</t></is></c></row>
        <row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3"><v>12.5</v></c><c r="C3" t="b"><v>1</v></c></row>
        <row r="4"><c t="s"><v>0</v></c><c t="str"><f>A4</f><v>GOLD</v></c></row>
        </sheetData></worksheet>)";
    // This sheet sits at the usual first path, so a reader that goes by file name instead of by
    // relationship returns "wrong".
    const QByteArray other =
        R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>wrong</t></is></c></row></sheetData></worksheet>)";
    const QByteArray file = storedZip({{QStringLiteral("xl/workbook.xml"), workbook},
                                       {QStringLiteral("xl/_rels/workbook.xml.rels"), relations},
                                       {QStringLiteral("xl/sharedStrings.xml"), shared},
                                       {QStringLiteral("xl/worksheets/sheet1.xml"), other},
                                       {QStringLiteral("xl/worksheets/symbols.xml"), sheet}});
    // The missing row 2 stays as an empty list, which keeps a row's index one below its number in
    // the sheet.
    const QList<QStringList> expected{{QStringLiteral("SYMBOL"), QString(), QStringLiteral("IN WATCHLIST")},
                                      {},
                                      {QStringLiteral("SILVER"), QStringLiteral("12.5"), QStringLiteral("TRUE")},
                                      {QStringLiteral("GOLD"), QStringLiteral("GOLD")}};
    EXPECT_EQ(rowsOf(file), expected);
}

TEST(XlsxWorkbook, WhatIsNoWorkbookOrTooLargeIsRefusedInWords) {
    const QString notAWorkbook = QStringLiteral("The file is not an .xlsx workbook.");
    const QString tooLarge = QStringLiteral("The workbook is too large to read.");
    const QByteArray good = sandbox::xlsxWorkbookOf({{QStringLiteral("SYMBOL")}, {QStringLiteral("GOLD")}});
    const QByteArray sheet = R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)";
    // A byte of the sheet changed after its check was written.
    QByteArray damaged = storedZip({{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    // The sheet's bytes begin after the entry's 30-byte fixed header and its 24-character name,
    // and are stored uncompressed. Offset 5 in them is the "s" of "worksheet". A changed length of
    // the entry's name needs the 24 changed with it.
    damaged[30 + 24 + 5] = 'W';
    struct Case {
        const char* name;
        QByteArray bytes;
        QString refusal;
    };
    // The size cases sit just past their limits. The oversized file is one byte over 16 MiB and is
    // no zip either, so the answer "too large" shows that the size is judged before the content.
    // Row 100001 is the only row in its sheet, so the limit is on the row's number, not on how
    // many rows are stored. Column IW is 9 * 26 + 23 = 257, the first past 256. The shared string
    // case asks for entry 3 of a table the file does not have.
    const Case cases[] = {
        {"a text file", QByteArray("SYMBOL,LOT SIZE\nGOLD,10\n"), notAWorkbook},
        {"a zip's first bytes only", good.left(200), notAWorkbook},
        {"a damaged entry", damaged, notAWorkbook},
        {"a zip without a sheet", storedZip({{QStringLiteral("readme.txt"), QByteArray("hello")}}), notAWorkbook},
        {"a shared string that is not there",
         storedZip(
             {{QStringLiteral("xl/worksheets/sheet1.xml"),
               R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>3</v></c></row></sheetData></worksheet>)"}}),
         notAWorkbook},
        {"malformed sheet XML",
         storedZip({{QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray("<worksheet><row")}}), notAWorkbook},
        {"a file past 16 MiB", QByteArray(16 * 1024 * 1024 + 1, 'x'), tooLarge},
        {"a row past 100,000",
         storedZip(
             {{QStringLiteral("xl/worksheets/sheet1.xml"),
               R"(<worksheet><sheetData><row r="100001"><c r="A100001"><v>1</v></c></row></sheetData></worksheet>)"}}),
         tooLarge},
        {"a column past 256",
         storedZip({{QStringLiteral("xl/worksheets/sheet1.xml"),
                     R"(<worksheet><sheetData><row r="1"><c r="IW1"><v>1</v></c></row></sheetData></worksheet>)"}}),
         tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.bytes), c.refusal);
    }
    // The same sheet, undamaged, is read from a zip with no other part. This ties the refusal of
    // the damaged entry above to its changed byte, not to the absent workbook part.
    EXPECT_EQ(rowsOf(storedZip({{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}})),
              QList<QStringList>{{QStringLiteral("1")}})
        << "a sheet found where workbooks keep it, without a workbook part";
}

// The symbol master import through the route, as the administrator uploads it for MCX.
class SymbolImportRouteTest : public SandboxFixture {
protected:
    // A status of 0 means that no HTTP answer came, and a body that is not a JSON object leaves
    // `body` empty.
    struct Answer {
        int status = 0;
        QJsonObject body;
    };
    Answer upload(const QString& exchange, const QByteArray& bytes, const QString& fileName = "symbols.xlsx") {
        // Posting does not take ownership of the form, so it has to live until the reply has
        // finished. The wait below ensures that, and the reply, declared later, is destroyed
        // first.
        QHttpMultiPart form(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
        part.setBody(bytes);
        form.append(part);
        QNetworkRequest request(
            QUrl(baseUrl().toString() + QStringLiteral("/api/v1/admin/symbol/import-excel?exchange=") + exchange));
        const auto admin = sandbox::SandboxAccounts::byUserName(QStringLiteral("superadmin"));
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*admin).toUtf8());
        std::unique_ptr<QNetworkReply> reply(nam.post(request, &form));
        // The reply is passed as a parameter because a coroutine keeps its parameters in its own
        // frame. A captured pointer would live in the lambda object and be lost with it.
        EXPECT_TRUE(runTask([](QNetworkReply* r) -> QCoro::Task<bool> {
            co_await r;
            co_return true;
        }(reply.get())));
        return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      QJsonDocument::fromJson(reply->readAll()).object()};
    }
    QNetworkAccessManager nam;
};

TEST_F(SymbolImportRouteTest, AWorkbooksRowsSetTheSymbolsTheyNameAndRefuseWhatCannotBeRead) {
    // Headers are matched across case, line breaks and underscores, and an unknown one such as
    // Remarks is passed over. Counting the header as row 1, gold is row 2, SILVER row 3 and
    // NEWMETAL row 4. The blank row 5 is neither applied nor refused, yet it still counts, so the
    // row without a symbol is reported as row 6.
    const QList<QStringList> rows{
        {QStringLiteral("SYMBOL"), QStringLiteral("LOT SIZE"), QStringLiteral("IN\nWATCHLIST"),
         QStringLiteral("expiry_date"), QStringLiteral("Remarks")},
        {QStringLiteral("gold"), QStringLiteral("10"), QStringLiteral("TRUE"), QStringLiteral("29/01/2027"),
         QStringLiteral("ignored")},
        {QStringLiteral("SILVER"), QStringLiteral("2.5")},
        {QStringLiteral("NEWMETAL"), QStringLiteral("3"), QString(), QStringLiteral("46100")},
        {},
        {QString(), QStringLiteral("4")},
    };
    const Answer answer = upload(QStringLiteral("MCX"), sandbox::xlsxWorkbookOf(rows));
    ASSERT_EQ(answer.status, 200) << QJsonDocument(answer.body).toJson().toStdString();
    const QJsonObject data = answer.body.value("data").toObject();
    // NEWMETAL is the one created and GOLD the one updated, found from "gold" in lower case.
    // Refused rows do not stop the others: the answer is still 200 and names them in its message.
    EXPECT_EQ(data.value("created_count").toInt(), 1);
    EXPECT_EQ(data.value("updated_count").toInt(), 1);
    EXPECT_EQ(answer.body.value("message").toString(),
              QStringLiteral("Symbols imported; 2 rows refused: row 3 (LOT SIZE is not a whole number above 0), "
                             "row 6 (no symbol)."));

    // GOLD's record and the engine's lot size follow the sheet; SILVER is as it was.
    sandbox::SymbolSettingsDesk* desk = sandbox::symbolSettingsDesk(server());
    const sandbox::CatalogueSymbol* gold = sandbox::catalogueSymbolByName(QStringLiteral("GOLD"));
    const sandbox::CatalogueSymbol* silver = sandbox::catalogueSymbolByName(QStringLiteral("SILVER"));
    ASSERT_TRUE(gold && silver);
    EXPECT_EQ(desk->record(gold->id).value("lot_size").toInt(), 10);
    EXPECT_TRUE(desk->record(gold->id).value("show_in_watchlist").toBool());
    // The sheet's 29/01/2027 is read day first and kept in ISO form.
    EXPECT_EQ(desk->record(gold->id).value("expiry_date").toString(), QStringLiteral("2027-01-29"));
    EXPECT_EQ(sandbox::TradingEngine::of(server())->lotSizeOf(gold->id), 10);
    // A refused row leaves no edit at all, not even a partial one.
    EXPECT_FALSE(desk->edits.contains(silver->id));
    // The size is asserted because `first()` below needs a list that is not empty.
    ASSERT_EQ(desk->createdSymbols.size(), 1);
    EXPECT_EQ(desk->createdSymbols.first().value("symbol").toString(), QStringLiteral("NEWMETAL"));
    EXPECT_EQ(desk->createdSymbols.first().value("lot_size").toInt(), 3);
    // Day numbers count from 30 December 1899: 46023 is 1 January 2026, and 77 days later is 19
    // March.
    EXPECT_EQ(desk->createdSymbols.first().value("expiry_date").toString(), QStringLiteral("2026-03-19"))
        << "the sheet's day number 46100";

    struct Refusal {
        const char* name;
        QString exchange;
        QByteArray bytes;
        QString fileName;
        int status;
        QString message;
    };
    // Each upload fails for one reason. The second starts with a zip's marker and has no archive
    // behind it, so the marker alone is not enough. The last sends the rows that were imported
    // above, so only the exchange can be the cause.
    const Refusal refusals[] = {
        {"an .xls workbook", QStringLiteral("MCX"), QByteArray("\xD0\xCF\x11\xE0"), QStringLiteral("old.xls"), 422,
         QStringLiteral("Save the symbol master as .xlsx: .xls workbooks are not read.")},
        {"bytes that are no workbook", QStringLiteral("MCX"), QByteArray("PK\x03\x04 a workbook"),
         QStringLiteral("symbols.xlsx"), 422, QStringLiteral("The file is not an .xlsx workbook.")},
        {"no SYMBOL column", QStringLiteral("MCX"), sandbox::xlsxWorkbookOf({{QStringLiteral("LOT SIZE")}}),
         QStringLiteral("symbols.xlsx"), 422, QStringLiteral("The workbook has no SYMBOL column.")},
        {"an exchange that is not listed", QStringLiteral("NOPE"), sandbox::xlsxWorkbookOf(rows),
         QStringLiteral("symbols.xlsx"), 422, QStringLiteral("Unknown exchange.")},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const Answer refused = upload(r.exchange, r.bytes, r.fileName);
        EXPECT_EQ(refused.status, r.status);
        EXPECT_EQ(refused.body.value("message").toString(), r.message);
    }
    // The count is still that of the first import, as the refusals run against the same server.
    EXPECT_EQ(desk->createdSymbols.size(), 1) << "a refused file changes nothing";
}

} // namespace
} // namespace brakenvale::test
