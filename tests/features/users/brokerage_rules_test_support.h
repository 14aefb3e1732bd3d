/*
 * Holds the view-mode labels and small builders that let the rule tests write their rows as plain
 * literals. The builders turn C strings into the optional texts, allow-list items and trade
 * settings that the rules take.
 */
#pragma once

// The texts and rows the brokerage and exchange-setting rule tests share.

#include "features/users/domain/brokerage_apply_rules.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/master_symbol_brokerage.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {

using OptText = std::optional<QString>;

const QString kTurnover = QStringLiteral("Turnover Wise");

const QString kLot = QStringLiteral("Lot Wise");

const QString kBoth = QStringLiteral("Both");

// A null pointer becomes nullopt while "" becomes a present but empty string, so a row can tell an
// absent value from a blank one.
inline OptText text(const char* s) {
    return s ? OptText(QString::fromUtf8(s)) : std::nullopt;
}

inline ExchangeAllowItem allowItem(const char* id, const char* name, QList<ExchangeAllowGroupOption> groups = {},
                                   const char* kind = "") {
    return {QString::fromUtf8(id), QString::fromUtf8(name), groups, QString::fromUtf8(kind)};
}

// One number fills both ids: 7 gives id "7" and exchangeId 7. A null type leaves brokerageType
// absent.
inline TradeSetting exchangeSetting(int id, const char* exchange, const char* type, const char* kind = "FUTURES") {
    TradeSetting s;
    s.id = QString::number(id);
    s.exchangeId = id;
    s.exchange = QString::fromUtf8(exchange);
    s.brokerageType = text(type);
    s.marketKind = QString::fromUtf8(kind);
    return s;
}

using G = UserFormStateBrokerageGetters;

using A = BrokerageApplyRules;

} // namespace brakenvale
