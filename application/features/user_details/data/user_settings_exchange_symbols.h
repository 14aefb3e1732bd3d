#pragma once

#include "core/errors/result.h"
#include "features/user_details/domain/user_settings_catalog_symbol.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <functional>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

struct UserSettingsExchangeSymbolReaders {
    static constexpr int kPageSize = 100;
    static constexpr int kPageCeiling = 50;
    // One administrator symbol record with the margins the trade margin tab falls back on; the
    // brokerage tab reads the same list.
    static UserSettingsCatalogSymbol symbolFromRecord(const QJsonObject& record);
    // One page of the administrator's symbol list: its symbols, how many records it held and the
    // server's word on another page (none when it says nothing). A status outside 2xx or a reply
    // that is no success is refused with its message, else "Failed to fetch symbols (<status>).".
    struct Page {
        QList<UserSettingsCatalogSymbol> symbols{};
        qsizetype recordCount = 0;
        std::optional<bool> more{};
    };
    static Result<Page> pageFromReply(int status, const QJsonValue& body);
};

// Every symbol of one exchange from the administrator's symbol list, open or not, in pages of
// 100 one after another: a short page, an empty page or one with nothing new ends the read, at
// most 50 pages. A failed page fails the read with the server's message. Once `stillWanted` (when
// given, asked after every page) answers false the read ends with the cancelled failure and asks
// for no further page.
QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>>
fetchUserSettingsExchangeSymbols(ApiType& api, const Api& endpoints, qint64 exchangeId,
                                 std::function<bool()> stillWanted = {});

} // namespace brakenvale
