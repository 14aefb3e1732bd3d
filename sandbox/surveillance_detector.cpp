/*
 * Turns the trading engine's order and position announcements into surveillance alerts. An order's
 * first announcement goes through the bulk-order check; its first filled announcement records
 * where the fill came from and then runs the pattern, closing and margin checks. Each check takes
 * its limits from the desk's settings rows or from built-in figures, and a hit ends in one
 * function that stores the alert on the desk, completes it and pushes it out. Position changes are
 * kept so that a closing fill can be measured against the position it closes, which depends on the
 * engine announcing the fill first. What was already examined or alerted is remembered only in the
 * detector's memory, which starts empty.
 */
#include "sandbox/surveillance_detector.h"

#include "sandbox/money_text.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/session_routes.h"
#include "sandbox/surveillance_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brakenvale::sandbox {
namespace {

constexpr int kIndiaOffsetSecs = 19800; // UTC+05:30
// This window and the next are fixed: a settings row can switch the same-symbol and bulk-order
// kinds off, but its timeFrameSeconds is not read for them.
constexpr qint64 kSameSymbolLookbackSecs = 300;
constexpr qint64 kBulkOrderWindowSecs = 60;
// Also the usage assumed for an account whose equity is zero or below, where a ratio would have no
// meaning.
constexpr double kMarginCutoffPct = 100.0;

// Where a fill came from: its profile's newest open sign-in then.
struct FillOrigin {
    QString ipAddress;
    QString deviceId;
};

FillOrigin survOriginOf(int profileId) {
    // The first session without a log-out time wins, so "newest" rests on the sessions being
    // listed newest first.
    for (const SandboxSession& session : SandboxSessions::of(profileId))
        if (session.loggedOutAt == 0)
            return FillOrigin{session.ipAddress, session.deviceId};
    // With no open session both fields stay empty, and the shared-origin check skips an empty key,
    // so such fills are not grouped with each other.
    return {};
}

// The thresholds of one kind for one symbol: the governing settings row, or none when there is
// no row (the kind's defaults apply); `active` false turns the kind off.
struct Thresholds {
    std::optional<QJsonObject> row;
    bool active = true;

    // Going through text lets a row hold either the number 30 or the string "30". Missing,
    // unparsable, zero and negative values all give the fallback, as does "30.5", which is no
    // whole number; a row therefore cannot set a limit of 0.
    qint64 whole(const char* key, qint64 fallback) const {
        if (!row)
            return fallback;
        bool ok = false;
        const qint64 value = row->value(QLatin1String(key)).toVariant().toString().trimmed().toLongLong(&ok);
        return ok && value > 0 ? value : fallback;
    }
    // Follows the same rule as whole() but accepts fractions: "2.5" is used, while 0 or a negative
    // value gives the fallback.
    double decimal(const char* key, double fallback) const {
        if (!row)
            return fallback;
        bool ok = false;
        const double value = row->value(QLatin1String(key)).toVariant().toString().trimmed().toDouble(&ok);
        return ok && value > 0 ? value : fallback;
    }
    // The single-H forms are there for hours without a leading zero, such as "9:15". Midnight is a
    // valid time and is kept, unlike a zero in the numeric readers.
    QTime time(const char* key, QTime fallback) const {
        if (!row)
            return fallback;
        const QString text = row->value(QLatin1String(key)).toString().trimmed();
        for (const char* form : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"})
            if (const QTime parsed = QTime::fromString(text, QLatin1String(form)); parsed.isValid())
                return parsed;
        return fallback;
    }
};

// Picks a single row by how specific it is: exchange and symbol, then exchange alone, then
// neither. Rows are not merged, so a key absent from the chosen row takes the built-in default and
// not the value of a broader row. `type` must come in upper case, since only the row's side is
// converted.
Thresholds survThresholdsFor(const SurveillanceDesk& desk, const QString& type, const QString& exchange,
                             const QString& symbol) {
    const QJsonObject* bySymbol = nullptr;
    const QJsonObject* byExchange = nullptr;
    const QJsonObject* byAll = nullptr;
    for (const QJsonObject& row : desk.settings) {
        if (row.value(QLatin1String("type")).toString().trimmed().toUpper() != type)
            continue;
        const QString rowExchange = row.value(QLatin1String("exchangeName")).toString().trimmed();
        const QString rowSymbol = row.value(QLatin1String("symbolName")).toString().trimmed();
        // Within a level the first row in the desk's order is kept and later duplicates are
        // ignored. A row naming a symbol but no exchange matches no level for an order that has an
        // exchange.
        if (rowExchange.isEmpty() && rowSymbol.isEmpty())
            byAll = byAll ? byAll : &row;
        else if (rowExchange.compare(exchange, Qt::CaseInsensitive) == 0 && rowSymbol.isEmpty())
            byExchange = byExchange ? byExchange : &row;
        else if (rowExchange.compare(exchange, Qt::CaseInsensitive) == 0 &&
                 rowSymbol.compare(symbol, Qt::CaseInsensitive) == 0)
            bySymbol = bySymbol ? bySymbol : &row;
    }
    const QJsonObject* governing = bySymbol ? bySymbol : byExchange ? byExchange : byAll;
    if (!governing)
        return {};
    // The row is copied, so the result stays usable if the desk's settings change. isActive must
    // be a JSON true; when it is absent or of another type the kind is off. An inactive symbol row
    // silences the kind for that symbol even where a broader row is active.
    return Thresholds{*governing, governing->value(QLatin1String("isActive")).toBool()};
}

QString survSideOf(const EngineOrder& order) {
    return order.side == EngineOrderSide::buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

QString survIndiaTime(const QDateTime& at) {
    return at.toOffsetFromUtc(kIndiaOffsetSecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Takes the list by value because sorting reorders it. An even count averages the two middle
// values: {100, 150} gives 125.
double survMedian(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values.at(mid) : (values.at(mid - 1) + values.at(mid)) / 2;
}

// One instance serves one server and keeps its history between signals. It holds references only,
// so the server, desk and engine must outlive the signals it handles.
class SurveillanceDetector {
public:
    SurveillanceDetector(SandboxServer& server, SurveillanceDesk& desk, TradingEngine& engine)
        : m_server(server), m_desk(desk), m_engine(engine) {}

    // The engine may announce one order several times, so each stage has its own guard. An order
    // first announced as already filled passes both stages in the same call.
    void onOrder(const EngineOrder& order) {
        if (!m_placed.contains(order.id)) {
            m_placed.insert(order.id);
            // Appended before the check because checkBulkOrders counts the new order itself from
            // this list.
            m_placements.append(order);
            checkBulkOrders(order);
        }
        // An entry in m_origins doubles as the mark that a fill was examined, so a filled order
        // announced again raises nothing more.
        if (order.status != EngineOrderStatus::filled || !order.filledAt.isValid() || m_origins.contains(order.id))
            return;
        // Must come before the checks: the shared-origin check and the trade records read the
        // origin back from m_origins. Storing it also fixes the origin, so a later sign-in from
        // elsewhere does not change what this fill shows.
        m_origins.insert(order.id, survOriginOf(order.profileId));
        const QList<EngineOrder> fills = filledOrders();
        checkSharedOrigin(order, fills, QStringLiteral("SAME_IP"));
        checkSharedOrigin(order, fills, QStringLiteral("SAME_DEVICE"));
        checkPartners(order, fills);
        checkFrequency(order, fills);
        checkClosing(order);
        checkMargin(order);
    }

    // Positions as they stood before the fill being looked at (the engine announces the fill
    // before the position it moved).
    void onPosition(const EnginePosition& position) {
        // The latest state replaces the previous one. If this ran before the fill was examined, a
        // complete close would already read as quantity 0 and checkClosing would pass over it.
        m_positions.insert(qMakePair(position.profileId, position.symbolId), position);
    }

private:
    QList<EngineOrder> filledOrders() const {
        QList<EngineOrder> out;
        for (const EngineOrder& o : m_engine.orders())
            if (o.status == EngineOrderStatus::filled && o.filledAt.isValid())
                out.append(o);
        return out;
    }

    // A client of an alert with its parent in the directory, as the alert pages show it.
    QJsonObject clientOf(int profileId) const {
        const std::optional<SandboxAccount> account = SandboxAccounts::byId(profileId);
        QJsonObject client{{"profileId", profileId}, {"username", account ? account->userName : QString()}};
        const UserDirectory* directory = userDirectory(m_server);
        const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
        // The parent keys are added only when the directory knows both the user and the parent;
        // otherwise the client carries just its id and name.
        if (const DirectoryUser* parent = user ? directory->byId(user->parentId) : nullptr) {
            client.insert(QStringLiteral("parentProfileId"), parent->id);
            client.insert(QStringLiteral("parentUsername"), parent->userName);
        }
        return client;
    }

    // Reads the parent from clientOf; when there is none the value is undefined and QJsonObject
    // leaves the key out. An order that is not filled yet, as BULK_ORDER may pass, has no recorded
    // origin, so its address, device and execution time come out empty.
    QJsonObject tradeOf(const EngineOrder& order) const {
        const std::optional<SandboxAccount> account = SandboxAccounts::byId(order.profileId);
        const FillOrigin origin = m_origins.value(order.id);
        const QJsonObject client = clientOf(order.profileId);
        return QJsonObject{{"id", order.id},
                           {"executionId", order.id},
                           {"orderId", order.id},
                           {"profileId", order.profileId},
                           {"username", account ? account->userName : QString()},
                           {"parentProfileId", client.value(QLatin1String("parentProfileId"))},
                           {"parentUsername", client.value(QLatin1String("parentUsername"))},
                           {"exchangeName", order.exchange},
                           {"symbolName", order.symbol},
                           {"symbolTitle", order.symbol},
                           {"side", survSideOf(order)},
                           {"quantity", QString::number(order.quantity)},
                           {"price", moneyText(order.executionPrice)},
                           {"ipAddress", origin.ipAddress},
                           {"deviceId", origin.deviceId},
                           {"pnl", ""},
                           {"comment", ""},
                           {"executionAt", order.filledAt.toUTC().toString(Qt::ISODateWithMs)}};
    }

    // Stores and pushes one alert over `trades` (their profiles, in order of first appearance,
    // are its clients).
    void raise(const QString& type, const EngineOrder& at, const QList<EngineOrder>& trades, QJsonObject details,
               const QString& message) {
        QJsonArray clients;
        QJsonArray tradeRecords;
        QSet<int> seen;
        for (const EngineOrder& trade : trades) {
            tradeRecords.append(tradeOf(trade));
            if (!seen.contains(trade.profileId)) {
                seen.insert(trade.profileId);
                clients.append(clientOf(trade.profileId));
            }
        }
        details.insert(QStringLiteral("clientCount"), int(clients.size()));
        // The desk's raise() creates the basic alert, and the lines below rely on it being the
        // last in the list. The extra fields go in through the reference before the push, so the
        // stored alert and the pushed one have the same content.
        m_desk.raise(type, at.exchange, at.symbol, message);
        QJsonObject& alert = m_desk.alerts.last();
        alert.insert(QStringLiteral("clients"), clients);
        alert.insert(QStringLiteral("trades"), tradeRecords);
        alert.insert(QStringLiteral("details"), details);
        pushSurveillanceAlert(m_server, QJsonObject{{"event", "surveillance_alert"}, {"data", alert}});
    }

    // SAME_IP and SAME_DEVICE: the profiles that filled on the exchange on the fill's market day
    // (India time) from its address (or device).
    void checkSharedOrigin(const EngineOrder& fill, const QList<EngineOrder>& fills, const QString& type) {
        const bool byIp = type == u"SAME_IP";
        const FillOrigin origin = m_origins.value(fill.id);
        // Fills with no recorded origin read back as empty strings, so they cannot match the
        // non-empty key required here.
        const QString key = byIp ? origin.ipAddress : origin.deviceId;
        if (key.isEmpty())
            return;
        const Thresholds limits = survThresholdsFor(m_desk, type, fill.exchange, fill.symbol);
        if (!limits.active)
            return;
        QList<EngineOrder> trades;
        QList<int> profiles;
        for (const EngineOrder& other : fills) {
            const FillOrigin theirs = m_origins.value(other.id);
            if (other.exchange != fill.exchange ||
                catalogueMarketDay(other.filledAt) != catalogueMarketDay(fill.filledAt) ||
                (byIp ? theirs.ipAddress : theirs.deviceId) != key)
                continue;
            trades.append(other);
            if (!profiles.contains(other.profileId))
                profiles.append(other.profileId);
        }
        // For these two kinds tradeFrequencyLimit counts distinct accounts, not trades. The fill's
        // own account is among them, so the default of 2 needs one other account.
        if (profiles.size() < limits.whole("tradeFrequencyLimit", 2))
            return;
        // Sorting makes the key independent of who traded first: accounts 15 and 12 give "12,15"
        // either way. Further fills by the same set stay silent, while account 20 joining gives
        // "12,15,20" and a new alert.
        std::sort(profiles.begin(), profiles.end());
        QStringList ids;
        for (int profile : profiles)
            ids.append(QString::number(profile));
        const QString group = type + u'|' + fill.exchange + u'|' + key + u'|' + ids.join(u',');
        if (m_groups.contains(group))
            return;
        m_groups.insert(group);
        QJsonObject details{{byIp ? "ipAddress" : "deviceId", key}};
        raise(type, fill, trades, details,
              byIp ? QStringLiteral("%1 accounts traded from one IP address").arg(profiles.size())
                   : QStringLiteral("%1 accounts traded from one device").arg(profiles.size()));
    }

    // The kinds over another profile's fill of the same symbol close in time.
    void checkPartners(const EngineOrder& fill, const QList<EngineOrder>& fills) {
        const Thresholds opposite =
            survThresholdsFor(m_desk, QStringLiteral("OPPOSITE_TRADES"), fill.exchange, fill.symbol);
        const Thresholds sameTime =
            survThresholdsFor(m_desk, QStringLiteral("SAME_TIME_TRADING"), fill.exchange, fill.symbol);
        const Thresholds group = survThresholdsFor(m_desk, QStringLiteral("GROUP_TRADING"), fill.exchange, fill.symbol);
        const Thresholds sameSymbol =
            survThresholdsFor(m_desk, QStringLiteral("SAME_SYMBOL_TRADING"), fill.exchange, fill.symbol);
        const qint64 oppositeWindow = opposite.whole("timeFrameSeconds", 30);
        const qint64 sameTimeWindow = sameTime.whole("timeFrameSeconds", 10);
        const qint64 groupWindow = group.whole("timeFrameSeconds", 60);
        const double groupQty = group.decimal("qtyThreshold", 100);
        // A flag that starts true switches its kind off for the whole loop. Group trading also
        // starts done when this fill is below the quantity threshold, as both sides of the pair
        // must reach it.
        bool oppositeDone = !opposite.active;
        bool sameTimeDone = !sameTime.active;
        bool groupDone = !group.active || double(fill.quantity) < groupQty;
        bool sameSymbolDone = !sameSymbol.active;
        for (const EngineOrder& other : fills) {
            if (other.id == fill.id || other.profileId == fill.profileId || other.symbolId != fill.symbolId)
                continue;
            // The absolute value accepts a partner that filled earlier or later than this fill.
            const qint64 apart = std::abs(other.filledAt.secsTo(fill.filledAt));
            const QList<EngineOrder> pair{other, fill};
            if (!oppositeDone && other.side != fill.side && apart <= oppositeWindow) {
                oppositeDone = true;
                raise(QStringLiteral("OPPOSITE_TRADES"), fill, pair,
                      QJsonObject{{"timeFrameSeconds", oppositeWindow}, {"buyClientCount", 1}, {"sellClientCount", 1}},
                      QStringLiteral("Opposite trades within %1 seconds").arg(oppositeWindow));
            }
            if (!sameTimeDone && other.side == fill.side && apart <= sameTimeWindow) {
                sameTimeDone = true;
                const bool buy = fill.side == EngineOrderSide::buy;
                raise(QStringLiteral("SAME_TIME_TRADING"), fill, pair,
                      QJsonObject{{"timeFrameSeconds", sameTimeWindow},
                                  {"buyClientCount", buy ? 2 : 0},
                                  {"sellClientCount", buy ? 0 : 2}},
                      QStringLiteral("Clients traded %1 together within %2 seconds")
                          .arg(survSideOf(fill), QString::number(sameTimeWindow)));
            }
            if (!groupDone && other.side == fill.side && apart <= groupWindow && double(other.quantity) >= groupQty) {
                groupDone = true;
                // For quantities 100 and 150 the similarity is 100 / 150 * 100, about 66.7, and
                // the median 125. The similarity is only reported; it does not decide whether the
                // alert is raised.
                const double low = double(std::min(other.quantity, fill.quantity));
                const double high = double(std::max(other.quantity, fill.quantity));
                raise(QStringLiteral("GROUP_TRADING"), fill, pair,
                      QJsonObject{{"side", survSideOf(fill)},
                                  {"timeFrameSeconds", groupWindow},
                                  {"medianQty", survMedian({double(other.quantity), double(fill.quantity)})},
                                  {"minClients", 2},
                                  {"qtySimilarityPct", high > 0 ? low / high * 100 : 0}},
                      QStringLiteral("Bulk %1 trades of at least %2 units")
                          .arg(survSideOf(fill), QString::number(groupQty)));
            }
            // Side plays no part in this match: equal sides report BUY or SELL, opposite ones
            // BUY_SELL. Prices are doubles, so they are compared within a tiny tolerance instead
            // of exactly.
            if (!sameSymbolDone && apart <= kSameSymbolLookbackSecs && other.quantity == fill.quantity &&
                std::abs(other.executionPrice - fill.executionPrice) < 1e-9) {
                sameSymbolDone = true;
                const QString price = moneyText(fill.executionPrice);
                raise(
                    QStringLiteral("SAME_SYMBOL_TRADING"), fill, pair,
                    QJsonObject{{"matchKind", other.side == fill.side ? survSideOf(fill) : QStringLiteral("BUY_SELL")},
                                {"entryPrice", price},
                                {"exitPrice", price},
                                {"quantity", QString::number(fill.quantity)},
                                {"lookbackSec", kSameSymbolLookbackSecs}},
                    QStringLiteral("Matching %1 trades at %2").arg(fill.symbol, price));
            }
        }
    }

    // HIGH_FREQUENCY: the fill that brings the profile's fills of the symbol in the window to
    // the limit.
    void checkFrequency(const EngineOrder& fill, const QList<EngineOrder>& fills) {
        const Thresholds limits =
            survThresholdsFor(m_desk, QStringLiteral("HIGH_FREQUENCY"), fill.exchange, fill.symbol);
        if (!limits.active)
            return;
        const qint64 limit = limits.whole("tradeFrequencyLimit", 10);
        const qint64 window = limits.whole("timeFrameSeconds", 60);
        QList<EngineOrder> trades;
        int buys = 0;
        // The fill itself satisfies these conditions, so it counts towards the limit. Fills with a
        // later time are left out, which keeps the window ending at this fill.
        for (const EngineOrder& other : fills)
            if (other.profileId == fill.profileId && other.symbolId == fill.symbolId &&
                other.filledAt <= fill.filledAt && other.filledAt.secsTo(fill.filledAt) <= window) {
                trades.append(other);
                buys += other.side == EngineOrderSide::buy ? 1 : 0;
            }
        // Testing for equality raises the alert as the count reaches the limit: with 10, the tenth
        // fill alerts and an eleventh in the same window does not. Once older fills leave the
        // window, the count can reach 10 again and alert anew.
        if (trades.size() != limit)
            return;
        const int sells = int(trades.size()) - buys;
        raise(QStringLiteral("HIGH_FREQUENCY"), fill, trades,
              QJsonObject{{"buyCount", buys},
                          {"sellCount", sells},
                          {"closedPositions", std::min(buys, sells)},
                          {"tradeFrequencyLimit", limit},
                          {"timeFrameSeconds", window}},
              QStringLiteral("%1 trades of %2 within %3 seconds").arg(limit).arg(fill.symbol).arg(window));
    }

    // BULK_ORDER: the order that brings the profile's orders of the last minute to the limit.
    void checkBulkOrders(const EngineOrder& order) {
        const Thresholds limits = survThresholdsFor(m_desk, QStringLiteral("BULK_ORDER"), order.exchange, order.symbol);
        if (!limits.active || !order.createdAt.isValid())
            return;
        const qint64 limit = limits.whole("tradeFrequencyLimit", 20);
        QList<EngineOrder> orders;
        for (const EngineOrder& other : m_placements)
            if (other.profileId == order.profileId && other.createdAt <= order.createdAt &&
                other.createdAt.secsTo(order.createdAt) <= kBulkOrderWindowSecs)
                orders.append(other);
        if (orders.size() != limit)
            return;
        raise(QStringLiteral("BULK_ORDER"), order, orders,
              QJsonObject{{"tradeFrequencyLimit", limit}, {"timeFrameSeconds", kBulkOrderWindowSecs}},
              QStringLiteral("%1 orders within %2 seconds").arg(limit).arg(kBulkOrderWindowSecs));
    }

    // PROFIT_PERCENT, PNL_SURVEILLANCE and BTST_STBT: a fill that closes part of a position.
    void checkClosing(const EngineOrder& fill) {
        const auto key = qMakePair(fill.profileId, fill.symbolId);
        const auto before = m_positions.constFind(key);
        // Leaves out a fill with no known position, a flat one, or one on the position's own side,
        // which adds to it. The average price must be positive because it is the divisor below.
        if (before == m_positions.cend() || before->netQuantity == 0 || before->averagePrice <= 0 ||
            (before->netQuantity > 0) == (fill.side == EngineOrderSide::buy))
            return;
        const bool wasLong = before->netQuantity > 0;
        // Positive means gain for either direction. Long at 200 and sold at 212 gives 12 per unit,
        // or 6%; short at 200 and bought back at 230 gives -30, or -15%.
        const double perUnit =
            wasLong ? fill.executionPrice - before->averagePrice : before->averagePrice - fill.executionPrice;
        const double pct = perUnit / before->averagePrice * 100;
        // A fill larger than the position closes only what was held: selling 80 against a long 50
        // counts 50, and the rest does not enter the amount.
        const qint64 closed = std::min(std::abs(before->netQuantity), fill.quantity);
        const double amount = perUnit * double(closed);
        const QList<EngineOrder> trades{fill};

        const Thresholds profit =
            survThresholdsFor(m_desk, QStringLiteral("PROFIT_PERCENT"), fill.exchange, fill.symbol);
        const double profitAt = profit.decimal("profitPercentThreshold", 5);
        // With default limits a 6% gain raises this kind alone, while 12% also raises
        // PNL_SURVEILLANCE below.
        if (profit.active && pct >= profitAt)
            raise(QStringLiteral("PROFIT_PERCENT"), fill, trades,
                  QJsonObject{{"profitPercent", pct}, {"profitPercentThreshold", profitAt}},
                  QStringLiteral("Profit of %1% on %2").arg(QString::number(pct, 'f', 2), fill.symbol));

        const Thresholds pnl =
            survThresholdsFor(m_desk, QStringLiteral("PNL_SURVEILLANCE"), fill.exchange, fill.symbol);
        const double highProfit = pnl.decimal("profitPercentThreshold", 10);
        const double highLoss = pnl.decimal("lossPercentThreshold", 10);
        // The loss limit is given as a positive figure and negated here, so 10 matches -10% and
        // worse.
        if (pnl.active && (pct >= highProfit || pct <= -highLoss)) {
            const bool gain = pct > 0;
            raise(QStringLiteral("PNL_SURVEILLANCE"), fill, trades,
                  QJsonObject{{"reason", gain ? "HIGH_PROFIT" : "HIGH_LOSS"},
                              {"profitPercent", pct},
                              {"highProfitPct", highProfit},
                              {"highLossPct", highLoss},
                              {gain ? "spikeProfit" : "spikeLoss", std::abs(amount)}},
                  QStringLiteral("%1 of %2% on %3")
                      .arg(gain ? QStringLiteral("Profit") : QStringLiteral("Loss"),
                           QString::number(std::abs(pct), 'f', 2), fill.symbol));
        }

        const Thresholds btst = survThresholdsFor(m_desk, QStringLiteral("BTST_STBT"), fill.exchange, fill.symbol);
        const QTime from = btst.time("btstStartTime", QTime(9, 15));
        const QTime to = btst.time("btstEndTime", QTime(9, 45));
        // Both times are moved to India time before their dates are compared, since the date
        // changes there at 18:30 UTC.
        const QDateTime closedAt = fill.filledAt.toOffsetFromUtc(kIndiaOffsetSecs);
        const QDateTime openedAt = before->openedAt.toOffsetFromUtc(kIndiaOffsetSecs);
        // Any earlier India date qualifies, so a position held from Friday to Monday counts. Both
        // ends of the window are included: by default a close at 09:20 matches and one at 09:50
        // does not. The start must not be later than the end, as the window does not wrap past
        // midnight.
        if (btst.active && before->openedAt.isValid() && openedAt.date() < closedAt.date() && closedAt.time() >= from &&
            closedAt.time() <= to) {
            const QString window = wasLong ? QStringLiteral("BTST") : QStringLiteral("STBT");
            raise(QStringLiteral("BTST_STBT"), fill, trades,
                  QJsonObject{{"window", window},
                              {"side", wasLong ? "BUY" : "SELL"},
                              {"executionAtIST", survIndiaTime(fill.filledAt)},
                              {"openingWindow", survIndiaTime(before->openedAt)},
                              {"closingWindow", QString(from.toString(QStringLiteral("HH:mm:ss")) + u'-' +
                                                        to.toString(QStringLiteral("HH:mm:ss")))}},
                  QStringLiteral("%1 position of %2 closed the next morning").arg(window, fill.symbol));
        }
    }

    // MARGIN_SURVEILLANCE: the fill that takes the used margin into the near-call band.
    void checkMargin(const EngineOrder& fill) {
        const Thresholds limits =
            survThresholdsFor(m_desk, QStringLiteral("MARGIN_SURVEILLANCE"), fill.exchange, fill.symbol);
        const EngineWallet wallet = m_engine.wallet(fill.profileId);
        const double equity = wallet.equity();
        const double usage = equity > 0 ? wallet.usedMargin / equity * 100 : kMarginCutoffPct;
        const double offset = limits.decimal("nearCallOffsetPct", 10);
        const double warnAt = kMarginCutoffPct - offset;
        // Dropping below the band re-arms the alert. With the default offset of 10 the band starts
        // at 90: usage of 92 alerts, 95 on the next fill is silent, and after a fill at 80 a
        // return to 91 alerts again. This runs before the active test, so re-arming also works
        // while the kind is off.
        if (usage < warnAt) {
            m_nearCall.remove(fill.profileId);
            return;
        }
        // While the kind is off the profile is not marked, so switching it on lets the next fill
        // inside the band alert.
        if (!limits.active || m_nearCall.contains(fill.profileId))
            return;
        m_nearCall.insert(fill.profileId);
        raise(QStringLiteral("MARGIN_SURVEILLANCE"), fill, {fill},
              QJsonObject{{"reason", "NEAR_MARGIN_CALL"},
                          {"source", "ORDER_FILL"},
                          {"credit", wallet.creditBalance},
                          {"usedMargin", wallet.usedMargin},
                          {"freeMargin", wallet.freeMargin()},
                          {"usagePct", usage},
                          {"cutoffPct", kMarginCutoffPct},
                          {"warnAtPct", warnAt},
                          {"freeRatio", equity > 0 ? wallet.freeMargin() / equity : 0},
                          {"nearOffsetPct", offset}},
              QStringLiteral("Margin usage at %1%").arg(QString::number(usage, 'f', 2)));
    }

    SandboxServer& m_server;
    SurveillanceDesk& m_desk;
    TradingEngine& m_engine;
    // Every order as first announced, refused ones included.
    QSet<qint64> m_placed;
    // Copies taken at first announcement; later changes to an order do not reach them.
    QList<EngineOrder> m_placements;
    QHash<qint64, FillOrigin> m_origins;
    // Keyed by profile and symbol id. A position that became flat stays here with quantity 0.
    QHash<QPair<int, qint64>, EnginePosition> m_positions;
    QSet<QString> m_groups;
    // Profiles already alerted for their current stay in the band.
    QSet<int> m_nearCall;
};

} // namespace

// Does nothing when the server has no engine or the desk is null. Each call creates a separate
// detector with its own memory, so a second call for the same server would raise alerts twice.
void watchTradingForSurveillance(SandboxServer& server, SurveillanceDesk* desk) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine || !desk)
        return;
    // Both connections share this one detector, because onOrder needs the positions stored by
    // onPosition. The lambdas own it, and with the desk as context the connections end when the
    // desk or the engine is destroyed, which frees it.
    auto detector = std::make_shared<SurveillanceDetector>(server, *desk, *engine);
    QObject::connect(engine, &TradingEngine::orderChanged, desk,
                     [detector](const EngineOrder& order) { detector->onOrder(order); });
    QObject::connect(engine, &TradingEngine::positionChanged, desk,
                     [detector](const EnginePosition& position) { detector->onPosition(position); });
}

} // namespace brakenvale::sandbox
