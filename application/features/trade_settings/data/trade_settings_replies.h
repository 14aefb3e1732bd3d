#pragma once

#include "core/errors/result.h"
#include "core/utils/paged_list_result.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/trade_settings/domain/group_records.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::trade_settings {

// The readers of the trade settings' and symbol groups' replies, apart from their requests:
// `status` is the reply's HTTP status (0 when none came) and `body` its JSON, any value.

// The groups overview, and the groups of one exchange (each row carrying the exchange's group
// count, "data"."meta"."total" or the rows read). A read needs status 200, an object and no
// "success" that is false; a group row that cannot be read refuses the list.
Result<QList<Group>> groupsFromReply(int status, const QJsonValue& body);
Result<QList<Group>> exchangeGroupsFromReply(int status, const QJsonValue& body, const QString& exchangeName);
// The outcome of a group's create, update and delete.
Result<bool> groupAddedFromReply(int status, const QJsonValue& body);
Result<QString> groupUpdatedFromReply(int status, const QJsonValue& body);
Result<QString> groupDeletedFromReply(int status, const QJsonValue& body);

// One page of a group's symbols: the symbols, how many records the page held, the page size it
// states (else the records it held; `defaultPageSize` when neither is above 0) and the total it
// states (none when absent, unreadable or below 0).
struct GroupSymbolsPage {
    QList<GroupSymbol> symbols{};
    qsizetype recordCount = 0;
    qint64 pageSize = 0;
    std::optional<qint64> total{};
};
Result<GroupSymbolsPage> groupSymbolsPageFromReply(int status, const QJsonValue& body, const QString& exchangeId,
                                                   const QString& groupId, qint64 defaultPageSize);
Result<QString> groupSymbolUpdatedFromReply(int status, const QJsonValue& body);
Result<QString> groupSymbolsImportedFromReply(int status, const QJsonValue& body);

// A bulk update's reply (accepted with status 200 and "success"), a single save's (a 2xx whose
// "success" is not false), the exchanges' trade settings page and one exchange's symbols page
// (its total none when absent, unreadable, below 0 or beyond an int).
Result<TradeSettingsBulkUpdateResult> tradeBulkReply(int status, const QJsonValue& body);
Result<Unit> tradeSaveReply(int status, const QJsonValue& body);
Result<QList<TradeSetting>> tradeSettingsFromReply(int status, const QJsonValue& body);
Result<PagedListResult<TradeSetting>> tradeSettingsSymbolsPageFromReply(int status, const QJsonValue& body,
                                                                        int pageNumber, int pageSize);
// The exchange list the trade settings choose from, in the exchanges' order.
Result<QList<ExchangeModel>> exchangeSettingsFromReply(int status, const QJsonValue& body);

} // namespace brakenvale::trade_settings
