/*
 * Keeps closing prices by exchange, day and symbol in one object attached to the server, and
 * serves the routes that fill and list them. An uploaded file reaches the store through
 * bhavFileRows and a match against the catalogue, while an update copies the live feed's current
 * prices through loadBhavCopyPrices. Both write to the same day maps, so the later write for a
 * symbol replaces the earlier one. bhavCopyPrices and bhavCopyHasPrice read that store for other
 * code in the program.
 */
#include "sandbox/bhav_copy_routes.h"

#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/users_routes.h"
#include "sandbox/xlsx_workbook.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QPointer>

#include <algorithm>
#include <variant>

namespace brakenvale::sandbox {

namespace {

// The desk class carries no Q_OBJECT, so findChild cannot tell it from other QObjects by type.
// This name alone selects it and must stay unique among the server's children.
constexpr char kBhavDeskName[] = "brakenvale_bhav_copy_desk";

// The close stays as text so that a decimal keeps the digits it was loaded with; only the price
// listing turns it into a double.
struct BhavDeskPrice {
    QString symbol;
    QString title;
    QString close;
};

// As a child of the server it is destroyed with it, and the prices go too. The day key is the text
// the request gave, and the symbol key is in upper case.
class BhavCopyDesk : public QObject {
public:
    explicit BhavCopyDesk(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kBhavDeskName)); }
    // Exchange (upper case) → day → symbol → price.
    QHash<QString, QHash<QString, QMap<QString, BhavDeskPrice>>> prices;
};

// Creates the desk on first use, so callers need no set-up of their own. The server owns it, and
// the reference holds for as long as the server lives.
BhavCopyDesk& bhavDesk(SandboxServer& server) {
    if (auto* desk = server.findChild<BhavCopyDesk*>(QLatin1String(kBhavDeskName)))
        return *desk;
    return *new BhavCopyDesk(&server);
}

// Scans the whole catalogue and ignores case in both names; null means no such symbol on that
// exchange. The result points into the catalogue's own list, which must outlive its use.
const CatalogueSymbol* bhavCatalogueSymbol(const QString& exchange, const QString& name) {
    for (const CatalogueSymbol& symbol : catalogueSymbols()) {
        if (symbol.exchange.compare(exchange, Qt::CaseInsensitive) == 0 &&
            symbol.symbol.compare(name, Qt::CaseInsensitive) == 0)
            return &symbol;
    }
    return nullptr;
}

// A symbol's last price on the live feed, on its tick.
QString bhavLastPrice(SandboxServer& server, const CatalogueSymbol& symbol) {
    // Without a live feed the price is 100 put through the feed's tick rounding, so an update
    // still fills in every symbol.
    const MarketStream* market = MarketStream::of(server);
    const double price = market ? market->priceOf(symbol.symbol) : MarketStream::tickPrice(100.0);
    return ledgerAmount(price).toText();
}

// The four counts are all plain ints, so a swapped argument compiles unnoticed: applied comes
// first, not parsed.
QJsonObject bhavCounts(int applied, int mapped, int parsed, int skipped) {
    return QJsonObject{
        {"prices_applied", applied}, {"rows_mapped", mapped}, {"rows_parsed", parsed}, {"skipped_no_price", skipped}};
}

// The lines of an uploaded price file as cells, one list a line: the first sheet of an .xlsx
// workbook (a zip package, or a file named so), else the text's lines split at commas. Either
// way a line is symbol, exchange, close and the rest, and a first cell "symbol" heads the file.
// An .xls workbook, or a file the workbook reader refuses, gives the words to refuse it with.
std::variant<QList<QStringList>, QString> bhavFileRows(const MultipartPart& file) {
    const QString fileName = file.fileName.trimmed().toLower();
    // The leading bytes count as much as the name, so a zip package uploaded as "prices.csv" is
    // still read as a workbook.
    if (file.content.startsWith("PK\x03\x04") || fileName.endsWith(QLatin1String(".xlsx")))
        return readXlsxFirstSheet(file.content);
    if (file.content.startsWith("\xD0\xCF\x11\xE0") || fileName.endsWith(QLatin1String(".xls")))
        return QStringLiteral("Upload the price file as CSV or .xlsx: .xls workbooks are not read.");
    // A spreadsheet program's CSV may open with a byte-order mark and quote its cells.
    QByteArray text = file.content;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QList<QStringList> rows;
    for (const QByteArray& line : text.split('\n')) {
        QStringList cells = QString::fromUtf8(line).split(QLatin1Char(','));
        for (QString& cell : cells) {
            // Trimming also drops the "\r" of a CRLF line end; left on, it would hide the closing
            // quote of the last cell from the test below.
            cell = cell.trimmed();
            // The size test keeps a lone quote mark from counting as both the opening and the
            // closing one. Doubled quotes inside become single: "A ""B""" gives A "B".
            if (cell.size() >= 2 && cell.startsWith(QLatin1Char('"')) && cell.endsWith(QLatin1Char('"')))
                cell = cell.mid(1, cell.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        }
        // A blank line is kept as a list with one empty cell; the import passes over it.
        rows.append(cells);
    }
    return rows;
}

} // namespace

// Both ends of the range are included. If a symbol closed at 100 on the 1st and 105 on the 3rd, a
// range over both days gives 105, while a symbol loaded only on the 1st keeps that day's close.
QHash<QString, QString> bhavCopyPrices(SandboxServer& server, const QString& exchange, QDate from, QDate to) {
    QHash<QString, QString> out;
    // The store's days sit in an unordered hash, so they are sorted by date here first. The
    // pointers avoid copying each day's map and hold only while the store is unchanged.
    QMap<QDate, const QMap<QString, BhavDeskPrice>*> byDay;
    const auto& days = bhavDesk(server).prices[exchange.toUpper()];
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        // Days are stored as free text; one that is not an ISO date cannot be placed in the range
        // and is left out.
        const QDate day = QDate::fromString(it.key(), Qt::ISODate);
        if (day.isValid() && day >= from && day <= to)
            byDay.insert(day, &it.value());
    }
    // Days run from oldest to newest, and insert overwrites, which is what leaves each symbol with
    // its latest close.
    for (auto day = byDay.cbegin(); day != byDay.cend(); ++day)
        for (auto it = day.value()->cbegin(); it != day.value()->cend(); ++it)
            out.insert(it.key(), it.value().close);
    return out;
}

// The day is only the label the prices are stored under: the values are the feed's prices at the
// moment of the call. Binary exchanges are passed over, and an unknown exchange gives 0.
int loadBhavCopyPrices(SandboxServer& server, const QString& exchange, const QString& day) {
    int applied = 0;
    for (const CatalogueExchange& listed : catalogueListedExchanges(server)) {
        if (listed.binary || listed.name.compare(exchange, Qt::CaseInsensitive) != 0)
            continue;
        QMap<QString, BhavDeskPrice>& held = bhavDesk(server).prices[listed.name.toUpper()][day];
        for (const CatalogueSymbol& symbol : catalogueSymbols()) {
            if (symbol.exchangeId != listed.id)
                continue;
            held.insert(symbol.symbol.toUpper(), {symbol.symbol, symbol.title, bhavLastPrice(server, symbol)});
            ++applied;
        }
    }
    return applied;
}

// Looks through every stored day without parsing its text, and uses value() so that asking about
// an unknown exchange adds no entry.
bool bhavCopyHasPrice(SandboxServer& server, const QString& exchange, const QString& symbol) {
    const auto days = bhavDesk(server).prices.value(exchange.toUpper());
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        if (it.value().contains(symbol.toUpper()))
            return true;
    }
    return false;
}

void registerBhavCopyRoutes(SandboxServer& server) {
    bhavDesk(server);
    QPointer<SandboxServer> owner(&server);
    const QString root = QStringLiteral("/api/v1/admin/bhavcopy");
    server.addRoute("POST", root + "/import", [owner](const SandboxRequest& request) {
        const MultipartForm parts = multipartParts(request);
        const QString exchange = QString::fromUtf8(parts.value(QStringLiteral("exchange")).content).trimmed().toUpper();
        const QString day = QString::fromUtf8(parts.value(QStringLiteral("trade_date")).content).trimmed();
        if (exchange.isEmpty() || day.isEmpty() || !parts.contains(QStringLiteral("file")))
            return SandboxReply::error(422, QStringLiteral("exchange, trade_date and file are required."));
        const std::variant<QList<QStringList>, QString> read = bhavFileRows(parts[QStringLiteral("file")]);
        // A refused file returns before the day's map is touched, so prices loaded earlier stay as
        // they were.
        if (const QString* refusal = std::get_if<QString>(&read))
            return SandboxReply::error(422, *refusal);
        QMap<QString, BhavDeskPrice>& held = bhavDesk(*owner).prices[exchange][day];
        // Each parsed row is either unmatched or mapped, and each mapped row either skipped or
        // applied. Five rows with one unknown name and one close of "nan" give parsed 5, mapped 4,
        // skipped 1, applied 3.
        int parsed = 0, mapped = 0, applied = 0, skipped = 0;
        QJsonArray unmatched;
        for (const QStringList& cells : std::get<QList<QStringList>>(read)) {
            if (std::all_of(cells.cbegin(), cells.cend(), [](const QString& cell) { return cell.trimmed().isEmpty(); }))
                continue;
            // value() gives an empty string where a row is too short, so a ragged line cannot
            // index past its end.
            const QString name = cells.value(0).trimmed();
            if (name.compare(QLatin1String("symbol"), Qt::CaseInsensitive) == 0)
                continue;
            ++parsed;
            const CatalogueSymbol* symbol = bhavCatalogueSymbol(exchange, name);
            if (!symbol) {
                unmatched.append(name);
                continue;
            }
            ++mapped;
            const QString close = cells.value(2).trimmed();
            // A close is a decimal as written ("inf", "nan" or "1e3" is no price).
            if (!DecimalAmount::fromText(close)) {
                ++skipped;
                continue;
            }
            // A symbol listed twice keeps its last close, though both rows count as applied.
            // Symbols absent from the file keep what the day already held.
            held.insert(symbol->symbol.toUpper(), {symbol->symbol, symbol->title, close});
            ++applied;
        }
        QJsonObject data = bhavCounts(applied, mapped, parsed, skipped);
        data.insert("unmatched", unmatched);
        return SandboxReply::ok(data, QStringLiteral("Bhavcopy imported: %1 prices updated.").arg(applied));
    });
    server.addRoute("POST", root + "/update", [owner](const SandboxRequest& request) {
        const QJsonObject body = request.json();
        const QString exchange = body.value("exchange").toString().trimmed().toUpper();
        const QString day = body.value("trade_date").toString().trimmed();
        if (exchange.isEmpty() || day.isEmpty())
            return SandboxReply::error(422, QStringLiteral("exchange and trade_date are required."));
        QJsonArray results;
        int total = 0;
        for (const CatalogueExchange& listed : catalogueListedExchanges(*owner)) {
            if (listed.binary || (exchange != QLatin1String("ALL") && listed.name.toUpper() != exchange))
                continue;
            const int applied = loadBhavCopyPrices(*owner, listed.name, day);
            total += applied;
            // Every catalogue symbol gets a price from the feed, so rows parsed, mapped and
            // applied are one number and none is skipped.
            QJsonObject segment = bhavCounts(applied, applied, applied, 0);
            segment.insert("exchange", listed.name);
            segment.insert("ok", true);
            segment.insert("trade_date", day);
            results.append(segment);
        }
        // Reached only when no exchange matched; a matching exchange without symbols still answers
        // with a segment of 0.
        if (results.isEmpty())
            return SandboxReply::error(404, QStringLiteral("Unknown exchange %1.").arg(exchange));
        return SandboxReply::ok(QJsonObject{{"trade_date", day}, {"results", results}},
                                QStringLiteral("Bhavcopy update finished: %1 prices applied.").arg(total));
    });
    server.addRoute("GET", root + "/prices", [owner](const SandboxRequest& request) {
        const QString exchange = request.query.queryItemValue("exchange").trimmed().toUpper();
        const QString day = request.query.queryItemValue("date").trimmed();
        // Missing or non-numeric text converts to 0, so it falls back to page 1, and the size
        // below to 20.
        const int page = std::max(1, request.query.queryItemValue("page").toInt());
        const int asked = request.query.queryItemValue("size").toInt();
        const int size = asked > 0 ? std::min(asked, 500) : 20;
        const QMap<QString, BhavDeskPrice> held = bhavDesk(*owner).prices.value(exchange).value(day);
        const QList<BhavDeskPrice> all = held.values();
        QJsonArray records;
        // Page 3 of size 20 starts at index 40, and a page past the end gives no records. Widening
        // before the multiplication keeps a huge page number from overflowing int.
        for (qsizetype i = qsizetype(page - 1) * size; i < all.size() && records.size() < size; ++i) {
            const BhavDeskPrice& p = all.at(i);
            records.append(QJsonObject{{"symbolName", p.symbol},
                                       {"symbolTitle", p.title},
                                       {"exchange", exchange},
                                       {"date", day},
                                       {"ltp", p.close.toDouble()},
                                       {"bid", p.close.toDouble()},
                                       {"ask", p.close.toDouble()}});
        }
        return SandboxReply::ok(QJsonObject{{"records", records},
                                            {"totalRecordCount", all.size()},
                                            {"pageNumber", page},
                                            {"pageSize", size},
                                            {"hasNextPage", sandboxHasNextPage(all.size(), page, size)}});
    });
    server.addRoute("GET", root + "/sample.csv", [](const SandboxRequest&) {
        SandboxReply reply;
        reply.contentType = "text/csv";
        // Columns stand in the order the import reads them: the symbol first and the close third.
        reply.body = "symbol,exchange,close,open,high,low,volume\r\n"
                     "NIFTY,NSE,22000.50,21950,22100,21900,120000\r\n"
                     "GOLD,MCX,62000,61800,62250,61700,5400\r\n";
        return reply;
    });
}

} // namespace brakenvale::sandbox
