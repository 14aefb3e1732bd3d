#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale::symbol_settings {

// One row of the ban-script and split-script tables, built from an administrator's symbol.
struct ScriptSetting {
    QString id; // the symbol id as decimal text
    QString symbol;
    std::optional<QString> title;
    QString updatedOn;
    QString updatedBy;
    // In a ban row: the symbol is banned. In a split row: it is shown in watchlists.
    bool isBanned = false;
    std::optional<QString> closeDate;
    std::optional<QString> cutDate;
    std::optional<QString> banBy;     // "Exchange", "Admin", "Master" or the server's own text
    std::optional<QString> banByType; // "EXCHANGE", "ADMIN", "MASTER" or the server's text upper-cased
    std::optional<QString> exchangeName;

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
    QString exchangeName;
    qint64 fromSymbolId = 0;
    QString fromSymbol;
    qint64 toSymbolId = 0;
    QString toSymbol;
    bool isActive = false; // only a JSON true
    std::optional<QString> effectiveFrom;
    std::optional<QString> effectiveTo;
    QString notes;
    qint64 updatedBy = 0;
    QString updatedAt;

    static RolloverMapping fromJson(const QJsonObject& json);
    bool operator==(const RolloverMapping&) const = default;
};

} // namespace brakenvale::symbol_settings
