/*
 * Tests the request side of bhavcopy: building the upload form, judging the server's replies and
 * writing the sample CSV. bhavReply makes a response from a status and a body text, and
 * bhavOutcome reduces a result to "ok" or its failure message, so whole tables of cases can be
 * compared as strings. The upload tests use real files in a temporary folder, because the form
 * checks the file's presence and size and reads its bytes.
 */
#include "features/settlement/data/bhav_copy_replies.h"
#include "features/settlement/data/bhav_copy_repository_impl.h"
#include "features/settlement/data/bhav_copy_requests.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The body is stored as the type it parses to: an object, an array, or plain text when it is not
// JSON, as with CSV. An empty body leaves data unset, whereas one of spaces is still stored as
// text.
ApiResponse bhavReply(int status, const char* body) {
    ApiResponse reply;
    reply.statusCode = status;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(body));
    if (doc.isObject())
        reply.data = doc.object();
    else if (doc.isArray())
        reply.data = doc.array();
    else if (*body)
        reply.data = QString::fromUtf8(body);
    return reply;
}

// Putting the message into the string makes a failed comparison print the reason and not just that
// the outcome differed.
template <class T>
std::string bhavOutcome(const Result<T>& r) {
    return r.isOk() ? std::string("ok") : "failure:" + r.failure().message().toStdString();
}

TEST(BhavCopyUploadForm, ChecksComeBeforeAnyRead) {
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("nse.csv"));
    {
        // The inner scope closes the file, which flushes the written line to disk before the form
        // reads it.
        QFile f(small);
        f.open(QIODevice::WriteOnly);
        f.write("GOLD,MCX,1,2,3,4,5\n");
    }
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    {
        QFile f(big);
        f.open(QIODevice::WriteOnly);
        // One byte over the cap is the smallest size that must be refused, and resize reaches it
        // without writing 25 MB of content.
        f.resize(kBhavCopyUploadCapBytes + 1);
    }
    struct Case {
        ImportBhavCopyParams params;
        std::string outcome;
    };
    const QString missing = dir.filePath(QStringLiteral("gone.csv"));
    // The order of the checks is part of the contract: with both exchange and date blank, the
    // exchange is reported. An exchange made only of quotes counts as blank. Empty bytes are
    // refused when the path is empty too, but with a usable path the file is read instead, as the
    // last case shows.
    for (const Case& c : {
             Case{{" ", " ", "a.csv", std::nullopt, QByteArray("x")}, "failure:Please select an exchange."},
             Case{{"'\"'", "2025-01-10", "a.csv", std::nullopt, QByteArray("x")}, "failure:Please select an exchange."},
             Case{{"NSE", " ", "a.csv", std::nullopt, QByteArray("x")}, "failure:Please select a trade date."},
             Case{{"NSE", "2025-01-10", "a.csv", QString(), QByteArray()}, "failure:No file data to upload."},
             Case{{"NSE", "2025-01-10", "a.csv", big, std::nullopt}, "failure:The price file is larger than 25 MB."},
             Case{{"NSE", "2025-01-10", "a.csv", missing, std::nullopt},
                  "failure:The price file gone.csv could not be found."},
             Case{{"NSE", "2025-01-10", "a.csv", small, QByteArray()}, "ok"},
         })
        EXPECT_EQ(bhavOutcome(bhavCopyUploadForm(c.params)), c.outcome) << c.outcome;

    const auto streamed = bhavCopyUploadForm({" 'NSE' ", " 2025-01-10 ", "chosen.xls", small, QByteArray()});
    ASSERT_TRUE(streamed.isOk());
    EXPECT_EQ(streamed.value().fields,
              (QList<QPair<QString, QString>>{{"exchange", "NSE"}, {"trade_date", "2025-01-10"}}));
    // When the content comes from the path, the upload takes the name from the path as well, so
    // "chosen.xls" is not sent.
    EXPECT_EQ(streamed.value().files.first().fileName, QStringLiteral("nse.csv"));
    EXPECT_EQ(streamed.value().files.first().contentType, QStringLiteral("text/csv"));
    EXPECT_EQ(streamed.value().files.first().bytes, QByteArray("GOLD,MCX,1,2,3,4,5\n"));

    // Bytes that are not empty win over the path, and then the given file name is kept, including
    // its case.
    const auto given = bhavCopyUploadForm({"NSE", "2025-01-10", "Prices.XLS", small, QByteArray("bytes")});
    ASSERT_TRUE(given.isOk());
    EXPECT_EQ(given.value().files.first().fileName, QStringLiteral("Prices.XLS"));
    EXPECT_EQ(given.value().files.first().bytes, QByteArray("bytes"));
}

TEST(BhavCopyReplies, JudgingPerOperation) {
    // An empty body with status 200 is a success with a default result, so an import reply does
    // not need a body.
    EXPECT_EQ(bhavOutcome(readBhavCopyImportReply(bhavReply(200, ""))), "ok");
    EXPECT_EQ(readBhavCopyImportReply(bhavReply(200, "")).value(), BhavCopyImportResult{});
    EXPECT_EQ(bhavOutcome(readBhavCopyImportReply(bhavReply(200, R"({"success": false})"))),
              "failure:Bhavcopy import failed.");
    // The status appears in the fallback sentence only when the status itself is the refusal; a
    // 200 with success false has the sentence without a number.
    EXPECT_EQ(bhavOutcome(readBhavCopyImportReply(bhavReply(413, ""))), "failure:Bhavcopy import failed (413).");
    EXPECT_EQ(bhavOutcome(readBhavCopyImportReply(
                  bhavReply(200, R"({"message": "Imported", "data": {"prices_applied": "9"}})"))),
              "failure:Imported");
    EXPECT_EQ(bhavOutcome(readBhavCopyUpdateReply(bhavReply(0, R"({"error": "Request timed out."})"))),
              "failure:Request timed out.");
    // Blank words are no words: the refusal is told in the fallback's.
    EXPECT_EQ(bhavOutcome(readBhavCopyImportReply(bhavReply(422, R"({"message": "  "})"))),
              "failure:Bhavcopy import failed (422).");
    EXPECT_EQ(bhavOutcome(readBhavCopyUpdateReply(bhavReply(200, R"({"success": false, "message": " "})"))),
              "failure:Bhavcopy update failed.");
    // The price list is stricter than the import: it needs a JSON object, and the message names
    // the type received, with an empty body called null.
    EXPECT_EQ(bhavOutcome(readBhavCopyPricesReply(bhavReply(200, R"(["x"])"))),
              "failure:API must return a JSON object (got array).");
    EXPECT_EQ(bhavOutcome(readBhavCopyPricesReply(bhavReply(200, ""))),
              "failure:API must return a JSON object (got null).");
    const auto empty = readBhavCopyPricesReply(bhavReply(200, R"({"success": true, "data": []})"));
    ASSERT_TRUE(empty.isOk());
    // An empty array as data is accepted as an empty page, with a page size of 20.
    EXPECT_EQ(empty.value().pageSize, 20);
    const auto imported =
        readBhavCopyImportReply(bhavReply(200, R"({"message": " Done ", "data": {"prices_applied": 3}})"));
    ASSERT_TRUE(imported.isOk());
    // The message stands beside data and not inside it, yet it reaches the result, trimmed.
    EXPECT_EQ(imported.value().displayMessage(), QStringLiteral("Done"));
}

TEST(BhavCopyReplies, SampleReplyTable) {
    // The rows field is compared only when the outcome is ok; for failures it is a filler.
    struct Case {
        int status;
        const char* body;
        const char* outcome;
        int rows;
    };
    // The sample may come as plain CSV or inside a JSON message. A message that is a CSV header is
    // read as a sample and found to have no rows, while any other message becomes the failure
    // text. Status 0 carries a failure that has no HTTP status, such as a timeout.
    const Case cases[] = {
        {200, "symbol,exchange,close,open,high,low,volume\r\nA,NSE,1,2,3,4,5\r\n\r\nB,NSE,1,2,3,4,5", "ok", 2},
        {200, R"({"message": "symbol,exchange,close,open,high,low,volume"})", "failure:No sample rows found.", 0},
        {200, R"({"message": "Not here"})", "failure:Not here", 0},
        {200, "{}", "failure:Unexpected sample response.", 0},
        {200, "   ", "failure:Sample file is empty.", 0},
        {404, "", "failure:Failed to download sample (404).", 0},
        {500, R"({"error": "Disk full"})", "failure:Disk full", 0},
        {0, R"({"error": "Request timed out."})", "failure:Request timed out.", 0},
    };
    for (const Case& c : cases) {
        const Result<QList<BhavCopySampleRow>> read = readBhavCopySampleReply(bhavReply(c.status, c.body));
        EXPECT_EQ(bhavOutcome(read), c.outcome) << c.body;
        if (read.isOk()) {
            EXPECT_EQ(read.value().size(), c.rows) << c.body;
        }
    }
}

// The saved sample is CSV: the header line, then a line per row, a cell with a comma, a quote or
// a line break quoted with its quotes doubled.
TEST(BhavCopySampleCsv, HeaderThenRowsWithQuotedCells) {
    // The second row holds both cells that need quoting: the comma in GOLD, MINI only adds outer
    // quotes, while 5"4 also has its inner quote doubled and becomes "5""4".
    const QList<BhavCopySampleRow> rows{{"NIFTY", "NSE", "22000.50", "21950", "22100", "21900", "120000"},
                                        {"GOLD, MINI", "MCX", "62000", "61800", "62250", "61700", "5\"4"}};
    EXPECT_EQ(bhavCopySampleCsv(rows), QByteArray("symbol,exchange,close,open,high,low,volume\n"
                                                  "NIFTY,NSE,22000.50,21950,22100,21900,120000\n"
                                                  "\"GOLD, MINI\",MCX,62000,61800,62250,61700,\"5\"\"4\"\n"));
    // An empty list still gives the header line with its line break, so the saved file is never
    // blank.
    EXPECT_EQ(bhavCopySampleCsv({}), QByteArray("symbol,exchange,close,open,high,low,volume\n"));
}

} // namespace
} // namespace brakenvale
