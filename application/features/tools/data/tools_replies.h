#pragma once

#include "core/errors/result.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/tools/domain/market_timing_records.h"
#include "features/tools/domain/tools_records.h"

#include <QJsonValue>
#include <QList>
#include <QString>

namespace brakenvale::tools {

// The readers of the tools' replies, apart from their requests. A market timing reply reads
// when it is an object with "success" true; else its message, or the read's fixed `fallback`.

// The active, not deleted exchanges with an id and a name of one page of the exchange list.
Result<QList<ExchangeModel>> marketExchangesFromReply(const QJsonValue& body, const char* fallback);
// The session slots of an exchange ("data" a list), deleted ones left out.
Result<QList<exchange_settings::ExchangeSessionSlot>> marketSessionSlotsFromReply(const QJsonValue& body);

// An open exchange of a page: its name, its order, and what tells a repeated page (the whole id,
// else "#" and the name).
struct OpenExchangeRecord {
    QString key{};
    double sequence = 0;
    QString name{};
};
Result<QList<OpenExchangeRecord>> openExchangesFromReply(const QJsonValue& body);
// The holidays of a month: those whose start reads as a day, deleted ones left out.
Result<QList<MarketHoliday>> marketHolidaysFromReply(const QJsonValue& body);

// The total volume of `exchangeName`: "data" when "success" is true.
Result<TotalVolumeEntity> totalVolumeFromReply(const QJsonValue& body, const QString& exchangeName);

} // namespace brakenvale::tools
