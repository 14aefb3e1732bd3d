#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace brakenvale::settings_views {

// One symbol of the administrators' symbol catalogue as the script master lists it. Rows are
// never changed in place: a changed row is a new value that replaces the old one by id.
struct ScriptMaster {
    QString id{};
    QString exchange{};
    QString symbol{}; // the display symbol
    QDateTime expiryDate{};
    QString tradeAttribute{}; // lower case; "full" when the record has none
    bool allowTrade = false;
    QDateTime updatedAt{};
    bool banned = false;
    QString banBy{};

    // Banned, and by the master (the ban-by text trimmed, any letter case).
    bool isMasterBanned() const;
    ScriptMaster copyWith(QString newBanBy, bool newBanned) const;

    bool operator==(const ScriptMaster&) const = default;
};

// The rows of one load in load order and in display order, shared by every state made from them.
// A ban change patches its row in both orders in place and counts a revision, so a change costs
// the same with 200 rows or 20,000 (a list copied out meanwhile keeps what it had: the patch
// copies it once); a load, a filter or a sort makes new rows.
class ScriptMasterRows {
public:
    ScriptMasterRows() = default;
    ScriptMasterRows(QList<ScriptMaster> loaded, QList<ScriptMaster> shown);

    const QList<ScriptMaster>& loaded() const { return m_loaded; }
    const QList<ScriptMaster>& shown() const { return m_shown; }
    // The row of `id` as loaded, if any.
    const ScriptMaster* find(const QString& id) const;
    // Replaces the row of `row.id` in both orders and counts a revision; false (and nothing
    // counted) when no row has that id or the row is unchanged.
    bool patch(const ScriptMaster& row);
    quint64 revision() const { return m_revision; }
    // The display positions of the rows patched after `revision`, ascending and once each; none
    // when the patches since are no longer all recorded.
    std::optional<QList<int>> shownPatchedSince(quint64 revision) const;

private:
    QList<ScriptMaster> m_loaded;
    QList<ScriptMaster> m_shown;
    QHash<QString, int> m_loadedAt;
    QHash<QString, int> m_shownAt;
    quint64 m_revision = 0;
    // (revision, display position) of the latest patches; the oldest are dropped past a bound.
    QList<std::pair<quint64, int>> m_patches;
    quint64 m_droppedUpTo = 0; // the newest revision whose entry was dropped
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
