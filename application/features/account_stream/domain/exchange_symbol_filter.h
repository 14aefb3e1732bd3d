#pragma once

#include "features/market_watch/domain/exchange_rules.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One symbol choice of a filter.
struct SymbolFilterOption {
    QString symbol{}; // trimmed, never empty
    QString title{};
    std::optional<qint64> id{};

    QString displayLabel() const;
    bool operator==(const SymbolFilterOption&) const = default;
};

// Insertion-ordered label -> symbol pairs.
using SymbolLabelMap = QList<QPair<QString, QString>>;

// The labels of a symbol filter dropdown and their way back to symbols.
class SymbolFilterDisplay {
public:
    // Unique labels: a repeated label gets " (2)", " (3)" and so on in list order.
    static SymbolLabelMap labelToSymbol(const QList<SymbolFilterOption>& options);
    static std::optional<QString> labelForSymbol(const QList<SymbolFilterOption>& options,
                                                 const std::optional<QString>& symbol,
                                                 const std::optional<QString>& titleHint = std::nullopt);
    static QString displayForSymbol(const QList<SymbolFilterOption>& options, const std::optional<QString>& symbol);
    static QStringList sortedLabels(const SymbolLabelMap& labels);
    // NIFTY, then BANKNIFTY, then FINNIFTY families first when the exchange is NSE.
    static QStringList nseAwareSortedLabels(const SymbolLabelMap& labels, const std::optional<QString>& exchangeName);
};

// The scope of an exchange list: whose allowed exchanges apply and how.
struct ScriptQuantityFilterContext {
    std::optional<QString> profileId{};
    bool restrictToAllowedExchanges = false;
    bool clientSingleGroupFlow = false;
    bool operator==(const ScriptQuantityFilterContext&) const = default;
};

} // namespace brakenvale
