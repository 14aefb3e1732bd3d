// The trading endpoints' contracts' fixture and the requests both of its tables send: the
// administrator's manual trade and the client's binary ticket.
#pragma once

#include "features/binary_trading/data/binary_remote_data_source.h"
#include "features/trades/data/manual_trade_remote_data_source.h"
#include "features/trades/domain/manual_trade.h"
#include "sandbox/sandbox_catalogue.h"
#include "tests/contract/contract_rows.h"

#include <QDateTime>
#include <QJsonObject>

namespace brakenvale::test {

class TradingContract : public ContractFixture {};
// What the administrator's manual trade form sends.
inline PlaceManualTradeParams manualTrade() {
    const QString today = QDateTime::currentDateTime().toString("yyyy-MM-dd");
    return PlaceManualTradeParams{.profileId = 5,
                                  .exchangeId = 2,
                                  .symbol = "GOLD",
                                  .side = "BUY",
                                  .quantity = "100",
                                  .price = "1000.5",
                                  .isBrokerageCalculated = true,
                                  .tradeDate = today,
                                  .tradeTime = "10:15:00",
                                  .executionDate = today,
                                  .executionTime = "10:15:01",
                                  .remark = "phone order",
                                  .deviceId = {},
                                  .deviceType = {},
                                  .ipAddress = {}};
}

// The first symbol of the binary exchange.
inline qint64 binarySymbolId() {
    for (const sandbox::CatalogueSymbol& symbol : sandbox::catalogueSymbols())
        if (symbol.exchangeId == 4)
            return symbol.id;
    return 0;
}

// What the binary ticket sends for an UP trade of 500 on the first binary symbol.
inline QJsonObject binaryTicket() {
    return binary::binary_readers::placeBody(binary::PlaceBinaryTradeParams{
        .symbolId = binarySymbolId(), .timeframeId = 1, .direction = "UP", .amount = 500});
}
} // namespace brakenvale::test
