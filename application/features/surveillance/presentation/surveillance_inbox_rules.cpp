/*
 * Decides what a live alert means for the inbox without changing the inbox itself.
 * surveillanceLiveOutcome() first turns away alerts without an identity, then applies the filters,
 * and only then searches the caller's rows for a match. The other functions build the row of a
 * live alert and pair it with the stored alert that later takes its place.
 */
#include "features/surveillance/presentation/surveillance_inbox_rules.h"

namespace brakenvale::surveillance {

bool surveillanceLiveMatches(const LiveSurveillanceAlert& alert, const SurveillanceInboxApplied& applied) {
    if (applied.datesApplied) {
        // The bounds are calendar days in local time and both are inclusive: with from and to on
        // the 5th, an alert at 23:59 local time on the 5th still passes.
        const QDate day = alert.createdAt.toLocalTime().date();
        if (applied.from && day < *applied.from)
            return false;
        if (applied.to && day > *applied.to)
            return false;
    }
    const QString exchange = applied.exchange.trimmed().toUpper();
    if (!exchange.isEmpty() && alert.exchange.trimmed().toUpper() != exchange)
        return false;
    const QString symbol = applied.symbol.trimmed().toUpper();
    if (!symbol.isEmpty()) {
        const QString script = alert.script.trimmed().toUpper();
        // The title has to equal the filter, while the script need only contain it: "GOLD" accepts
        // the script "GOLD24FEB", but not the title "GOLD MINI" on an unrelated script.
        if (alert.symbolTitle.trimmed().toUpper() != symbol && script != symbol && !script.contains(symbol))
            return false;
    }
    return true;
}

bool surveillanceSameAlert(const SurveillanceAlert& row, const LiveSurveillanceAlert& live) {
    if (live.id > 0 && row.id == live.id)
        return true;
    // The content decides here because a stored row can carry another id than the one made from
    // the live alert's key. A row without a creation time cannot match this way.
    return !live.dedupKey.isEmpty() && row.message == live.message && row.alertType == live.alertType &&
           row.createdAt && *row.createdAt == live.createdAt;
}

SurveillanceAlert surveillanceAlertFromLive(const LiveSurveillanceAlert& live) {
    SurveillanceAlert a;
    a.id = live.id;
    a.alertType = live.alertType;
    a.message = live.message;
    a.exchange = live.exchange;
    a.script = live.script;
    a.symbolTitle = live.symbolTitle;
    a.createdAt = live.createdAt;
    a.updatedAt = live.createdAt;
    a.clients = live.clients;
    a.clientCount = a.clients.size();
    a.investigateStatus = QStringLiteral("NEW");
    a.isRead = live.isRead;
    return a;
}

bool surveillanceIsStandIn(const LiveSurveillanceAlert& live) {
    return !live.dedupKey.isEmpty() && live.id == surveillanceDedupId(live.dedupKey);
}

bool surveillanceStandsFor(const SurveillanceAlert& standIn, const SurveillanceAlert& stored) {
    return standIn.id != stored.id && standIn.message == stored.message && standIn.alertType == stored.alertType &&
           standIn.createdAt && stored.createdAt && *standIn.createdAt == *stored.createdAt;
}

SurveillanceLiveOutcome
surveillanceLiveOutcome(const LiveSurveillanceAlert& live, const SurveillanceInboxApplied& applied,
                        const std::function<bool(const std::function<bool(const SurveillanceAlert&)>&)>& anyRow) {
    if (live.id < 1 && live.dedupKey.isEmpty())
        return SurveillanceLiveOutcome::ignored;
    if (!surveillanceLiveMatches(live, applied))
        return SurveillanceLiveOutcome::ignored;
    // Without a row visitor nothing can match, so the alert counts as inserted.
    const bool duplicate =
        anyRow && anyRow([&live](const SurveillanceAlert& row) { return surveillanceSameAlert(row, live); });
    return duplicate ? SurveillanceLiveOutcome::duplicate : SurveillanceLiveOutcome::inserted;
}

} // namespace brakenvale::surveillance
