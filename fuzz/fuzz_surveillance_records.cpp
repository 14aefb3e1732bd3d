// The surveillance readers: the alerts page and its alerts, clients and trades, an alert as the
// live stream carries it with the stream's frames, and the settings list, over structured JSON built from the fuzz
// bytes or over a reply's text (the seeds are the sandbox's replies).
#include "core/ws_service/ws_frame.h"
#include "features/surveillance/domain/live_surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert.h"
#include "features/surveillance/domain/surveillance_frame_reader.h"
#include "features/surveillance/domain/surveillance_setting.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::surveillance;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys = fuzzKeys(
        "data records alerts settings count type requestType scope id alertId client clients trades trade "
        "profile_id profileId username symbol symbolName symbolTitle exchangeName quantity qty price pnl "
        "tradeFrequencyLimit timeFrameSeconds exchangeTimeGapSeconds qtyThreshold isActive createdAt "
        "updatedAt executed_at totalRecordCount pageNumber pageSize severity status event ping surveillance_alert");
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

    // The stream's frames: the reply as an object, as its text, and the bytes left as text. Only
    // an alert carries data, and an object and its text read alike.
    const QString text = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
    const SurveillanceFrame fromObject = readSurveillanceFrame(WsFrame::fromObject(root));
    const SurveillanceFrame fromText = readSurveillanceFrame(WsFrame::fromText(text));
    BV_FUZZ_CHECK(fromObject.kind == fromText.kind);
    for (const SurveillanceFrame& frame : {fromObject, readSurveillanceFrame(WsFrame::fromText(fuzzText(data, 256))),
                                           readSurveillanceFrame(WsFrame::fromList(QJsonArray{root}))}) {
        BV_FUZZ_CHECK(frame.kind == SurveillanceFrame::Kind::alert || frame.alertData.isEmpty());
        if (frame.kind == SurveillanceFrame::Kind::alert)
            (void)LiveSurveillanceAlert::fromWsData(frame.alertData, now);
    }
}
