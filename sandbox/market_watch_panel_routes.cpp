/*
 * Answers the market watch's panels with made-up data and keeps next to none of it. A notification
 * is worked out from its index and the time the routes were registered, so the paging route builds
 * just the records of the page asked for. A posted announcement is not stored either: it gets the
 * next number, goes out through the server's account stream if there is one, and is answered with
 * the count of deliveries.
 */
#include "sandbox/market_watch_panel_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/account_stream.h"
#include "sandbox/sandbox_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <optional>

namespace brakenvale::sandbox {

namespace {

constexpr int kNotificationCount = 32;

// Builds the same record for the same index and start, so pages fetched at different times fit
// together. Index 5 is kind 1, "Order executed", with the id "sandbox-notification-6" and a time
// 15 hours before the start.
QJsonObject sandboxNotification(int index, const QDateTime& start) {
    static const char* const kTitles[] = {"Margin call", "Order executed", "Funds added", "Price alert"};
    static const char* const kBodies[] = {"Your margin use is above 80%.", "Your order was filled in full.",
                                          "A credit reached your wallet.", "GOLD crossed the level you set."};
    const int kind = index % 4;
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("sandbox-notification-%1").arg(index + 1)},
        {QStringLiteral("title"), QString::fromLatin1(kTitles[kind])},
        {QStringLiteral("body"), QString::fromLatin1(kBodies[kind])},
        {QStringLiteral("category"), QStringLiteral("account")},
        // Three hours apart, newest first: today, yesterday and the days before.
        {QStringLiteral("created_at"), start.addSecs(-qint64(index) * 3 * 3600).toUTC().toString(Qt::ISODate)},
        {QStringLiteral("priority"), QStringLiteral("normal")},
        {QStringLiteral("is_read"), false}};
}

} // namespace

void registerMarketWatchPanelRoutes(SandboxServer& server) {
    // Taken once and copied into the handler. Read per request instead, the dates would move
    // between two fetches of the same page.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/notifications"), [start](const SandboxRequest& request) {
            // A missing or unreadable number reads as 0, which becomes page 1 here and 15 records
            // for the size below.
            const int pageNumber = std::max(1, request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
            int pageSize = request.query.queryItemValue(QStringLiteral("pageSize")).toInt();
            if (pageSize <= 0)
                pageSize = 15;
            QJsonArray records;
            // Pages count from 1. Page 3 of 15 starts at index 30 and holds the last two of 32
            // records, with no next page; a later page is empty but still reports the full total.
            const int first = (pageNumber - 1) * pageSize;
            for (int i = first; i < std::min(kNotificationCount, first + pageSize); ++i)
                records.append(sandboxNotification(i, start));
            return SandboxReply::ok(
                QJsonObject{{QStringLiteral("records"), records},
                            {QStringLiteral("pageNumber"), pageNumber},
                            {QStringLiteral("pageSize"), pageSize},
                            {QStringLiteral("totalRecordCount"), kNotificationCount},
                            {QStringLiteral("hasNextPage"), first + pageSize < kNotificationCount}});
        });

    SandboxServer* srv = &server;
    // Shared because the handler's own captures are const: the count has to go on from one request
    // to the next.
    auto next = std::make_shared<int>(1);
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/admin/announcements"),
        [srv, next](const SandboxRequest& request) {
            const QJsonObject body = request.json();
            const QString title = body.value(QStringLiteral("title")).toString();
            const QString text = body.value(QStringLiteral("body")).toString();
            // Blanks count as empty for this check only; the texts are sent as posted. A refused
            // announcement uses up no number.
            if (title.trimmed().isEmpty() && text.trimmed().isEmpty())
                return SandboxReply::error(422, QStringLiteral("An announcement needs a title or a body."));
            const QString id = QStringLiteral("sandbox-announcement-%1").arg((*next)++);
            const QJsonObject announcement{
                {QStringLiteral("id"), id},
                {QStringLiteral("title"), title},
                {QStringLiteral("body"), text},
                {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
            // Told to the poster's tree, to the roles its "audience_type" names (by default all).
            const std::optional<SandboxAccount> poster = liveCaller(*srv, request);
            const QString audience = body.value(QStringLiteral("audience_type")).toString();
            int delivered = 0;
            // Without an account stream the announcement still succeeds, with 0 delivered. A
            // request that yields no poster is published as account 1.
            if (AccountStream* stream = AccountStream::of(*srv))
                delivered = stream->publishPosted(QStringLiteral("announcements"), poster ? poster->id : 1,
                                                  audience.isEmpty() ? QStringLiteral("all") : audience,
                                                  QJsonObject{{QStringLiteral("event"), QStringLiteral("announcement")},
                                                              {QStringLiteral("data"), announcement}});
            return SandboxReply::ok(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("delivered"), delivered}});
        });
}

} // namespace brakenvale::sandbox
