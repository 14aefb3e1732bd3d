#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::settings_views {

// One symbol of the script-quantity settings reply.
struct ScriptQuantitySettingsSymbol {
    qint64 symbolId = 0;
    QString symbol{};
    QString title{};
    QString type{};
    bool qtyEnabled = false;
    bool lotEnabled = false;
    double breakQuantity = 0;
    bool breakQuantityEnabled = false;
    double quantityMax = 0;
    bool quantityMaxEnabled = false;
    double breakUpLot = 0;
    bool breakUpLotEnabled = false;
    double lotMax = 0;
    bool lotMaxEnabled = false;
    double lotSize = 0;
    bool operator==(const ScriptQuantitySettingsSymbol&) const = default;
};

struct ScriptQuantitySettingsGroup {
    qint64 groupId = 0;
    QString groupName{};
    QList<ScriptQuantitySettingsSymbol> symbols{};
    bool operator==(const ScriptQuantitySettingsGroup&) const = default;
};

struct ScriptQuantitySettingsExchange {
    qint64 exchangeId = 0; // 0 when unknown
    QString exchangeName{};
    QList<ScriptQuantitySettingsGroup> groups{};
    bool operator==(const ScriptQuantitySettingsExchange&) const = default;
};

struct ScriptQuantitySettings {
    qint64 profileId = 0;
    QList<ScriptQuantitySettingsExchange> exchanges{}; // reply order
    bool operator==(const ScriptQuantitySettings&) const = default;
};

// One row of the script quantity view; `type` always agrees with `isQuantity`.
struct ScriptQuantity {
    QString id{};
    QString symbol{};
    QString title{};
    QString type{}; // "QUANTITY" or "LOT"
    bool isQuantity = false;
    double breakupQty = 0;
    double maxQty = 0;
    double breakupLot = 0;
    double maxLot = 0;
    double lotSize = 0;

    QString displaySymbol() const;
    double displayBreakup() const { return isQuantity ? breakupQty : breakupLot; }
    double displayMax() const { return isQuantity ? maxQty : maxLot; }
    QJsonObject toJson() const;
    bool operator==(const ScriptQuantity&) const = default;
};

// A client's exchanges (sorted) and the one group each of them has.
struct ScriptQuantityClientFilterData {
    QStringList exchanges{};
    QMap<QString, QString> exchangeGroups{};

    // The group of the first key that, trimmed and upper-cased, equals the exchange so treated.
    std::optional<QString> groupForExchange(const QString& exchange) const;
    bool operator==(const ScriptQuantityClientFilterData&) const = default;
};

// Names compared trimmed and upper-cased.
bool scriptQuantityNamesMatch(const QString& a, const QString& b);
// Names ordered by their lower-case forms.
QStringList scriptQuantitySortedNames(QStringList names);

// The settings reply: "success" true with a "data" object, else the server's message (or the
// fallback text). The status code plays no part: a transport failure has no "success".
Result<ScriptQuantitySettings> readScriptQuantitySettingsReply(const QJsonValue& body);
// The "data" object, read leniently.
ScriptQuantitySettings readScriptQuantitySettingsData(const QJsonObject& data);

// A settings symbol as a view row: traded by quantity exactly when its qty flag holds.
ScriptQuantity scriptQuantityFromSettingsSymbol(const ScriptQuantitySettingsSymbol& symbol);

// Rows ordered by upper-cased display symbol (plain code-unit order), a new list.
QList<ScriptQuantity> scriptQuantitiesSortedBySymbol(QList<ScriptQuantity> rows);

// The live script quantity messages laid over the view's rows.
class ScriptQuantityStreamPatch {
public:
    // True when the id is above 0 and the profile text, trimmed, is that id in decimal.
    static bool profileMatches(const std::optional<QString>& profileUserId, qint64 profileId);
    // The rows with every row whose numeric id has a patch replaced (a later patch for a symbol
    // wins); the very list given when nothing was replaced.
    static QList<ScriptQuantity> patchQuantities(const QList<ScriptQuantityStreamSymbolPatch>& patches,
                                                 const QList<ScriptQuantity>& rows);
};

} // namespace brakenvale::settings_views
