#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;

// The symbol groups of one server: created from the catalogue on first use, then changed by
// the routes.
class GroupDesk : public QObject {
    Q_OBJECT
public:
    explicit GroupDesk(QObject* parent = nullptr);

    // Every group symbol page is full, names no total and never ends.
    bool endlessSymbolPages = false;

    struct StoredGroup {
        qint64 id = 0;
        qint64 exchangeId = 0;
        QString name{};
        bool isDefault = false;
        bool isHidden = false;
    };
    bool seeded = false;
    QList<StoredGroup> groups;
    qint64 nextGroupId = 90'001;
    // The limits written per group and symbol ("<group>/<symbol>").
    QHash<QString, QJsonObject> symbolLimits;
};

GroupDesk* groupDesk(SandboxServer& server);

// A group of an exchange (`groupId` 0: the exchange's default group); none when the server holds
// no such group, or no group desk.
std::optional<GroupDesk::StoredGroup> groupOfExchange(SandboxServer& server, qint64 exchangeId, qint64 groupId);
// A group's symbol records as its symbols route answers them ("id", "symbol_name", "type" and the
// four limits, the written ones over the seeded); empty for a group the server does not hold.
QList<QJsonObject> groupSymbolList(SandboxServer& server, qint64 exchangeId, qint64 groupId);
// One symbol's record in a group, as above; none when the group does not hold the symbol.
std::optional<QJsonObject> groupSymbolLimits(SandboxServer& server, qint64 exchangeId, qint64 groupId, qint64 symbolId);

// The administrator's symbol groups over the catalogue's listed exchanges (Operations):
// - GET "/admin/groups/overview": per exchange its groups and their count;
// - GET, POST "/admin/groups/{exchange}/groups" and PUT, DELETE "…/groups/{group}": NSE_X (the
//   default) to NSE_5X with ids 11 to 15 on NSE, two groups on the other exchanges, none on
//   BINARY; names are required and unique per exchange;
// - GET "…/groups/{group}/symbols" (pages of "pageSize", at most 500): the exchange's symbols,
//   1,200 at most (CE/PE's groups have 1,200), each with its four limits;
// - PUT "…/symbols/{symbol}": the limits, whole numbers of at least 0;
// - POST "…/symbols/import-csv" (multipart "file"): rows "symbol_name,quantity_max,lot_max,
//   break_quantity,break_up_lot" after a header; rows naming no symbol of the group, or with
//   limits that are no whole numbers, are reported by line and left out.
// Test control: POST "/api/v1/test/groups" with "endless_symbol_pages".
void registerGroupRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
