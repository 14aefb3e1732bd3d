#pragma once

#include "core/errors/result.h"
#include "core/utils/paged_list_result.h"
#include "features/symbol_settings/domain/symbol_settings_types.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::symbol_settings {

// One row of the date settings table, every text ready for display (dates as dd/MM/yyyy).
struct DateSetting {
    QString id{};
    QString exchange{};
    QString symbol{}; // the title when there is one
    QString expiryDate{};
    QString launchDate{};
    QString closeDate{};
    QString cutDate{};
    QString updatedOn{}; // "—" when unknown
    QString updatedBy{}; // "—" when unknown

    static DateSetting fromJson(const QJsonObject& record);
    QJsonObject toJson() const;
    bool operator==(const DateSetting&) const = default;
};

// The date settings' reads and writes. Messages of failures are the ones shown: "Exception: "
// and the reason.
class DateSettingsRepository {
public:
    virtual ~DateSettingsRepository() = default;
    // One page of 100 rows of an exchange; the page's record count decides whether more exist.
    virtual QCoro::Task<Result<PagedListResult<DateSetting>>> getDateSettings(QString exchange, int pageNumber,
                                                                              QString search) = 0;
    // The given dates on every symbol of `symbolIds` (row ids; blank and non-numeric ones skipped).
    virtual QCoro::Task<Result<bool>> updateDateSettings(QString exchange, QStringList symbolIds,
                                                         SymbolBulkDates dates) = 0;
};

} // namespace brakenvale::symbol_settings
