#pragma once
// The column descriptions of the settings views' tables: the script quantity, brokerage and trade
// margin dialogs and the broker list with its clients. Each screen, its export and the tests read
// the one description of its table; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settings_views/domain/broker_list.h"
#include "features/settings_views/domain/brokerage_margin.h"
#include "features/settings_views/domain/script_quantity.h"

#include <QList>
#include <QString>

#include <functional>

namespace brakenvale::settings_views {

// A broker's or a client's brokerage as the broker list writes it: the number cell's rule, whole
// without places, any other with two.
QString brokerageText(double value);

// The script quantities' columns, laid out by the rows: a type column when both kinds are there,
// the lot or quantity headings otherwise; the limits in the quantity text.
TableColumnDescriptions<ScriptQuantity> scriptQuantityColumns(const QList<ScriptQuantity>& rows);

// The brokerage dialog's columns: the symbol, and the turnover (`percentage`) and lot (`amount`)
// brokerages where they are in force, each shown whole (12.5 shows 13) and sorted by value.
TableColumnDescriptions<Brokerage> brokerageColumns(bool amount, bool percentage);

// The trade margin dialog's columns: the symbol (a link to the margin calculator through
// `calculate`), and the percentage and amount margins where in force, in the number cell's rule.
TableColumnDescriptions<TradeMargin> tradeMarginColumns(bool amount, bool percent,
                                                        std::function<void(const TradeMargin&)> calculate = {});

// A broker's clients: the name (a link to the client's breakdown through `open`) and the
// brokerage, sorted by name and by amount.
TableColumnDescriptions<BrokerClient> brokerClientColumns(std::function<void(const BrokerClient&)> open = {});

// The brokers; the clients count is a link to the broker's clients through `showClients` (for a
// broker with any), the total brokerage in the number cell's rule.
TableColumnDescriptions<Broker> brokerColumns(std::function<void(const Broker&)> showClients = {});

} // namespace brakenvale::settings_views
