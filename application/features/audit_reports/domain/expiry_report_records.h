#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One contract of the expiry report.
struct ExpiryReportModel {
    QString symbolId{};
    QString exchangeName{};
    QString symbol{};
    QString title{};
    std::optional<QDate> expiryDate{};
    std::optional<QDate> closeDate{};
    std::optional<QDate> cutDate{};

    // The title trimmed when not empty, else the symbol trimmed.
    QString displaySymbol() const;
    static ExpiryReportModel fromApiRecord(const QJsonObject& record);
};

struct ExpiryReportPage {
    QList<ExpiryReportModel> records{};
    int totalRecordCount = 0;
    int pageNumber = 1;
    int pageSize = 0;
    bool hasNextPage = false;
    // None when "data" is no object.
    static std::optional<ExpiryReportPage> fromApiRoot(const QJsonObject& root);
};

namespace expiry_report {
// The English month names, January first.
const QStringList& monthLabels();
// The label of `today`'s month, and the labels from it up to December.
QString currentMonthLabel(const QDate& today);
QStringList selectableMonthLabels(const QDate& today);
// A month label (any case, blanks around it) as the server's month: `today`'s year, "-" and the
// two-digit month; any other text trimmed as it is.
QString monthLabelToApiValue(const QString& label, const QDate& today);
// Trimmed, upper-cased, each "/" as "-".
QString normalizeExchange(const QString& name);
} // namespace expiry_report

} // namespace brakenvale
