#pragma once

#include "core/errors/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace brakenvale {

// One margin movement of the signed-in account.
struct MarginHistory {
    QString id{};
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    QString displayType{};
    QString eventType{};
    double qty = 0;
    double amount = 0;
    double usedMargin = 0;
    double usedMarginAfter = 0;
    double blockedMargin = 0;
    double blockedMarginAfter = 0;
    QDateTime createdAt{};
    QString dateTimeText{}; // `createdAt` in local time, "dd/MM/yyyy | hh:mm:ss AP"
    QString comment{};
    QString reason{};

    // A movement that used margin ("used" in any case).
    bool isUsed() const;
    QString displaySymbol() const;
    bool operator==(const MarginHistory&) const = default;

    static MarginHistory fromApiRecord(const QJsonObject& json);
};

struct MarginHistoryPage {
    QList<MarginHistory> records{};
    int totalRecordCount = 0;
    int pageNumber = 1;
    bool hasNextPage = false; // only a boolean true continues

    // The reply's root: fails with "Margin history response is missing data." without a
    // "data" object.
    static Result<MarginHistoryPage> fromApiRoot(const QJsonObject& root);
    bool operator==(const MarginHistoryPage&) const = default;
};

} // namespace brakenvale
