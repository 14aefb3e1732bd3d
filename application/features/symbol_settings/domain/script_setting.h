#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::symbol_settings {

// One row of the ban-script and split-script tables, built from an administrator's symbol.
struct ScriptSetting {
    QString id{}; // the symbol id as decimal text
    QString symbol{};
    std::optional<QString> title{};
    QString updatedOn{};
    QString updatedBy{};
    // In a ban row: the symbol is banned. In a split row: it is shown in watchlists.
    bool isBanned = false;
    std::optional<QString> closeDate{};
    std::optional<QString> cutDate{};
    std::optional<QString> banBy{};     // "Exchange", "Admin", "Master" or the server's own text
    std::optional<QString> banByType{}; // "EXCHANGE", "ADMIN", "MASTER" or the server's text upper-cased
    std::optional<QString> exchangeName{};

    QString displayTitle() const;
    // Empty unless banned; else the label of the type, of the text, "Exchange" for the row's own
    // exchange name, or the text itself.
    QString displayBanBy() const;
    QJsonObject toJson() const;

    // A ban row (who banned it, normalised) and a split row (no ban fields).
    static ScriptSetting fromSymbolSettingForBan(const SymbolSetting& setting);
    static ScriptSetting fromSymbolSetting(const SymbolSetting& setting);
    // Upper-cased; "OPERATION" and the exchange's own name are "EXCHANGE".
    static QString normalizeBanByType(const QString& text, const QString& exchangeName);

    bool operator==(const ScriptSetting&) const = default;
};

// A contract that expires mapped to the one that replaces it.
struct RolloverMapping {
    qint64 id = 0;
    qint64 exchangeId = 0;
    QString exchangeName{};
    qint64 fromSymbolId = 0;
    QString fromSymbol{};
    qint64 toSymbolId = 0;
    QString toSymbol{};
    bool isActive = false; // only a JSON true
    std::optional<QString> effectiveFrom{};
    std::optional<QString> effectiveTo{};
    QString notes{};
    qint64 updatedBy = 0;
    QString updatedAt{};

    static RolloverMapping fromJson(const QJsonObject& json);
    bool operator==(const RolloverMapping&) const = default;
};

// One row of the bonus and dividend tables: a client's position before and after the effect.
struct BonusDividendEntry {
    QString id{};
    QString username{};
    QString symbol{};
    double netQty = 0;
    double closePrice = 0;
    QString ratio{};
    double afterEffectNetQty = 0;
    double effectPrice = 0;

    // The built-in rows the two tables show; no request stands behind them.
    static QList<BonusDividendEntry> bonusSamples();
    static QList<BonusDividendEntry> dividendSamples();
    bool operator==(const BonusDividendEntry&) const = default;
};

// 0 for NIFTY, 1 for BANKNIFTY, 2 for FINNIFTY, 3 for anything else: the longest name that the
// symbol or else the title begins with, after dropping blanks, "-", "_" and "/" and upper-casing.
int banScriptNsePriorityRank(const QString& symbol, const std::optional<QString>& title);
// The ban rows of NSE with the index contracts first (by rank, then by the display title
// lower-cased); any other exchange's rows, and fewer than two rows, come back as given.
QList<ScriptSetting> sortBanScriptSymbolsForNse(const QList<ScriptSetting>& rows,
                                                const std::optional<QString>& exchangeName);

} // namespace brakenvale::symbol_settings
