/*
 * Builds the head of a settings view in the caller's column: a tab bar and a checkbox pushed apart
 * by a stretch, and a flat button on its own line below them.
 */
#include "features/trade_settings/presentation/desktop/trade_settings_top_row.h"

#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_tab_bar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace brakenvale::trade_settings {

// The widgets belong to `parent`, so the returned pointers own nothing and are valid only while it
// lives.
TradeSettingsTopRow addTradeSettingsTopRow(QVBoxLayout* column, QWidget* parent, const QStringList& tabs, bool equity,
                                           const QString& tabsName, const QString& backName) {
    TradeSettingsTopRow row;
    auto* top = new QHBoxLayout;
    row.tabs = new AppTabBar(tabs, 0, {.style = AppTabBarStyle::underline}, parent);
    row.tabs->setObjectName(tabsName);
    top->addWidget(row.tabs);
    top->addStretch(1);
    row.equityBox = new AppCheckbox(equity, {.label = QStringLiteral("Is Equity")}, parent);
    row.equityBox->setObjectName(QStringLiteral("tradeSettingsIsEquity"));
    top->addWidget(row.equityBox);
    column->addLayout(top);
    // The button is given no text here.
    row.back = new QPushButton(parent);
    row.back->setObjectName(backName);
    row.back->setFlat(true);
    column->addWidget(row.back, 0, Qt::AlignLeft);
    return row;
}

} // namespace brakenvale::trade_settings
