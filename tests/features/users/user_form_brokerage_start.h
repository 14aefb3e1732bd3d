#pragma once

#include "features/users/domain/user_form_state.h"

namespace brakenvale::test {

// A master being created, on its brokerage step, with COMEX (futures, turnover and lot
// brokerage) allowed and its exchange row of trade settings ("t7") read.
inline UserFormState masterOnTheBrokerageStep() {
    UserFormState s;
    s.userType = QStringLiteral("Master");
    s.stepTitles = UserFormState::getStepTitles(s.userType);
    s.totalSteps = int(s.stepTitles.size());
    s.currentStep = int(s.stepTitles.indexOf(QStringLiteral("Brokerage Setting")));
    s.brokerageViewMode = QStringLiteral("Turnover Wise");
    ExchangeAllowItem item{QStringLiteral("7"), QStringLiteral("COMEX"), {{"7g", "COMEX_X", true}}, QString()};
    s.exchangeAllowItems.append(item);
    s.confirmedAllowedExchanges.append(item);
    s.selectedExchanges.insert(item.exchangeName);
    TradeSetting exchange;
    exchange.id = QStringLiteral("t7");
    exchange.exchangeId = 7;
    exchange.exchange = QStringLiteral("COMEX");
    exchange.marketKind = QStringLiteral("FUTURES");
    exchange.brokerageType = QStringLiteral("BOTH");
    s.brokerageTradeSettings.append(exchange);
    return s;
}

} // namespace brakenvale::test
