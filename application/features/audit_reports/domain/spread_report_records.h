#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// One row of the spread report: a symbol's spread for one exchange and master.
struct SpraedReportEntity {
    QString identifier{}; // "id", "master_profile_id" and "symbol_id" joined by "_"
    QString exchangeName{};
    QString symbol{};
    QString spread{}; // the spread's text (2 as "2.00", 2.5 as "2.5", a text as sent, none "0")
    bool useFloorCeiling = false;

    static SpraedReportEntity fromApiRecord(const QJsonObject& record);
    bool operator==(const SpraedReportEntity&) const = default;
};

struct SpraedReportPage {
    QList<SpraedReportEntity> rows{};
    int pageNumber = 1;
    int pageSize = 100;
    int totalRecordCount = 0;
    bool hasNextPage = false;
    static SpraedReportPage fromApiData(const QJsonObject& data);
};

namespace spread_report {
QString formatSpread(const QJsonValue& value);
bool asBool(const QJsonValue& value);
// The spread as the table's number (0 when the text is no number).
double spreadNumber(const QString& text);

// One page (from 1) of the trade settings as (exchange name, exchange id) pairs, 100 rows long.
using TradeSettingExchangePage = std::function<QCoro::Task<Result<QList<QPair<QString, qint64>>>>(int page)>;
inline constexpr int kTradeSettingPageSize = 100;
inline constexpr int kTradeSettingPageCap = 500;
// The exchange names of the trade settings, when the exchange filter gives none: pages read in
// turn until a short page, a failed one (the names so far stay), a page that adds no name, or
// the cap. Every named row with an id above 0 counts once; `ids` takes its upper-cased name and
// id. The names sorted by their lower-cased form.
QCoro::Task<QStringList> exchangesFromTradeSettings(TradeSettingExchangePage page,
                                                    std::shared_ptr<QHash<QString, qint64>> ids);
} // namespace spread_report

} // namespace brakenvale
