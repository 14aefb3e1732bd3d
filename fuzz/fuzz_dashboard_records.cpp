// The dashboard's readers: the order status summary, the weekly progress, the symbol-wise report
// and the exchange pages, over any JSON body or a reply's text.
#include "features/dashboard/data/dashboard_replies.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records items id name exchange exchange_name symbol sequence is_active "
                 "is_deleted hasNextPage total executed pending cancelled rejected orders trades days day date "
                 "volume turnover count buy sell pnl top");
    const QJsonValue body = fuzzBody(data, kKeys);

    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)dashboard_readers::orderStatusSummary(value);
        (void)dashboard_readers::weeklyProgress(value);
        (void)dashboard_readers::symbolReport(value);
        const Result<dashboard_readers::ExchangePageRead> page = dashboard_readers::exchangePage(value);
        if (!page.isFailure()) {
            BV_FUZZ_CHECK(page.value().kept.size() == page.value().keptSequence.size());
            BV_FUZZ_CHECK(page.value().kept.size() <= page.value().rawCount);
        }
    }
}
