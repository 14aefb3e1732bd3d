#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One row of the spread report: a symbol's spread for one exchange and master.
struct SpraedReportEntity {
    QString identifier; // "id", "master_profile_id" and "symbol_id" joined by "_"
    QString exchangeName;
    QString symbol;
    QString spread; // the spread's text (2 as "2.00", 2.5 as "2.5", a text as sent, none "0")
    bool useFloorCeiling = false;

    static SpraedReportEntity fromApiRecord(const QJsonObject& record);
    bool operator==(const SpraedReportEntity&) const = default;
};

struct SpraedReportPage {
    QList<SpraedReportEntity> rows;
    int pageNumber = 1;
    int pageSize = 100;
    int totalRecordCount = 0;
    bool hasNextPage = false;
    static SpraedReportPage fromApiData(const QJsonObject& data);
};

namespace spread_report {
QString formatSpread(const QJsonValue& value);
bool asBool(const QJsonValue& value);
// The spread as the table's number (0 when the text is no number).
double spreadNumber(const QString& text);
} // namespace spread_report

} // namespace brakenvale
