// The external settings' readers: the VPN restriction, the spot-index selection and the trade
// SL/limit rows with their ids, flags and change times, over structured JSON built from the fuzz
// bytes or over a reply's text; and the rules that page, filter and save what was read.
#include "features/operations/domain/external_setting_records.h"
#include "fuzz/fuzz_support.h"

#include <cmath>

using namespace brakenvale;
using namespace brakenvale::fuzz;
using namespace brakenvale::operations;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records id symbol_id exchange_id exchange_name symbol title symbol_title "
                 "symbolTitle interval_time total_quantity trade_sl_limit_pct updated_at updated_by_name "
                 "master_restricted client_restricted");
    const QJsonObject root = fuzzObjectOrText(data, kKeys);
    const QString query = data.remaining_bytes() > 0 ? fuzzText(data, 8) : QString();

    (void)ExternalSettingVpn::fromVpnRestrictionApi(root);
    QList<SpotIndexEntry> entries;
    QList<ExternalSettingBulkOrder> rows;
    for (const QJsonObject& record : fuzzRecordObjects(root)) {
        const SpotIndexEntry entry = SpotIndexEntry::fromApiJson(record);
        (void)entry.chipLabel();
        entries.append(entry);
        if (const std::optional<ExternalSettingBulkOrder> row =
                ExternalSettingBulkOrder::fromExternalTradeLimitRecord(record)) {
            BV_FUZZ_CHECK(std::isfinite(row->tradeSlLimit));
            (void)row->displaySymbol();
            rows.append(*row);
        }
        for (auto it = record.begin(); it != record.end(); ++it) {
            (void)externalSettingFlag(it.value());
            (void)externalSettingId(it.value());
            (void)externalSettingTimeText(it.value().toString());
        }
    }
    const QList<qint64> ids = spotIndexSymbolIdsToSave(entries);
    for (const qint64 id : ids)
        BV_FUZZ_CHECK(id >= 1);
    const QList<ExternalSettingBulkOrder> paged = appendExternalSettingRows(rows, rows);
    BV_FUZZ_CHECK(paged.size() <= rows.size() * 2);
    BV_FUZZ_CHECK(filterExternalSettingRows(paged, query.toLower()).size() <= paged.size());
}
