#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace brakenvale {
class AppCheckbox;
class AppTabBar;
} // namespace brakenvale

namespace brakenvale::trade_settings {

// The top of both trade settings views, the per-exchange one and the equity one: the tabs on the
// left and the "Is Equity" box on the right, and under them the flat back button of an opened
// exchange. The equity box keeps its one object name in both, as each view shows it in turn.
struct TradeSettingsTopRow {
    AppTabBar* tabs = nullptr;
    AppCheckbox* equityBox = nullptr;
    QPushButton* back = nullptr;
};

TradeSettingsTopRow addTradeSettingsTopRow(QVBoxLayout* column, QWidget* parent, const QStringList& tabs, bool equity,
                                           const QString& tabsName, const QString& backName);

} // namespace brakenvale::trade_settings
