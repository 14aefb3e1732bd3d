#include "features/account_stream/domain/exchange_symbol_filter.h"

#include "features/account_stream/data/stream_json.h"

#include <QSet>

#include <algorithm>

namespace brakenvale {
namespace {

bool exchangeFlag(const QJsonValue& value, bool fallback) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!streamjson::isPresent(value))
        return fallback;
    const QString text = streamjson::textOf(value).toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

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

ExchangeModel ExchangeModel::fromJson(const QJsonObject& map) {
    ExchangeModel e;
    e.id = streamjson::wholeOrNone(map.value(QLatin1String("id"))).value_or(0);
    e.name = streamjson::textOf(map.value(QLatin1String("name"))).trimmed();
    e.isActive = exchangeFlag(map.value(QLatin1String("is_active")), true);
    e.isDeleted = exchangeFlag(map.value(QLatin1String("is_deleted")), false);
    e.isBinaryTrade = exchangeFlag(streamjson::firstPresent(map, {"is_binary_trade", "isBinaryTrade"}), false);
    e.sequence = streamjson::wholeOf(map.value(QLatin1String("sequence")));
    const QString kind =
        streamjson::textOf(streamjson::firstPresent(map, {"market_kind", "marketKind"})).trimmed().toUpper();
    e.marketKind = kind == u"EQUITY" ? QStringLiteral("EQUITY") : QStringLiteral("FUTURES");
    return e;
}

bool ExchangeModel::compareBySequence(const ExchangeModel& a, const ExchangeModel& b) {
    if (a.sequence != b.sequence)
        return a.sequence < b.sequence;
    return a.name.toLower() < b.name.toLower();
}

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
    std::sort(out.begin(), out.end());
    return out;
}

QStringList SymbolFilterDisplay::nseAwareSortedLabels(const SymbolLabelMap& labels,
                                                      const std::optional<QString>& exchangeName) {
    const QStringList sorted = sortedLabels(labels);
    if (!exchangeName || exchangeName->trimmed().toUpper() != u"NSE")
        return sorted;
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
    std::stable_sort(priority.begin(), priority.end(), [&keyOf](const QString& a, const QString& b) {
        return nseRankOf(keyOf(a)) < nseRankOf(keyOf(b));
    });
    return priority + rest;
}

} // namespace brakenvale
