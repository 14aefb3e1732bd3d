#pragma once

#include "features/account_stream/domain/exchange_symbol_filter.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::operations {

// Whether masters and whether clients are barred from trading through a VPN.
struct ExternalSettingVpn {
    bool masterRestriction = false;
    bool clientRestriction = false;

    // "master_restricted" and "client_restricted", each read leniently.
    static ExternalSettingVpn fromVpnRestrictionApi(const QJsonObject& json);
    bool operator==(const ExternalSettingVpn&) const = default;
};

// One symbol of the spot-index selection; saved by its symbol id.
struct SpotIndexEntry {
    qint64 id = 0; // 0 for an entry not yet saved
    qint64 symbolId = 0;
    QString symbol{};
    QString title{};
    qint64 exchangeId = 0;
    QString exchangeName{};

    // The title (else the symbol), after the exchange name and a blank when there is one.
    QString chipLabel() const;
    static SpotIndexEntry fromApiJson(const QJsonObject& json);
    bool operator==(const SpotIndexEntry&) const = default;
};

// One row of the trade SL/limit list, keyed by "<symbol id>_<exchange id>" when both are known.
struct ExternalSettingBulkOrder {
    QString id{};
    QString symbolId{};
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    qint64 intervalTime = 0;
    qint64 totalQuantity = 0;
    double tradeSlLimit = 0;
    QString updatedOn{}; // already formatted for display
    QString updatedBy{};

    // The title trimmed, else the symbol trimmed.
    QString displaySymbol() const;
    // None when "interval_time" is neither a number nor absent/null: the reply cannot be read.
    static std::optional<ExternalSettingBulkOrder> fromExternalTradeLimitRecord(const QJsonObject& json);
    bool operator==(const ExternalSettingBulkOrder&) const = default;
};

struct ExternalSettingData {
    QList<ExternalSettingBulkOrder> bulkOrders{};
    ExternalSettingVpn vpnRestriction{};
    QList<SpotIndexEntry> spotIndexEntries{};
    bool operator==(const ExternalSettingData&) const = default;
};

// One choice of the trade SL/limit exchange dropdown: the exchange's id in decimal and its name.
struct ExternalSettingExchangeOption {
    QString id{};
    QString name{};
    bool operator==(const ExternalSettingExchangeOption&) const = default;
};

struct ExternalSettingLoadResult {
    ExternalSettingData data{};
    QList<ExternalSettingExchangeOption> exchangeOptions{};
    int page = 1;
    bool hasMore = false;
    bool operator==(const ExternalSettingLoadResult&) const = default;
};

// A change time for display: an ISO 8601 text as local "dd/MM/yy | hh:mm:ss AM"; an empty text
// stays empty and any other text is shown as received.
QString externalSettingTimeText(const QString& text);

// The lenient readers of these replies: a flag is true for a non-zero number or the text "true",
// "1" or "yes" (any case); an id is a whole number or its untrimmed text, 0 otherwise.
bool externalSettingFlag(const QJsonValue& value);
qint64 externalSettingId(const QJsonValue& value);

// The rows the trade SL/limit search shows: all for an empty query, otherwise those whose
// display symbol or symbol code, lower-cased, contains the (lower-cased) query.
QList<ExternalSettingBulkOrder> filterExternalSettingRows(const QList<ExternalSettingBulkOrder>& rows,
                                                          const QString& lowerQuery);

// New rows after the loaded ones: a row of a known id replaces it in place, others are appended.
QList<ExternalSettingBulkOrder> appendExternalSettingRows(const QList<ExternalSettingBulkOrder>& existing,
                                                          const QList<ExternalSettingBulkOrder>& incoming);

// The spot-index symbol ids to save: entry order, ids below 1 and repeats left out.
QList<qint64> spotIndexSymbolIdsToSave(const QList<SpotIndexEntry>& entries);

// The option a picked label names: by display label or by the label map's symbol, then both
// again ignoring case.
std::optional<SymbolFilterOption> findSpotIndexSymbolOption(const QList<SymbolFilterOption>& options,
                                                            const QString& label);

// The entries with the picked labels of `exchangeName` that resolve to a new symbol id appended
// in label order (unchanged when the exchange is blank or nothing new resolves).
QList<SpotIndexEntry> mergePendingSpotIndexSymbols(const QList<SpotIndexEntry>& entries,
                                                   const QList<SymbolFilterOption>& options,
                                                   const QStringList& pendingLabels, const QString& exchangeName);

} // namespace brakenvale::operations
