#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::exchange_settings {

struct ExchangeSessionSlot;

// A time as the bodies send it: a valid four-digit entry ("0915", "09:15") as "HH:mm", anything
// else as `normalizeApiTime` leaves it (the checks refuse it before it is sent).
QString exchangeTimeForApi(const QString& text);

// The market schedule of an exchange as entered: days, India-time clock times, status and flags.
struct ExchangeMarketScheduleInput {
    QStringList openDayCodes{}; // "MON".."SUN", in the order chosen
    QString openTime{};
    QString closeTime{};
    QString tradeStartTime{};
    QString status = QStringLiteral("OPEN");
    bool isActive = true;
    bool isCrypto = false;
    bool isBinaryTrade = false;
    bool isOption = false;
    QString marketKind = QStringLiteral("FUTURES");

    // An existing exchange's schedule: blank times become 09:15, 15:30 and 00:00, a blank status OPEN.
    static ExchangeMarketScheduleInput fromApi(const QString& openDays, const QString& openTime,
                                               const QString& closeTime, const QString& tradeStartTime,
                                               const QString& status, bool isActive, bool isCrypto, bool isBinaryTrade,
                                               bool isOption, const QString& marketKind);

    // The first failing rule's message, in the order days, open, close, trade start, status.
    std::optional<QString> validate() const;
    // The base schedule body of exchange creation and update (no "is_active").
    QJsonObject baseScheduleApiJson() const;
    // The base body and "is_active": the market schedule update.
    QJsonObject toApiJson() const;
    bool operator==(const ExchangeMarketScheduleInput&) const = default;
};

// One trading session of an exchange as entered.
struct ExchangeSessionSlotInput {
    QStringList openDayCodes{};
    QString startTime{};
    QString endTime{};
    QString tradeStartTime{};
    QString remark{};
    int sequence = 1;
    bool isActive = true;

    static ExchangeSessionSlotInput empty(int sequence = 1);
    static ExchangeSessionSlotInput fromSlot(const ExchangeSessionSlot& slot);
    std::optional<QString> validate() const;
    QJsonObject toApiJson() const;
    bool operator==(const ExchangeSessionSlotInput&) const = default;
};

// A new admin symbol as entered.
struct AdminSymbolCreateInput {
    qint64 exchangeId = 0;
    QString symbol{};
    QString title{};
    QString description{};
    int lotSize = 0;
    bool showInWatchlist = false;
    QString segment{};
    QString status = QStringLiteral("OPEN");
    bool allowTrade = true;
    QString imageUrl{};

    std::optional<QString> validate() const;
    QJsonObject toApiJson() const; // "image_url" only when one is given
    bool operator==(const AdminSymbolCreateInput&) const = default;
};

} // namespace brakenvale::exchange_settings
