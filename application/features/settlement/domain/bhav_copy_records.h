#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale {

// The price files (one exchange's closing prices for one day). Counts are read strictly: a
// number sent as text makes the reply unreadable; every other value is taken in its text form.

struct BhavCopyImportResult {
    QString message = QStringLiteral("Bhavcopy imported.");
    qint64 pricesApplied = 0;
    qint64 rowsMapped = 0;
    qint64 rowsParsed = 0;
    qint64 skippedNoPrice = 0;
    QStringList unmatched{};

    // `data` is the reply's "data" object; `message` the envelope's trimmed message.
    static Result<BhavCopyImportResult> fromJson(const QJsonObject& data, const QString& message);
    QString displayMessage() const;
    bool operator==(const BhavCopyImportResult&) const = default;
};

struct BhavCopyUpdateSegment {
    QString exchange{};
    bool ok = false;
    qint64 pricesApplied = 0;
    qint64 rowsMapped = 0;
    qint64 rowsParsed = 0;
    qint64 skippedNoPrice = 0;
    QString error{};
    QString tradeDate{};
    bool operator==(const BhavCopyUpdateSegment&) const = default;
};

struct BhavCopyUpdateResult {
    QString message = QStringLiteral("Bhavcopy update finished.");
    QString tradeDate{};
    QList<BhavCopyUpdateSegment> results{};

    static Result<BhavCopyUpdateResult> fromJson(const QJsonObject& data, const QString& message);
    QString displayMessage() const;
    bool operator==(const BhavCopyUpdateResult&) const = default;
};

// One held price; the prices stay text (the table parses them for sorting).
struct BhavCopyPrice {
    QString symbolName{};
    QString symbolTitle{};
    QString exchange{};
    QString date{};
    QString ltp{};
    QString bid{};
    QString ask{};
    bool operator==(const BhavCopyPrice&) const = default;
};

struct BhavCopyPricesResult {
    QList<BhavCopyPrice> records{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 1;
    qint64 pageSize = 20;
    bool hasNextPage = false;

    // Camel-case keys only; totals and page size default to the number of records.
    static Result<BhavCopyPricesResult> fromJson(const QJsonObject& data);
    bool operator==(const BhavCopyPricesResult&) const = default;
};

struct BhavCopySampleRow {
    QString symbol{};
    QString exchange{};
    QString close{};
    QString open{};
    QString high{};
    QString low{};
    QString volume{};
    bool operator==(const BhavCopySampleRow&) const = default;
};

// Trimmed, with every double and single quote removed.
QString normalizeBhavCopyExchange(const QString& exchange);
// Lines at LF (a CR before it dropped), blank lines skipped, a first line naming "symbol" and
// "exchange" skipped as the header, lines of fewer than seven cells skipped. No quoting: a comma
// always splits.
QList<BhavCopySampleRow> parseBhavCopySampleCsv(const QString& text);

} // namespace brakenvale
