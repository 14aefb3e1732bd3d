#pragma once

#include "features/settings_views/presentation/brokerage_bloc.h"
#include "features/settings_views/presentation/desktop/dialog_holder.h"
#include "features/settings_views/presentation/trade_margin_bloc.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace brakenvale {
class AppDropdown;
class ViewResetButtons;
} // namespace brakenvale

namespace brakenvale::settings_views {

struct BrokerageDialogData {
    QList<Brokerage> brokerages{};
    QString selectedExchange{};
    int recordCount = 0;
    bool isLoading = false;
    bool brokerageAmtEnabled = false;
    bool brokeragePctEnabled = false;
    // The content is built afresh when this changes.
    QString identity() const { return selectedExchange + QStringLiteral("_") + QLatin1Char(isLoading ? '1' : '0'); }
    bool operator==(const BrokerageDialogData&) const = default;
};

struct TradeMarginDialogData {
    QList<TradeMargin> tradeMargins{};
    QString selectedExchange{};
    int recordCount = 0;
    bool isLoading = false;
    bool marginAmtEnabled = false;
    bool marginPctEnabled = false;
    QString identity() const {
        return selectedExchange + QStringLiteral("_") + QLatin1Char(isLoading ? '1' : '0') +
               QLatin1Char(marginAmtEnabled ? '1' : '0') + QLatin1Char(marginPctEnabled ? '1' : '0');
    }
    bool operator==(const TradeMarginDialogData&) const = default;
};

// The engine's one brokerage dialog: shown or updated in place; closing it forgets the data.
class BrokerageDialogHolder : public DialogHolder<BrokerageDialogData> {
public:
    void showOrUpdate(QWidget* context, BrokerageDialogData data);
};

// Opens the margin calculator for one row (or switches the open one to it).
using MarginCalculatorOpener = std::function<void(QWidget* context, const TradeMargin& row)>;

// The engine's one trade margin dialog; a symbol link opens the calculator for its row.
class TradeMarginDialogHolder : public DialogHolder<TradeMarginDialogData> {
public:
    explicit TradeMarginDialogHolder(MarginCalculatorOpener openCalculator = {}, QObject* parent = nullptr)
        : DialogHolder(parent), m_openCalculator(std::move(openCalculator)) {}
    void showOrUpdate(QWidget* context, TradeMarginDialogData data);
    const MarginCalculatorOpener& calculator() const { return m_openCalculator; }

private:
    MarginCalculatorOpener m_openCalculator;
};

// The column titles a dialog shows for its flags.
QStringList brokerageColumnTitles(bool amountEnabled, bool percentageEnabled);
QStringList tradeMarginColumnTitles(bool amountEnabled, bool percentEnabled);

// What each page holds of its filter bar: the exchange choice, a search (not for a client), View
// and Reset, the hint, the loaded state last shown (kept while a reload runs) and whether a render
// is setting the choice.
template <typename State>
struct ExchangePageBar {
    AppDropdown* exchange = nullptr;
    QLineEdit* search = nullptr;
    ViewResetButtons* buttons = nullptr;
    QLabel* hint = nullptr;
    std::optional<State> last{};
    bool rendering = false;
};

// The "/brokerage" body: the exchange choice, a search (not for a client), View and Reset, and a
// hint; the rows open in the shared dialog, which follows live brokerage updates of the rows.
class BrokerageView : public QWidget {
    Q_OBJECT
public:
    BrokerageView(std::shared_ptr<BrokerageBloc> bloc, std::shared_ptr<BrokerageDialogHolder> dialog, bool isClient,
                  QWidget* parent = nullptr);

private:
    void render();
    void react(const BrokerageState& previous);
    const BrokerageState* shown() const;

    std::shared_ptr<BrokerageBloc> m_bloc;
    std::shared_ptr<BrokerageDialogHolder> m_dialog;
    bool m_client;
    BrokerageState m_previous;
    ExchangePageBar<BrokerageState> m_bar;
};

// The "/trade-margin" body, as the brokerage page; its dialog's symbols open the calculator.
class TradeMarginView : public QWidget {
    Q_OBJECT
public:
    TradeMarginView(std::shared_ptr<TradeMarginBloc> bloc, std::shared_ptr<TradeMarginDialogHolder> dialog,
                    bool isClient, QWidget* parent = nullptr);

private:
    void render();
    void react();
    const TradeMarginState* shown() const;

    std::shared_ptr<TradeMarginBloc> m_bloc;
    std::shared_ptr<TradeMarginDialogHolder> m_dialog;
    bool m_client;
    ExchangePageBar<TradeMarginState> m_bar;
};

} // namespace brakenvale::settings_views
