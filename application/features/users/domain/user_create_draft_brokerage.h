#pragma once

#include "features/users/domain/user_create_draft.h"

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The brokerage and equity amounts a draft the server returned holds for one exchange or one of
// its symbols, each as the wizard's text: a whole number without a fraction ("12"), else up to 15
// digits ("12.5"); none when the draft gives no number there (absent, null, a boolean, a list, a
// map or an unreadable text).
struct DraftBrokerageAmounts {
    std::optional<QString> brokeragePerCr{};
    std::optional<QString> brokeragePerLot{};
    std::optional<QString> intradayPerCr{};
    std::optional<QString> carryForwardPerCr{};
    std::optional<QString> interestPctPerAnnum{};
    std::optional<QString> interestStartDay{};
    bool operator==(const DraftBrokerageAmounts&) const = default;
};

struct DraftBrokerageSymbol {
    QString key{}; // the symbol id as the wizard's text; never blank
    DraftBrokerageAmounts amounts{};
    bool operator==(const DraftBrokerageSymbol&) const = default;
};

// One of the "exchanges" of a draft's brokerage or trade section.
struct DraftBrokerageExchange {
    std::optional<qint64> exchangeId{}; // a whole number from 1, sent as a number or a text
    QString brokerageType{};            // "" when no text
    QString sourceBrokerageType{};      // "" when no text
    DraftBrokerageAmounts amounts{};
    QString marginType{}; // trimmed; "" when none
    // The saved margins, "" each when the draft gives no number.
    QString marginPct{};
    QString marginAmt{};
    QString cfMarginPct{};
    QString cfMarginAmt{};
    QList<DraftBrokerageSymbol> symbols{}; // those with a symbol id, in the draft's order
    bool operator==(const DraftBrokerageExchange&) const = default;
};

// The exchanges of the draft's section `sectionKey` ("brokerage_settings", "trade_settings"):
// each map of its "exchanges" list, in order; none when the section or the list is missing.
// Never fails: what is not a map, or not a number where one is read, is left out.
QList<DraftBrokerageExchange> draftBrokerageExchanges(const UserCreateDraft& draft, const QString& sectionKey);

} // namespace brakenvale
