#include "features/user_details/data/user_settings_exchange_symbols.h"

#include "core/network/api.h"
#include "core/network/api_response.h"
#include "core/network/api_type.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "features/user_details/data/user_settings_json.h"

#include <QSet>

namespace brakenvale {

QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>>
fetchUserSettingsExchangeSymbols(ApiType& api, const Api& endpoints, qint64 exchangeId) {
    QList<UserSettingsCatalogSymbol> all;
    QSet<qint64> seen;
    AdminSymbolsOptions options;
    options.pageSize = UserSettingsExchangeSymbolReaders::kPageSize;
    for (int page = 1; page <= UserSettingsExchangeSymbolReaders::kPageCeiling; ++page) {
        auto request = api.getApi(endpoints.adminSymbols(QString::number(exchangeId), page, options));
        const ApiResponse reply = co_await request;
        const SettingsReplyCheck checked = checkSettingsReply(reply.data, QString());
        if (reply.status() < 200 || reply.status() > 299 || !checked.root)
            co_return Failure(FailureKind::server, checked.failure);
        const QJsonValue data = checked.root->value(QLatin1String("data"));
        const QList<QJsonObject> records =
            jsonObjectsOf(data.isObject() ? data.toObject().value(QLatin1String("records")) : data);
        bool anyNew = false;
        for (const QJsonObject& record : records) {
            const UserSettingsCatalogSymbol symbol = UserSettingsExchangeSymbolReaders::symbolFromRecord(record);
            if (symbol.symbolId < 1 || seen.contains(symbol.symbolId))
                continue;
            seen.insert(symbol.symbolId);
            all.append(symbol);
            anyNew = true;
        }
        if (records.size() < UserSettingsExchangeSymbolReaders::kPageSize || !anyNew)
            break;
        // The server's word that no page follows ends it too, at the ceiling (exactly its pages).
        const std::optional<bool> more = data.isObject() ? pagedHasNextFromApi(data.toObject()) : std::nullopt;
        if (page == UserSettingsExchangeSymbolReaders::kPageCeiling && more.value_or(true))
            co_return Failure(FailureKind::server, cutShortText(u"The exchange has", all.size(), u"symbols"));
    }
    co_return all;
}

} // namespace brakenvale
