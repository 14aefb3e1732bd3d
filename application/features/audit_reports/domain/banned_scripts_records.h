#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One banned script: a symbol barred from trading by the exchange, an administrator or a master.
struct BanScriptEntity {
    QString symbolId{};
    qint64 symbolIdNumber = 0;
    QString exchangeName{};
    qint64 exchangeId = 0;
    QString symbol{};
    std::optional<QString> title{};
    bool banned = false;
    QString banBy{}; // as sent (not trimmed); see fromApiRecord for its default
    std::optional<QString> updatedBy{};
    std::optional<QDateTime> updatedAt{};

    // The title when not blank, else the symbol.
    QString displayTitle() const;
    // "Admin", "Master", "Exchange", or the server's own text; a row without a level is named
    // after `fallbackLevel` ("admin", "master", "exchange"; anything else gives "").
    QString displayBanBy(const QString& fallbackLevel) const;

    // A record read leniently; a blank "ban_by" read for a level takes that level's name.
    static BanScriptEntity fromApiRecord(const QJsonObject& record, const std::optional<QString>& level);

    bool operator==(const BanScriptEntity&) const = default;
};

struct BanScriptPage {
    QList<BanScriptEntity> records{};
    int totalRecordCount = 0;
    bool hasNextPage = false;

    // The reply root's "data" page, filtered by `level` when the server did not filter;
    // none when "data" is no object.
    static std::optional<BanScriptPage> fromApiRoot(const QJsonObject& root, const std::optional<QString>& level);
    bool operator==(const BanScriptPage&) const = default;
};

namespace banned_scripts {
// The server's "banBy" for a level: "ADMIN", "MASTER", "EXCHANGE", else "".
QString banByQueryFor(const QString& level);
// The records of `level` ("admin", "master", another level: the exchange's own bans; none,
// blank or "all": every record).
QList<BanScriptEntity> filterByBanType(const QList<BanScriptEntity>& records, const std::optional<QString>& level);
// The tab labels of a session and the level of a tab.
QStringList tabsFor(bool clientOrMaster);
QString levelOfTab(const QStringList& tabs, int index);
} // namespace banned_scripts

} // namespace brakenvale
