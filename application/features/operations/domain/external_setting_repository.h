#pragma once

#include "core/errors/result.h"
#include "features/operations/domain/external_setting_records.h"

#include <QCoroTask>
#include <QStringList>

namespace brakenvale::operations {

// The external settings page's reads and writes. Every failure carries the text shown as it is
// ("Exception: …" for the server's refusals, "FormatException: …" for replies without data).
class ExternalSettingRepository {
public:
    virtual ~ExternalSettingRepository() = default;

    // One trade SL/limit page of an exchange (none for a blank id) with the VPN restriction, the
    // spot-index selection and the trade SL/limit exchanges; more when the page was full.
    virtual QCoro::Task<Result<ExternalSettingLoadResult>> loadExternalSettingData(QString exchangeId, int page) = 0;
    virtual QCoro::Task<Result<ExternalSettingVpn>> putVpnRestriction(bool client, bool master) = 0;
    virtual QCoro::Task<Result<QList<SpotIndexEntry>>> putSpotIndexSelection(QList<qint64> symbolIds) = 0;
    virtual QCoro::Task<Result<QStringList>> getSpotIndexExchanges() = 0;
    virtual QCoro::Task<Result<QList<SymbolFilterOption>>> getSpotIndexSymbols(QString exchange) = 0;
    // Every row gets the same percentage; a row without a whole-number symbol id sends nothing.
    virtual QCoro::Task<Result<Unit>> putTradeLimitRows(QList<ExternalSettingBulkOrder> rows, double percentage) = 0;
};

} // namespace brakenvale::operations
