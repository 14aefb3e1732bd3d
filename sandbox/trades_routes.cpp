/*
 * Answers the administrator's actions on executed trades: taking one back as rejected or deleted,
 * booking a manual trade, and importing a CSV of market orders. Each handler first needs the
 * trading engine (503 without one), then an administrator (403), then checks what it was given
 * before it changes anything. Imported rows go through the engine's place() and meet the checks of
 * a live order, while a manual trade goes through book(), which asks for neither market hours nor
 * margin. Three handlers are bound to routes at the end; deletion is reached through
 * deleteFilledTradeReply.
 */
#include "sandbox/trades_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/effective_settings.h"
#include "sandbox/multipart_form.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/users_routes.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTime>

#include <optional>

namespace brakenvale::sandbox {
namespace {

// The acting administrator's name, or none when the caller is not one.
std::optional<QString> tradesAdministratorOf(const SandboxRequest& request) {
    const OrderCaller caller = orderCallerOf(request);
    if (!caller.signedIn || !isAdministratorRole(caller.role))
        return std::nullopt;
    // The role was taken from the request, the name comes from the stored account. An
    // administrator without a stored account acts as "admin", so callers test the optional and not
    // the text.
    const std::optional<SandboxAccount> account = SandboxAccounts::byId(caller.accountId);
    return account ? account->userName : QStringLiteral("admin");
}

// A reason that is missing, not a string or made of spaces alone reads as empty and gives the
// fallback.
QString tradesReasonOf(const SandboxRequest& request, const char* fallback) {
    const QString reason = request.json().value(QStringLiteral("reason")).toString().trimmed();
    return reason.isEmpty() ? QString::fromLatin1(fallback) : reason;
}

// Shared by rejection and deletion: `removing` picks the engine call, the permission switch, the
// fallback reason and the wording of the refusals.
SandboxReply tradesActionReply(SandboxServer& server, const SandboxRequest& request, qint64 orderId, bool removing) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return SandboxReply::error(503, QStringLiteral("The trading engine is not running."));
    const std::optional<QString> admin = tradesAdministratorOf(request);
    if (!admin)
        return SandboxReply::error(403, removing ? QStringLiteral("Only administrators may delete trades.")
                                                 : QStringLiteral("Only administrators may reject trades."));
    // Only a trade of the administrator's own tree: another tree's is not its to take back.
    if (const std::optional<EngineOrder> order = engine->order(orderId)) {
        // An order the engine does not return skips this check; the engine call further down then
        // answers 404 for it.
        if (const std::optional<QString> outside = accessReadRefusal(server, request, order->profileId))
            return SandboxReply::error(403, *outside);
    }
    // The administrator's own "delete_trade" or "reject_trade" switch (a super administrator's is
    // always on).
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    if (caller && caller->role != u"SUPER_ADMIN" &&
        !effectiveTriggerOn(server, caller->id,
                            removing ? QStringLiteral("delete_trade") : QStringLiteral("reject_trade"), true))
        return SandboxReply::error(403, removing ? QStringLiteral("You are not allowed to delete trades.")
                                                 : QStringLiteral("You are not allowed to reject trades."));
    // The engine checks for itself that the order is still filled, so a second request for the
    // same trade ends in its 404.
    const EngineResult result = removing
                                    ? engine->deleteFilled(orderId, tradesReasonOf(request, "Admin delete"), *admin)
                                    : engine->rejectFilled(orderId, tradesReasonOf(request, "Admin reject"), *admin);
    if (!result.ok())
        return SandboxReply::error(result.status, result.message);
    return SandboxReply::ok(result.order ? engine->pricedOrderRecord(*result.order) : QJsonObject(), result.message);
}

// The date must exist as well as fit the pattern: a 30th of February is refused.
bool tradesIsDate(const QString& text) {
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

bool tradesIsTime(const QString& text) {
    return QTime::fromString(text, QStringLiteral("HH:mm:ss")).isValid();
}

// A manual trade: the administrator states every value; each is checked as the server would,
// the trade is booked as an executed order of the client at its price and times (charged the
// client's brokerage when "is_brokerage_calculated", free otherwise, "remark" its comment), and
// answered with what was recorded (the order's id and the device headers included).
SandboxReply manualTradeReply(SandboxServer& server, const SandboxRequest& request) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return SandboxReply::error(503, QStringLiteral("The trading engine is not running."));
    const std::optional<QString> admin = tradesAdministratorOf(request);
    if (!admin)
        return SandboxReply::error(403, QStringLiteral("Only administrators may enter manual trades."));
    const QJsonObject body = request.json();
    const qint64 profileId = body.value(QStringLiteral("profile_id")).toInteger();
    const qint64 exchangeId = body.value(QStringLiteral("exchange_id")).toInteger();
    const QString symbol = body.value(QStringLiteral("symbol")).toString().trimmed();
    const QString side = body.value(QStringLiteral("side")).toString();
    bool quantityOk = false, priceOk = false;
    // Quantity and price are read as JSON strings: "50" gives 50, while a bare number reads as an
    // empty text and is refused below. A quantity of "1.5" is refused too, since units are whole.
    const qint64 quantity = body.value(QStringLiteral("quantity")).toString().toLongLong(&quantityOk);
    const double price = body.value(QStringLiteral("price")).toString().toDouble(&priceOk);
    // The client is checked here because book() does not look at the profile.
    if (profileId <= 0 || !SandboxAccounts::byId(int(profileId)))
        return SandboxReply::error(422, QStringLiteral("Unknown client."));
    if (exchangeId <= 0 || symbol.isEmpty())
        return SandboxReply::error(422, QStringLiteral("Exchange and symbol are required."));
    if (side != u"BUY" && side != u"SELL")
        return SandboxReply::error(422, QStringLiteral("Side must be BUY or SELL."));
    // book() would refuse a quantity of 0 but not a price of 0, so the price has to be stopped
    // here.
    if (!quantityOk || quantity < 1 || !priceOk || price <= 0)
        return SandboxReply::error(422, QStringLiteral("Quantity and price must be positive."));
    // An invalid date would make an invalid QDateTime. book() refuses one as the execution time,
    // but replaces an invalid creation time by the execution time without a word.
    for (const char* key : {"trade_date", "execution_date"}) {
        if (!tradesIsDate(body.value(QString::fromLatin1(key)).toString()))
            return SandboxReply::error(422, QStringLiteral("Dates are written yyyy-MM-dd."));
    }
    // Given a valid date and an invalid time, QDateTime takes midnight, so a mistyped time would
    // otherwise be booked as 00:00:00.
    for (const char* key : {"trade_time", "execution_time"}) {
        if (!tradesIsTime(body.value(QString::fromLatin1(key)).toString()))
            return SandboxReply::error(422, QStringLiteral("Times are written HH:mm:ss."));
    }
    // The name is matched in any case but only within the stated exchange, so the same name on
    // another exchange is not taken. If several match, the last one stands.
    const CatalogueSymbol* listed = nullptr;
    for (const CatalogueSymbol& each : catalogueSymbols())
        if (each.exchangeId == exchangeId && each.symbol.compare(symbol, Qt::CaseInsensitive) == 0)
            listed = &each;
    if (!listed)
        return SandboxReply::error(422, QStringLiteral("Unknown symbol."));
    const auto at = [&body](const char* date, const char* time) {
        return QDateTime(
            QDate::fromString(body.value(QString::fromLatin1(date)).toString(), QStringLiteral("yyyy-MM-dd")),
            QTime::fromString(body.value(QString::fromLatin1(time)).toString(), QStringLiteral("HH:mm:ss")));
    };
    // Only the trade's own facts are set: book() adds the id, exchange, lots and price. The symbol
    // is written as the catalogue spells it, not as the caller typed it.
    EngineOrder order;
    order.profileId = int(profileId);
    order.symbolId = listed->id;
    order.symbol = listed->symbol;
    order.side = side == u"BUY" ? EngineOrderSide::buy : EngineOrderSide::sell;
    order.type = EngineOrderType::market;
    order.quantity = quantity;
    order.executionPrice = price;
    order.createdAt = at("trade_date", "trade_time");
    order.filledAt = at("execution_date", "execution_time");
    order.remark = body.value(QStringLiteral("remark")).toString().trimmed();
    // A switch that is missing or not a boolean reads as false, so only a JSON true charges
    // brokerage.
    const EngineResult booked = engine->book(order, body.value(QStringLiteral("is_brokerage_calculated")).toBool());
    if (!booked.ok() || !booked.order)
        return SandboxReply::error(booked.status, booked.message);
    // The reply starts from the caller's fields and the inserts replace those of the same name, so
    // an "id" or "status" sent in the body gives way to the recorded one.
    QJsonObject trade = body;
    trade.insert(QStringLiteral("id"), booked.order->id);
    trade.insert(QStringLiteral("status"), QStringLiteral("FILLED"));
    trade.insert(QStringLiteral("entered_by"), *admin);
    // The three header values go into the reply alone; the engine's order does not carry them.
    trade.insert(QStringLiteral("device_id"), request.header(QStringLiteral("X-Device-Id")));
    trade.insert(QStringLiteral("device"), request.header(QStringLiteral("X-Device-Type")));
    trade.insert(QStringLiteral("ip_address"), request.header(QStringLiteral("X-Forwarded-For")));
    return SandboxReply::ok(trade, QStringLiteral("Manual trade placed."));
}

} // namespace

SandboxReply deleteFilledTradeReply(SandboxServer& server, const SandboxRequest& request, qint64 orderId) {
    return tradesActionReply(server, request, orderId, true);
}

// A trade file for one profile: a CSV whose header names the columns "symbol", "side" and
// "quantity" (any order, any case). Each valid row becomes a market order of that profile
// filled by the engine; every row is reported (imported with its order id, or failed with why).
// "dry_run" true checks the rows and fills nothing.
SandboxReply tradeImportReply(SandboxServer& server, const SandboxRequest& request) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return SandboxReply::error(503, QStringLiteral("The trading engine is not running."));
    if (!tradesAdministratorOf(request))
        return SandboxReply::error(403, QStringLiteral("Only administrators may import trades."));
    const MultipartForm parts = multipartParts(request);
    // Text that is not a number converts to 0, so an empty or garbled id and a 0 all meet the
    // check below.
    const int profileId = QString::fromUtf8(parts.value(QStringLiteral("profile_id")).content).trimmed().toInt();
    if (profileId < 1)
        return SandboxReply::error(422, QStringLiteral("profile_id is required."));
    // Only the lower-case text "true" asks for a dry run; "1" or "TRUE" gives a real import.
    const bool dryRun = parts.value(QStringLiteral("dry_run")).content.trimmed() == "true";
    // Lines and cells are split on plain line breaks and commas. Quotes have no meaning, so a cell
    // cannot hold a comma; a carriage return at a line's end is trimmed off.
    const QList<QByteArray> lines = parts.value(QStringLiteral("file")).content.split('\n');
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        return SandboxReply::error(422, QStringLiteral("The file has no header row."));
    QStringList header;
    for (const QByteArray& cell : lines.first().split(','))
        header.append(QString::fromUtf8(cell).trimmed().toLower());
    const qsizetype symbolAt = header.indexOf(QStringLiteral("symbol"));
    const qsizetype sideAt = header.indexOf(QStringLiteral("side"));
    const qsizetype quantityAt = header.indexOf(QStringLiteral("quantity"));
    if (symbolAt < 0 || sideAt < 0 || quantityAt < 0)
        return SandboxReply::error(422, QStringLiteral("The header must name symbol, side and quantity."));
    QJsonArray results, errors;
    int imported = 0, failed = 0, total = 0;
    // Starts at 1 to pass over the header. Blank lines stay out of the total but still count in
    // the row numbers.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        ++total;
        const QList<QByteArray> cells = line.split(',');
        // A row shorter than the header gives an empty cell in place of an out-of-range read, and
        // then fails with a reason like any other.
        const auto cell = [&cells](qsizetype at) {
            return at < cells.size() ? QString::fromUtf8(cells.at(at)).trimmed() : QString();
        };
        // Rows are numbered as in the file, the header being row 1: the first data line has i = 1
        // and is reported as row 2.
        QJsonObject row{{"row_number", int(i) + 1}, {"symbol", cell(symbolAt)}};
        const QString side = cell(sideAt).toUpper();
        bool read = false;
        const qint64 quantity = cell(quantityAt).toLongLong(&read);
        QString error;
        // The first fault found is the one reported. quote() stands in for a symbol lookup, so a
        // symbol without a price is reported as unknown too.
        if (cell(symbolAt).isEmpty())
            error = QStringLiteral("Symbol is required.");
        else if (side != u"BUY" && side != u"SELL")
            error = QStringLiteral("Side must be BUY or SELL.");
        else if (!read || quantity < 1)
            error = QStringLiteral("Quantity must be a whole number of at least 1.");
        else if (!engine->quote(cell(symbolAt)))
            error = QStringLiteral("Unknown symbol.");
        // Rows are placed one at a time in file order. A refusal fails that row alone, and the
        // rows already filled stay filled and weigh on the margin of later ones.
        if (error.isEmpty() && !dryRun) {
            EngineOrderRequest order;
            order.profileId = profileId;
            order.symbol = cell(symbolAt);
            order.side = side == u"BUY" ? EngineOrderSide::buy : EngineOrderSide::sell;
            order.type = EngineOrderType::market;
            order.quantity = quantity;
            order.remark = QStringLiteral("Trade import");
            const EngineResult placed = engine->place(order);
            if (!placed.ok())
                error = placed.message;
            else if (placed.order)
                row.insert(QStringLiteral("order_id"), placed.order->id);
        }
        // A row that passes a dry run is labelled and counted as imported as well, but has no
        // "order_id"; the closing message tells the two runs apart.
        if (error.isEmpty()) {
            ++imported;
            row.insert(QStringLiteral("status"), QStringLiteral("IMPORTED"));
            results.append(row);
        } else {
            ++failed;
            row.insert(QStringLiteral("status"), QStringLiteral("FAILED"));
            row.insert(QStringLiteral("error"), error);
            errors.append(row);
        }
    }
    // Each row that is not blank adds to either imported or failed, so total is their sum.
    const QJsonObject summary{{"imported", imported}, {"failed", failed}, {"skipped", 0}, {"total", total}};
    return SandboxReply::ok(QJsonObject{{"summary", summary}, {"results", results}, {"errors", errors}},
                            dryRun ? QStringLiteral("Trade file checked.") : QStringLiteral("Trade file imported."));
}

void registerTradesRoutes(SandboxServer& server) {
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/{id}/reject"),
                    [srv](const SandboxRequest& request) {
                        // An id that is not a number converts to 0 and goes on to the engine's
                        // lookup like any other id.
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        return tradesActionReply(*srv, request, id, false);
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/manual-trades"),
                    [srv](const SandboxRequest& request) { return manualTradeReply(*srv, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/trades/import"),
                    [srv](const SandboxRequest& request) { return tradeImportReply(*srv, request); });
}

} // namespace brakenvale::sandbox
