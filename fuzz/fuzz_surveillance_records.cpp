// The surveillance readers: the alerts page and its alerts, clients and trades, an alert as the
// live stream carries it, and the settings list, over structured JSON built from the fuzz bytes
// or over a reply's text (the seeds are the sandbox's replies).
#include "features/surveillance/domain/live_surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert.h"
#include "features/surveillance/domain/surveillance_setting.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::surveillance;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("data records alerts settings count type requestType scope id alertId client clients trades trade "
                 "profile_id profileId username symbol symbolName symbolTitle exchangeName quantity qty price pnl "
                 "tradeFrequencyLimit timeFrameSeconds exchangeTimeGapSeconds qtyThreshold isActive createdAt "
                 "updatedAt executed_at totalRecordCount pageNumber pageSize severity status");
    const QDateTime now = fuzzNow();
    const auto [root, inner] = fuzzReply(data, kKeys);

    (void)SurveillanceAlertPage::fromJson(inner);
    (void)SurveillanceAlert::fromJson(root);
    (void)SurveillanceClient::fromJson(root);
    (void)SurveillanceTrade::fromJson(root);
    (void)LiveSurveillanceAlert::fromWsData(inner, now);
    const SurveillanceSettingList settings = SurveillanceSettingList::fromJson(inner);
    for (const SurveillanceSetting& setting : settings.settings) {
        (void)setting.exchangeLabel();
        (void)setting.symbolLabel();
    }
    (void)SurveillanceSetting::fromJson(root);
}
