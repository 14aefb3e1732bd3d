/*
 * Turns symbol options into the labels a dropdown shows, and finds the label of a given symbol.
 * labelToSymbol builds unique label and symbol pairs; the two sorting methods take those pairs and
 * return labels alone, so a caller keeps the pairs to get back from a chosen label to its symbol.
 * Nothing is stored between calls.
 */
#include "features/account_stream/domain/exchange_symbol_filter.h"

#include "features/account_stream/domain/stream_json.h"

#include <QSet>

#include <algorithm>

namespace brakenvale {
namespace {

// Expects an upper-case key, which keyOf supplies: NIFTY50 ranks 0, while RELIANCE gets 3, the
// rank of everything outside the three families. BANKNIFTY does not start with NIFTY, so the order
// of the tests does not matter.
int nseRankOf(const QString& key) {
    if (key.startsWith(u"NIFTY"))
        return 0;
    if (key.startsWith(u"BANKNIFTY"))
        return 1;
    if (key.startsWith(u"FINNIFTY"))
        return 2;
    return 3;
}

} // namespace

QString SymbolFilterOption::displayLabel() const {
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? symbol : trimmed;
}

SymbolLabelMap SymbolFilterDisplay::labelToSymbol(const QList<SymbolFilterOption>& options) {
    SymbolLabelMap out;
    QSet<QString> used;
    for (const SymbolFilterOption& option : options) {
        const QString base = option.displayLabel();
        QString label = base;
        if (used.contains(label)) {
            // Two options titled Gold become "Gold" and "Gold (2)"; a third whose own title is
            // "Gold (2)" finds that taken and becomes "Gold (2) (2)".
            for (int counter = 2;; ++counter) {
                label = base + QStringLiteral(" (") + QString::number(counter) + u')';
                if (!used.contains(label))
                    break;
            }
        }
        used.insert(label);
        out.append({label, option.symbol});
    }
    return out;
}

std::optional<QString> SymbolFilterDisplay::labelForSymbol(const QList<SymbolFilterOption>& options,
                                                           const std::optional<QString>& symbol,
                                                           const std::optional<QString>& titleHint) {
    if (!symbol || symbol->trimmed().isEmpty())
        return std::nullopt;
    for (const SymbolFilterOption& option : options) {
        if (option.symbol == *symbol)
            return option.displayLabel();
    }
    for (const auto& entry : labelToSymbol(options)) {
        if (entry.second == *symbol)
            return entry.first;
    }
    // For a symbol that no option carries, a non-blank hint is preferred to the bare symbol.
    if (titleHint && !titleHint->trimmed().isEmpty())
        return titleHint->trimmed();
    return *symbol;
}

QString SymbolFilterDisplay::displayForSymbol(const QList<SymbolFilterOption>& options,
                                              const std::optional<QString>& symbol) {
    if (!symbol || symbol->trimmed().isEmpty())
        return QStringLiteral("-");
    return labelForSymbol(options, symbol).value_or(QStringLiteral("-"));
}

QStringList SymbolFilterDisplay::sortedLabels(const SymbolLabelMap& labels) {
    QStringList out;
    for (const auto& entry : labels)
        out.append(entry.first);
    // QString's own order compares code units, so "Z" sorts before "a".
    std::sort(out.begin(), out.end());
    return out;
}

QStringList SymbolFilterDisplay::nseAwareSortedLabels(const SymbolLabelMap& labels,
                                                      const std::optional<QString>& exchangeName) {
    const QStringList sorted = sortedLabels(labels);
    if (!exchangeName || exchangeName->trimmed().toUpper() != u"NSE")
        return sorted;
    // Families are told by the symbol, since a title need not start with the family name.
    auto keyOf = [&labels](const QString& label) {
        for (const auto& entry : labels) {
            if (entry.first == label)
                return entry.second.trimmed().toUpper();
        }
        return label.trimmed().toUpper();
    };
    QStringList priority;
    QStringList rest;
    for (const QString& label : sorted)
        (nseRankOf(keyOf(label)) < 3 ? priority : rest).append(label);
    // The stable sort keeps the alphabetical order of labels within one family.
    std::stable_sort(priority.begin(), priority.end(), [&keyOf](const QString& a, const QString& b) {
        return nseRankOf(keyOf(a)) < nseRankOf(keyOf(b));
    });
    return priority + rest;
}

} // namespace brakenvale
