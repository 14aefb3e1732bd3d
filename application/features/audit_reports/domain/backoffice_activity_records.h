/*
 * Holds the plain values of the back-office activity report: categories, their subcategories,
 * single changes and pages of changes. Static functions build them from JSON, and defaulted
 * operators compare them field by field. Fallbacks between fields are worked out when a display
 * function is called, so the stored fields keep what was read.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// Also serves as a dialog tab, where the key is what is matched and the label what is shown.
struct BackOfficeActivitySubcategory {
    QString key{};
    QString label{};
    bool operator==(const BackOfficeActivitySubcategory&) const = default;
};

// One category of back-office settings with its stamps and subcategories.
struct BackOfficeActivityReport {
    QString key{};
    QString activity{};
    std::optional<QDateTime> createdOn{};
    QString createdBy{};
    std::optional<QDateTime> updatedOn{};
    QString updatedBy{};
    QList<BackOfficeActivitySubcategory> subcategories{}; // those with a key, in the server's order

    // Falls back to the activity text, so a category without a key can still be told apart.
    QString id() const { return key.isEmpty() ? activity : key; }
    bool isExchangeSettings() const { return key == u"exchange_settings"; }
    static BackOfficeActivityReport fromCategoriesJson(const QJsonObject& json);
    // Compares the stamps and the subcategories as well, so a category that was merely updated
    // again is not equal to its earlier copy.
    bool operator==(const BackOfficeActivityReport&) const = default;
};

// One change of one back-office setting; every field the wire value as trimmed text.
struct BackOfficeActivityChange {
    QString id, category, subcategory, entityType, entityKey, exch, symbol, fieldName;
    QString oldValue, newValue, updatedBy;
    QString updatedOnText{}; // "updated_on" (else "created_at") in the local pipe format; empty when unreadable
    std::optional<QDateTime> createdAt{};
    QString role, groupUpdated;
    QString oldIntMarginPct, newIntMarginPct, oldCfMarginPct, newCfMarginPct;
    QString oldIntMarginAmt, newIntMarginAmt, oldCfMarginAmt, newCfMarginAmt;
    QString oldLotWise, newLotWise, oldTurnoverWise, newTurnoverWise;
    QString oldLeverage, newLeverage, oldTradeSeconds, newTradeSeconds;
    QString oldDays, newDays, oldServerName, newServerName;

    // A blank symbol gives way to the entity key, and the result is trimmed: "  " with " GOLD "
    // gives "GOLD".
    QString displaySymbol() const { return (symbol.trimmed().isEmpty() ? entityKey : symbol).trimmed(); }
    // The exchange options and filter both rely on this value; it is empty when both fields are
    // blank.
    QString displayExch() const { return (exch.trimmed().isEmpty() ? entityKey : exch).trimmed(); }
    // Only the blank test trims; a key that is present is returned unchanged.
    QString displayGroup() const { return entityKey.trimmed().isEmpty() ? QStringLiteral("-") : entityKey; }
    // Has no dash of its own, so it can be empty when newValue is.
    QString displayGroupUpdated() const { return groupUpdated.trimmed().isEmpty() ? newValue : groupUpdated; }

    static BackOfficeActivityChange fromJson(const QJsonObject& json);
    bool operator==(const BackOfficeActivityChange&) const = default;
};

// Default values describe an empty first page with no page after it.
struct BackOfficeActivityChangePage {
    QList<BackOfficeActivityChange> items{};
    qint64 totalRecordCount = 0;
    bool hasNextPage = false;
    int pageNumber = 1;
    int pageSize = 100;

    static BackOfficeActivityChangePage fromApiRoot(const QJsonObject& root);
    bool operator==(const BackOfficeActivityChangePage&) const = default;
};

} // namespace brakenvale
