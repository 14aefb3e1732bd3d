/*
 * Reads which exchanges are open, compares two such readings and sends the difference to the
 * market status stream. A wrapped route handler runs between two readings, so a save that opens or
 * closes an exchange is announced before its reply is returned. The market status clock uses the
 * same reading, comparison and publishing when time alone changes a state. On both paths an
 * installed clock is handed the latest reading, which becomes the base for its next comparison.
 */
#include "sandbox/market_status.h"

#include "sandbox/exchange_admin_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/market_status_clock.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trading_engine.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QPointer>

#include <utility>

namespace brakenvale::sandbox {

namespace {

QString marketStatusText(bool open) {
    return open ? QStringLiteral("OPEN") : QStringLiteral("CLOSED");
}

} // namespace

QList<MarketStatusEntry> marketStatusNow(SandboxServer& server) {
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    // Without an exchange administration desk on the server, the catalogue's own list is read
    // instead.
    const QList<QJsonObject> records = desk ? desk->exchangeRecords(server) : catalogueExchangeListRecords(server);
    const TradingEngine* engine = TradingEngine::of(server);
    const QDateTime now = engine ? engine->currentTime() : QDateTime::currentDateTimeUtc();
    QList<MarketStatusEntry> out;
    out.reserve(records.size());
    for (const QJsonObject& record : records) {
        MarketStatusEntry entry;
        entry.exchangeId = record.value(QLatin1String("id")).toInteger();
        entry.name = record.value(QLatin1String("name")).toString();
        entry.timezone = record.value(QLatin1String("timezone")).toString(QStringLiteral("Asia/Kolkata"));
        // A missing or non-boolean flag counts as active.
        entry.active = record.value(QLatin1String("is_active")).toBool(true);
        // Every exchange is judged with the same `now` and `records`, so one reading cannot
        // straddle a session edge. No refusal from the order check means open.
        entry.open = !ledgerMarketRefusal(server, entry.exchangeId, entry.name, now, records);
        out.append(entry);
    }
    return out;
}

// With 1 and 2 open before, and 1 closed and 3 open after, the result is 1 closing, 3 opening,
// then 2 closing. Changes come in the order of `after`, followed by the vanished exchanges in the
// order of `before`. A new exchange that is closed, or a vanished one that was closed, gives no
// change.
QList<MarketStatusChange> marketStatusChanges(const QList<MarketStatusEntry>& before,
                                              const QList<MarketStatusEntry>& after) {
    // Holds pointers into `before`, which must stay unmodified while they are in use.
    QHash<qint64, const MarketStatusEntry*> earlier;
    for (const MarketStatusEntry& entry : before)
        earlier.insert(entry.exchangeId, &entry);
    QList<MarketStatusChange> out;
    for (const MarketStatusEntry& entry : after) {
        // Taking the entry out leaves in `earlier` the exchanges that `after` lacks, which the
        // last loop relies on. An unknown id gives a null pointer, read as closed.
        const MarketStatusEntry* was = earlier.take(entry.exchangeId);
        const bool wasOpen = was && was->open;
        if (wasOpen != entry.open)
            out.append({entry.exchangeId, entry.name, wasOpen, entry.open});
    }
    // Gone from the list (deleted): it trades no more.
    for (const MarketStatusEntry& entry : before)
        if (earlier.contains(entry.exchangeId) && entry.open)
            out.append({entry.exchangeId, entry.name, true, false});
    return out;
}

void publishMarketStatus(SandboxServer& server, const QString& reason, const QList<MarketStatusChange>& changed,
                         const QList<MarketStatusEntry>& now) {
    QJsonArray changes;
    for (const MarketStatusChange& change : changed)
        changes.append(QJsonObject{{QStringLiteral("exchangeId"), double(change.exchangeId)},
                                   {QStringLiteral("name"), change.name},
                                   {QStringLiteral("from"), marketStatusText(change.wasOpen)},
                                   {QStringLiteral("to"), marketStatusText(change.isOpen)}});
    QJsonArray openList;
    QJsonArray closedList;
    for (const MarketStatusEntry& entry : now)
        (entry.open ? openList : closedList)
            .append(QJsonObject{{QStringLiteral("exchangeId"), double(entry.exchangeId)},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("timezone"), entry.timezone},
                                {QStringLiteral("isActive"), entry.active}});
    const QJsonObject data{{QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                           {QStringLiteral("reason"), reason},
                           {QStringLiteral("changed"), changes},
                           {QStringLiteral("open"), openList},
                           {QStringLiteral("closed"), closedList}};
    TradingEngine::publish(server, QStringLiteral("market_status"), QStringLiteral("market_status.updated"), data);
    // Without this hand-over the clock would still compare against the older state and send the
    // same change again at its next look.
    if (MarketStatusClock* clock = MarketStatusClock::of(server))
        clock->told(now);
}

SandboxHandler publishingMarketStatusChanges(SandboxServer& server, const QString& reason, SandboxHandler handler) {
    // The handler can be kept longer than the server, so the server is checked before each use,
    // again after `handler` has run.
    QPointer<SandboxServer> owner(&server);
    return [owner, reason, handler = std::move(handler)](const SandboxRequest& request) {
        if (!owner)
            return handler(request);
        // Must be read before the handler runs, since the handler may alter the very records being
        // compared.
        const QList<MarketStatusEntry> before = marketStatusNow(*owner);
        SandboxReply reply = handler(request);
        if (!owner)
            return reply;
        const QList<MarketStatusEntry> after = marketStatusNow(*owner);
        const QList<MarketStatusChange> changed = marketStatusChanges(before, after);
        if (!changed.isEmpty())
            publishMarketStatus(*owner, reason, changed, after);
        else if (MarketStatusClock* clock = MarketStatusClock::of(*owner))
            clock->told(after); // a slot or holiday elsewhere in time may have moved the next edge
        return reply;
    };
}

} // namespace brakenvale::sandbox
