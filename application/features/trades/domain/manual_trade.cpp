#include "features/trades/domain/manual_trade.h"

#include <QStringList>

namespace brakenvale {

const QStringList& ManualTradeTradeDisplayFor::values() {
    static const QStringList all{QStringLiteral("superAdmin"), QStringLiteral("Client"), QStringLiteral("master"),
                                 QStringLiteral("market")};
    return all;
}

QString ManualTradeTradeDisplayFor::label(const QString& value) {
    if (value == u"superAdmin")
        return QStringLiteral("Super Admin");
    if (value == u"master")
        return QStringLiteral("Master");
    if (value == u"market")
        return QStringLiteral("Market");
    return value;
}

QJsonObject PlaceManualTradeParams::toJson() const {
    QJsonObject body;
    body.insert(QStringLiteral("profile_id"), profileId);
    body.insert(QStringLiteral("exchange_id"), exchangeId);
    body.insert(QStringLiteral("symbol"), symbol.trimmed());
    body.insert(QStringLiteral("side"), side);
    body.insert(QStringLiteral("quantity"), quantity.trimmed());
    body.insert(QStringLiteral("price"), price.trimmed());
    body.insert(QStringLiteral("is_brokerage_calculated"), isBrokerageCalculated);
    body.insert(QStringLiteral("trade_date"), tradeDate);
    body.insert(QStringLiteral("trade_time"), tradeTime);
    body.insert(QStringLiteral("execution_date"), executionDate);
    body.insert(QStringLiteral("execution_time"), executionTime);
    if (!remark.trimmed().isEmpty())
        body.insert(QStringLiteral("remark"), remark.trimmed());
    return body;
}

} // namespace brakenvale

#include <QRegularExpression>

namespace brakenvale {

std::optional<QTime> ManualTradeTimeText::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression withPeriod(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})\\s*([AaPp][Mm])"));
    static const QRegularExpression plain(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})"));
    const QRegularExpressionMatch twelve = withPeriod.match(trimmed);
    if (twelve.hasMatch()) {
        const int hour = twelve.captured(1).toInt(), minute = twelve.captured(2).toInt(),
                  second = twelve.captured(3).toInt();
        const bool pm = twelve.captured(4).toUpper() == u"PM";
        if (hour >= 1 && hour <= 12 && minute < 60 && second < 60)
            return QTime(hour % 12 + (pm ? 12 : 0), minute, second);
    }
    const QRegularExpressionMatch day = plain.match(trimmed);
    if (day.hasMatch()) {
        const QTime time(day.captured(1).toInt(), day.captured(2).toInt(), day.captured(3).toInt());
        if (time.isValid())
            return time;
    }
    static const QRegularExpression minutes(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch whole = minutes.match(trimmed);
    if (whole.hasMatch()) {
        const QTime time(whole.captured(1).toInt(), whole.captured(2).toInt(), 0);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

QString ManualTradeTimeText::format(const QTime& time) {
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(time.second(), 2, 10, QChar(u'0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

std::optional<QString> ManualTradeTimeText::toApi(const QString& text, const QTime& fallback) {
    if (text.trimmed().isEmpty())
        return fallback.toString(QStringLiteral("HH:mm:ss"));
    const std::optional<QTime> parsed = parse(text);
    if (!parsed)
        return std::nullopt;
    return parsed->toString(QStringLiteral("HH:mm:ss"));
}

} // namespace brakenvale
