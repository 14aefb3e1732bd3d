#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace brakenvale::settings_views {

// One symbol of the administrators' symbol catalogue as the script master lists it. Rows are
// never changed in place: a changed row is a new value that replaces the old one by id.
struct ScriptMaster {
    QString id;
    QString exchange;
    QString symbol; // the display symbol
    QDateTime expiryDate;
    QString tradeAttribute; // lower case; "full" when the record has none
    bool allowTrade = false;
    QDateTime updatedAt;
    bool banned = false;
    QString banBy;

    // Banned, and by the master (the ban-by text trimmed, any letter case).
    bool isMasterBanned() const;
    ScriptMaster copyWith(QString newBanBy, bool newBanned) const;

    bool operator==(const ScriptMaster&) const = default;
};

// Reads one admin symbol record. Of each key chain the first key present (not missing, not
// null) wins, even when its text is empty; only the display symbol falls back to "symbol"
// when its text is empty. `now` stands in for an expiry or update time that does not read.
ScriptMaster scriptMasterFromAdminRecord(const QJsonObject& record, const QDateTime& now);

// The columns of the script master's exports and of its sorts.
struct ScriptMasterColumn {
    static constexpr QLatin1StringView exchange{"exchange"};
    static constexpr QLatin1StringView symbol{"symbol"};
    static constexpr QLatin1StringView expiryDate{"expiryDate"};
    static constexpr QLatin1StringView tradeAttribute{"tradeAttribute"};
    static constexpr QLatin1StringView allowTrade{"allowTrade"};
    static constexpr QLatin1StringView bannedByMaster{"bannedByMaster"};
};

// The text an export writes for one cell ("-" for a column it does not know).
QString scriptMasterCellText(const ScriptMaster& row, const QString& column);

// The rows sorted by one column (stable; equal rows keep their order): texts by character
// codes, the symbol lower-cased, flags false first; an unknown column keeps the order.
QList<ScriptMaster> sortScriptMasters(QList<ScriptMaster> rows, const QString& column, bool ascending);

// The symbol id of a row for a ban request: the id trimmed, a whole number above 0.
std::optional<qint64> scriptMasterSymbolId(const QString& id);

} // namespace brakenvale::settings_views
