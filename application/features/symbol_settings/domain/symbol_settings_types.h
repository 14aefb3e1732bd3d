#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::symbol_settings {

// One symbol a bulk request failed to update: the server's "symbol_id" as text, and its reason
// (empty when it gave none).
struct SymbolBulkUpdateFailure {
    QString symbolId{};
    QString reason{};

    bool operator==(const SymbolBulkUpdateFailure&) const = default;
};

// The outcome of a bulk request: the server accepted it or not, the text to show (never empty
// when read from a reply; empty for a request that had nothing to send), the symbols it failed.
struct SymbolBulkUpdateResult {
    bool success = true;
    QString message{};
    QList<SymbolBulkUpdateFailure> failures{};

    bool hasFailures() const { return !failures.isEmpty(); }
    bool operator==(const SymbolBulkUpdateResult&) const = default;
};

// The outcome of a symbol spreadsheet import.
struct SymbolExcelImportResult {
    QString message{};
    qint64 createdCount = 0;
    qint64 updatedCount = 0;
    qint64 refusedCount = 0; // rows of the workbook the server did not take

    bool operator==(const SymbolExcelImportResult&) const = default;
};

// The dates a dates-only bulk update sets (none: left as they are).
struct SymbolBulkDates {
    std::optional<QDate> expiryDate{};
    std::optional<QDate> launchDate{};
    std::optional<QDate> closeDate{};
    std::optional<QDate> cutDate{};

    bool operator==(const SymbolBulkDates&) const = default;
};

// What the administrator's symbol list is asked for besides the page.
struct SymbolPageQuery {
    std::optional<QString> exchange{}; // a name; none, empty or "All" mean every exchange
    bool includeBanned = false;
    int pageSize = 100;
    QString search{};
};

// The fields of one bulk update item that the bulk dialog applies (none: left out).
struct SymbolBulkFields {
    std::optional<QString> expiryDate{}; // display dates, as the dialog holds them
    std::optional<QString> closeDate{};
    std::optional<QString> launchDate{};
    std::optional<QString> tradeAttribute{};
    std::optional<bool> allowTrade{};
    std::optional<QString> status{};

    bool operator==(const SymbolBulkFields&) const = default;
};

} // namespace brakenvale::symbol_settings
