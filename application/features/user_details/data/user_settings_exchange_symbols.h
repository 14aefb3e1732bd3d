#pragma once

#include "core/errors/result.h"
#include "features/user_details/domain/user_settings_catalog_symbol.h"

#include <QCoroTask>
#include <QJsonObject>

namespace brakenvale {

class Api;
class ApiType;

struct UserSettingsExchangeSymbolReaders {
    static constexpr int kPageSize = 100;
    static constexpr int kPageCeiling = 50;
    // One administrator symbol record with the margins the trade margin tab falls back on; the
    // brokerage tab reads the same list.
    static UserSettingsCatalogSymbol symbolFromRecord(const QJsonObject& record);
};

// Every symbol of one exchange from the administrator's symbol list, open or not, in pages of
// 100 one after another: a short page, an empty page or one with nothing new ends the read, at
// most 50 pages. A failed page fails the read with the server's message.
QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>>
fetchUserSettingsExchangeSymbols(ApiType& api, const Api& endpoints, qint64 exchangeId);

} // namespace brakenvale
