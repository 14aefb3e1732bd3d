#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One request a user made to the server, as the activity log keeps it.
struct ActivityReport {
    QString id{};
    QString activityName{};
    QString userName{};
    QString role{};
    QString method{};
    QString path{};
    QString queryString{};
    qint64 statusCode = 0;
    QString ipAddress{};
    qint64 latencyMs = 0;
    QDateTime createdAt{};
    QString profileId{};
    QString requestBody{};
    QString responseBody{};
    QString userAgent{};
    std::optional<QString> location{};

    // Each field from the first of its keys that is present and not null; `now` stands in for
    // a time that does not read.
    static ActivityReport fromApiJson(const QJsonObject& json, const QDateTime& now = QDateTime::currentDateTime());
    bool operator==(const ActivityReport&) const = default;
};

struct ActivityReportPage {
    QList<ActivityReport> records{};
    int totalRecordCount = 0;
    int pageNumber = 1;
    bool hasNextPage = false;

    // The reply root's page (an empty one when "data" is no object). A reply without a page
    // number is the page that was asked for (`requestedPage`), so paging moves on.
    static ActivityReportPage fromApiRoot(const QJsonObject& root, int requestedPage);
    bool operator==(const ActivityReportPage&) const = default;
};

} // namespace brakenvale
