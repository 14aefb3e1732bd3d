#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace brakenvale {

// One row of the market watch with its symbol settings and the prices it was loaded with.
// Rows are never changed by ticks: screens overlay each row with the live quote of its symbol.
struct MarketItem {
    QString id{};
    QString exchange{};
    QString symbol{};
    QString title{};
    std::optional<QString> imageUrl{};
    std::optional<qint64> symbolId{};
    qint64 lotSize = 0;
    double spreadPct = 0;
    bool spreadIsActive = false;
    bool useFloorCeiling = false;
    qint64 sequence = 0;
    bool banned = false;
    QString banBy{};
    std::optional<QDateTime> expiry{};
    double strikePrice = 0;
    // The values a quote sets (overlayQuote), side by side at the end: a tick reads and writes
    // them in two or three cache lines of a row, not spread over its whole length.
    qint64 buyQty = 0;
    double buyPrice = 0;
    double sellPrice = 0;
    qint64 sellQty = 0;
    double netChange = 0;
    double high = 0;
    double low = 0;
    double open = 0;
    double close = 0;
    double ltp = 0;
    double netChangePercent = 0;
    double lowerCkt = 0;
    double upperCkt = 0;
    qint64 tbq = 0;
    qint64 tsq = 0;
    QDateTime lut{};

    // Banned by the exchange itself (not by the brokerage).
    bool isExchangeBanned() const;
    // A price of its own: ltp, buy price or sell price above 0.
    bool hasPrice() const { return ltp > 0 || buyPrice > 0 || sellPrice > 0; }

    bool operator==(const MarketItem&) const = default;
};

// The administrator's record of one tradable symbol: the market watch, order entry and binary
// trading read its lot size, status and spread; the symbol settings feature reads and writes
// the whole record (its reader is `SymbolSettingReader`).
struct SymbolSetting {
    qint64 symbolId = 0;
    std::optional<qint64> exchangeId{};
    QString exchangeName{};
    QString symbol{};
    QString title{};
    QString imageUrl{};
    double spreadPct = 0;
    bool spreadIsActive = false;
    bool useFloorCeiling = false;
    double lotSize = 0;
    QString expiryDate{}; // as the server wrote it
    bool banned = false;
    QString banBy{};
    QString status{}; // "OPEN", "CLOSED"...; empty counts as open
    // The record's trade terms as the server wrote them (empty when not given).
    QString marginPercentage{};
    QString marginAmount{};
    QString tradeAttribute{};
    // The rest of the administrator's record, as its reader words it for display (dates as
    // dd/MM/yyyy or the text received, the cut time as HH:mm, the user as a label).
    QString closeDate{};
    QString cutDate{};
    QString cutTime{};
    QString launchDate{};
    QString description{};
    bool allowTrade = false;
    bool defaultInWatchlist = false;
    bool autoTickSize = false;
    QString tickSize{}; // as received; empty when not given
    QString marginType{};
    QString cfMarginPct{};
    QString cfMarginAmt{};
    QString updatedOn{};
    QString updatedBy{};
    bool spreadInherited = false;

    bool operator==(const SymbolSetting&) const = default;
};

// One exchange the session may trade on.
struct TradeSetting {
    qint64 exchangeId = 0;
    QString exchangeName{};

    bool operator==(const TradeSetting&) const = default;
};

// The three spread values that travel together.
struct SpreadParams {
    bool active = false;
    double percent = 0;
    bool rounding = false;

    bool operator==(const SpreadParams&) const = default;
};

} // namespace brakenvale
