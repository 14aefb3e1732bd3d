#include "features/binary_trading/domain/binary_formats.h"

#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/utils/number_readers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

namespace brakenvale::binary {

namespace {

bool isWhole(double value) {
    return std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15;
}

QHash<qint64, int> adjust(QHash<qint64, int> map, qint64 key, int delta) {
    const int next = map.value(key, 0) + delta;
    if (next > 0)
        map.insert(key, next);
    else
        map.remove(key);
    return map;
}

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString signedMoney(double amount, bool withSign, const QString& magnitude) {
    QString sign;
    if (withSign && amount > 0)
        sign = QStringLiteral("+");
    else if (withSign && amount < 0)
        sign = QStringLiteral("-");
    return sign + magnitude + QStringLiteral(" \u20B9");
}

} // namespace

BinarySessionTradeCounts BinarySessionTradeCounts::recordPlaced(bool settled, qint64 symbolId, qint64 tradeId) const {
    if (tradeId <= 0 || symbolId <= 0 || pendingTradeSymbol.contains(tradeId))
        return *this;
    BinarySessionTradeCounts out = *this;
    if (settled) {
        out.executedBySymbol = adjust(out.executedBySymbol, symbolId, 1);
        return out;
    }
    out.pendingTradeSymbol.insert(tradeId, symbolId);
    out.pendingBySymbol = adjust(out.pendingBySymbol, symbolId, 1);
    return out;
}

BinarySessionTradeCounts BinarySessionTradeCounts::recordExecuted(qint64 tradeId) const {
    if (tradeId <= 0 || !pendingTradeSymbol.contains(tradeId))
        return *this;
    BinarySessionTradeCounts out = dropPending(tradeId);
    out.executedBySymbol = adjust(out.executedBySymbol, pendingTradeSymbol.value(tradeId), 1);
    return out;
}

BinarySessionTradeCounts BinarySessionTradeCounts::dropPending(qint64 tradeId) const {
    if (tradeId <= 0 || !pendingTradeSymbol.contains(tradeId))
        return *this;
    BinarySessionTradeCounts out = *this;
    const qint64 symbolId = out.pendingTradeSymbol.take(tradeId);
    out.pendingBySymbol = adjust(out.pendingBySymbol, symbolId, -1);
    return out;
}

int BinarySessionTradeCounts::pendingFor(std::optional<qint64> symbolId) const {
    return symbolId ? pendingBySymbol.value(*symbolId, 0) : 0;
}

int BinarySessionTradeCounts::executedFor(std::optional<qint64> symbolId) const {
    return symbolId ? executedBySymbol.value(*symbolId, 0) : 0;
}

QString formatBinaryAmount(double amount) {
    if (isWhole(amount))
        return NumberFormatter::formatWithCommas(qint64(amount));
    return NumberFormatter::formatPrice(amount);
}

QString formatBinaryMoney(double amount, bool withSign) {
    return signedMoney(amount, withSign, formatBinaryAmount(std::fabs(amount)));
}

QString formatBinaryResultMoney(bool showSign, double amount) {
    return signedMoney(amount, showSign, NumberFormatter::formatPrice(std::fabs(amount)));
}

QString formatBinaryPayoutPercent(double percent) {
    if (isWhole(percent))
        return QString::number(qint64(percent)) + u'%';
    return NumberFormatter::formatPercentage(percent);
}

QString formatBinaryDuration(qint64 seconds) {
    const qint64 s = std::max<qint64>(seconds, 0);
    return twoDigits(s / 3600) + u':' + twoDigits((s % 3600) / 60) + u':' + twoDigits(s % 60);
}

QString formatBinaryCountdown(std::chrono::milliseconds duration) {
    const qint64 s = std::max<qint64>(duration.count(), 0) / 1000;
    if (s < 3600)
        return twoDigits(s / 60) + u':' + twoDigits(s % 60);
    return twoDigits(s / 3600) + u':' + twoDigits((s % 3600) / 60) + u':' + twoDigits(s % 60);
}

std::optional<double> parseBinaryMoneyInput(const QString& text) {
    QString cleaned;
    for (QChar c : text.trimmed()) {
        if (c == u'\u20B9' || c == u',' || c.isSpace())
            continue;
        cleaned.append(c);
    }
    return realFromText(cleaned);
}

std::optional<qint64> parseBinaryDurationInput(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return std::nullopt;
    static const QRegularExpression unit(QStringLiteral("^(\\d+(?:\\.\\d+)?)([smh])$"));
    const QRegularExpressionMatch match = unit.match(t);
    if (match.hasMatch()) {
        const double number = match.captured(1).toDouble();
        const QChar u = match.captured(2).at(0);
        const double factor = u == u's' ? 1 : u == u'm' ? 60 : 3600;
        const double seconds = std::round(number * factor);
        if (!std::isfinite(seconds) || seconds > 9.0e15)
            return std::nullopt;
        return qint64(seconds);
    }
    if (!t.contains(u':')) {
        bool ok = false;
        const qint64 value = t.toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    const QStringList parts = t.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    QList<qint64> numbers;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    for (const QString& part : parts) {
        if (!digits.match(part).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        numbers.append(value);
    }
    if (numbers.size() == 2) {
        if (numbers[1] > 59)
            return std::nullopt;
        return numbers[0] * 60 + numbers[1];
    }
    if (numbers[1] > 59 || numbers[2] > 59)
        return std::nullopt;
    return numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
}

QList<double> binaryStakePresets(const BinaryTimeframe& timeframe) {
    const double min = timeframe.minStake;
    const double max = timeframe.maxStake;
    std::set<double> amounts{min, max};
    for (double factor : {2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
        amounts.insert(std::min(std::max(min * factor, min), max));
    for (double fixed : {100.0, 500.0, 1000.0, 5000.0, 10000.0, 20000.0, 50000.0, 100000.0}) {
        if (fixed >= min && fixed <= max)
            amounts.insert(fixed);
    }
    return QList<double>(amounts.begin(), amounts.end());
}

std::optional<BinaryTimeframe> exactBinaryTimeframe(const QList<BinaryTimeframe>& timeframes, qint64 seconds) {
    for (const BinaryTimeframe& timeframe : timeframes) {
        if (timeframe.enabled && timeframe.durationSeconds == seconds)
            return timeframe;
    }
    return std::nullopt;
}

std::optional<BinaryTimeframe> matchBinaryTimeframe(const QList<BinaryTimeframe>& timeframes, qint64 seconds) {
    if (std::optional<BinaryTimeframe> exact = exactBinaryTimeframe(timeframes, seconds))
        return exact;
    std::optional<BinaryTimeframe> best;
    for (const BinaryTimeframe& timeframe : timeframes) {
        if (!timeframe.enabled)
            continue;
        if (!best) {
            best = timeframe;
            continue;
        }
        const qint64 distance = std::llabs(timeframe.durationSeconds - seconds);
        const qint64 bestDistance = std::llabs(best->durationSeconds - seconds);
        if (distance < bestDistance || (distance == bestDistance && timeframe.displayOrder < best->displayOrder))
            best = timeframe;
    }
    return best;
}

std::pair<double, double> binaryWindowPctDisplayAmounts(double a, double payoutPercent, double b) {
    double first = 0;
    if (a > 0)
        first = payoutPercent > 0 ? a * payoutPercent / 100 : a;
    const double second = b == 0 ? 0 : -std::fabs(b);
    return {first, second};
}

BinaryTradeHistorySummary binaryTradeHistorySummary(const QList<BinaryTrade>& trades) {
    BinaryTradeHistorySummary summary;
    for (const BinaryTrade& trade : trades) {
        if (trade.isOpen())
            continue;
        if (trade.isWin())
            ++summary.wins;
        else if (trade.isLoss())
            ++summary.losses;
        else if (!trade.isDraw())
            continue;
        summary.net += trade.realizedPnl();
    }
    summary.total = summary.wins + summary.losses;
    return summary;
}

QString formatBinaryTradePrice(double price) {
    const int decimals = price >= 1 ? 2 : price >= 0.01 ? 4 : 6;
    return realToFixed(price, decimals);
}

} // namespace brakenvale::binary
