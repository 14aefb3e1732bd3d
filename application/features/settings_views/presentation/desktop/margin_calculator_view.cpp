/*
 * Works out the margin of an order in a dialog, for one trade margin row and a quantity or lot
 * count that can be changed. The holder keeps the row and announces a new one; the host inside the
 * dialog answers by keeping its calculator or building a fresh one. Entries reach the calculator
 * through apply and market changes through sync; both set the members first and end in render,
 * which fills the widgets from them. The server's margin settings come later through a coroutine
 * and then stand in for the row's.
 */
#include "features/settings_views/presentation/desktop/margin_calculator_view.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/stepper_fields.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/settings_views/domain/margin_calculator.h"

#include <QCoroTask>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale::settings_views {

namespace {

// Plain text is forced, so a symbol or exchange name that holds markup characters is shown
// literally instead of being rendered as rich text.
QLabel* mcLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The calculator for one row: its lot size, quantity and lots, the symbol it holds.
class MarginCalculatorContent : public QWidget {
public:
    MarginCalculatorContent(TradeMargin row, const MarginCalculatorServices& services, QWidget* parent)
        : QWidget(parent), m_row(std::move(row)), m_services(services) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(12);
        auto* heading = new QHBoxLayout;
        heading->addWidget(mcLabel(m_row.displaySymbol(), "marginCalculatorSymbol", this));
        heading->addStretch(1);
        heading->addWidget(mcLabel(m_row.exchangeName, "marginCalculatorExchange", this));
        column->addLayout(heading);
        auto* pricing = new QHBoxLayout;
        pricing->addWidget(mcLabel(QStringLiteral("Market Pricing"), "marginCalculatorPricingCaption", this));
        pricing->addStretch(1);
        m_priceText = mcLabel(QStringLiteral("-"), "marginCalculatorPrice", this);
        pricing->addWidget(m_priceText);
        column->addLayout(pricing);

        auto* fields = new QHBoxLayout;
        // The three callbacks end in apply. The steps count from m_quantity, the value last
        // applied, and not from the text in the field.
        m_quantityField =
            new OrderNumberField({.label = QStringLiteral("Qty"),
                                  .value = m_quantity,
                                  .min = 1,
                                  .max = TradeLotQuantity::kMaxQuantity,
                                  // The margins follow each digit typed, not only the commit.
                                  .liveUpdate = true,
                                  .onChanged = [this](qint64 value) { apply(converter().fromQuantity(value)); },
                                  .onIncrement = [this] { apply(converter().fromQuantity(m_quantity + 1)); },
                                  .onDecrement =
                                      [this] {
                                          // At a quantity of 1 the minus step does nothing, so it
                                          // cannot bring the order down to zero.
                                          if (m_quantity > 1)
                                              apply(converter().fromQuantity(m_quantity - 1));
                                      },
                                  .semanticsId = QStringLiteral("marginCalculatorQty"),
                                  .refuseAboveMax = true},
                                 this);
        m_quantityField->setObjectName(QStringLiteral("marginCalculatorQty"));
        // The number of decimals given here fits the starting lot size only; render sets it again,
        // because the lot size can change once the market is known.
        m_lotField = new OrderPriceField({.label = QStringLiteral("Lot"),
                                          .value = m_lots,
                                          .min = 0,
                                          .max = double(TradeLotQuantity::kMaxQuantity),
                                          .step = 1,
                                          .decimals = converter().lotFractionDigits(),
                                          .liveUpdate = true,
                                          .onChanged = [this](double value) { apply(converter().fromLot(value)); },
                                          .onIncrement = [this] { incrementLot(); },
                                          .onDecrement = [this] { decrementLot(); },
                                          .semanticsId = QStringLiteral("marginCalculatorLot")},
                                         this);
        m_lotField->setObjectName(QStringLiteral("marginCalculatorLot"));
        fields->addWidget(m_quantityField, 1);
        fields->addWidget(m_lotField, 1);
        column->addLayout(fields);

        // Both kinds are laid out; the margin settings in force (the row's until the server's
        // come) show the kinds they use.
        auto* results = new QHBoxLayout;
        // Builds a caption over its value and hands back both the value label, for the text, and
        // the whole cell, so that render can hide the caption together with its value.
        auto box = [this, results](const char* caption, const char* name, QWidget** cellOut) {
            auto* cell = new QWidget(this);
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->addWidget(mcLabel(QLatin1String(caption), "marginCalculatorCaption", cell));
            QLabel* value = mcLabel(QStringLiteral("-"), name, cell);
            value->setFrameShape(QFrame::StyledPanel);
            value->setMinimumHeight(34);
            value->setAlignment(Qt::AlignCenter);
            cellColumn->addWidget(value);
            results->addWidget(cell, 1);
            *cellOut = cell;
            return value;
        };
        m_percentTotal = box("Margin (%)", "marginCalculatorPctTotal", &m_percentCell);
        m_amountTotal = box("Margin (Amt.)", "marginCalculatorAmtTotal", &m_amountCell);
        column->addLayout(results);
        column->addStretch(1);

        // A change of the feed passes false, which keeps what was entered. Without a feed the
        // calculator works from the row alone, as snapshot then gives nothing.
        if (m_services.market)
            connect(m_services.market.data(), &OrderMarketFeed::changed, this, [this] { sync(false); });
        render();
        // After the first frame: the exchange's symbols, the quote subscription and the lot size.
        QTimer::singleShot(0, this, [this] {
            // The timer is bound to this widget, so nothing here runs if the dialog is closed
            // before the event loop comes round.
            requestExchangeSymbols();
            sync(true);
            readServerSettings();
        });
    }

    // Gives back the hold taken in ensureSubscription. The services are a copy of this widget's
    // own, so the call does not depend on the holder still being there.
    ~MarginCalculatorContent() override {
        if (!m_held.isEmpty() && m_services.release)
            m_services.release(m_held);
    }

private:
    // Built anew at each call, so it follows m_lotSize; code that changes the lot size must assign
    // it before asking for converted values.
    TradeLotQuantity converter() const { return TradeLotQuantity(m_lotSize); }

    std::optional<TradeMarketSnapshot> snapshot() const {
        return m_services.market ? m_services.market->snapshot() : std::nullopt;
    }

    // Asks for the exchange once per calculator, though sync calls it at every market change. The
    // flag is set before the call, so a feed change raised during the selection cannot ask a
    // second time.
    void requestExchangeSymbols() {
        if (m_requestedSymbols || m_row.exchangeName.trimmed().isEmpty())
            return;
        m_requestedSymbols = true;
        if (m_services.selectExchange)
            m_services.selectExchange(m_row.exchangeName.trimmed());
    }

    // Keeps at most one symbol held. The old list is released before m_held is overwritten, since
    // holds and releases must balance; an empty symbol leaves the present hold alone.
    void ensureSubscription(const QString& canonical) {
        if (canonical.isEmpty() || canonical == m_subscribed)
            return;
        if (!m_held.isEmpty() && m_services.release)
            m_services.release(m_held);
        m_subscribed = canonical;
        m_held = QStringList{canonical};
        if (m_services.hold)
            m_services.hold(m_held);
    }

    // Brings symbol, lot size and price in line with the feed, in that order: the symbol is needed
    // to look up the other two.
    void sync(bool reset) {
        requestExchangeSymbols();
        const std::optional<TradeMarketSnapshot> market = snapshot();
        // Points into the local copy of the snapshot, so it must not be kept beyond this call.
        const TradeMarketSnapshot* s = market ? &*market : nullptr;
        const QString canonical = marginCalculatorCanonicalSymbol(m_row, s);
        ensureSubscription(canonical);
        const qint64 lotSize = marginCalculatorLotSize(m_row, s, canonical);
        // The first sync sets the starting order from the lot size. These values are assigned
        // directly and not through apply, so m_entered stays false and a lot size learned later
        // may still replace them.
        if (reset) {
            m_lotSize = lotSize;
            const TradeLotQuantityValues initial = converter().initialOrderValues();
            m_quantity = initial.quantity;
            m_lots = initial.lot;
            m_quantityField->resetValue(m_quantity);
        } else if (lotSize > 0 && lotSize != m_lotSize) {
            // The new size is stored first because converter() reads it for the values below.
            m_lotSize = lotSize;
            // A lot size learned before the person entered anything starts afresh at one lot;
            // after an entry the quantity entered stays.
            const TradeLotQuantityValues values =
                m_entered ? converter().fromQuantity(m_quantity) : converter().initialOrderValues();
            m_quantity = values.quantity;
            m_lots = values.lot;
            if (!m_entered)
                m_quantityField->resetValue(m_quantity); // shown even while the field has the focus
        }
        m_price = marginCalculatorPrice(m_row, s, canonical);
        render();
    }

    // The server's margin settings of the symbol for the signed-in user, as the ticket reads them.
    void readServerSettings() {
        // With no service, or a symbol id of zero or less, there is nothing to ask and the row's
        // own settings remain in use.
        if (!m_services.symbolContext || m_row.symbolId <= 0)
            return;
        // The lambda captures nothing and takes all it needs as parameters: those are copied into
        // the coroutine's frame, while the lambda itself is gone once this statement ends, so a
        // capture would dangle after the wait.
        [](QPointer<MarginCalculatorContent> self, std::function<QCoro::Task<Result<SymbolTradeContext>>(qint64)> read,
           qint64 symbolId) -> QCoro::Task<> {
            auto request = read(symbolId);
            const Result<SymbolTradeContext> context = co_await request;
            if (!self || context.isFailure())
                co_return; // the row's settings stay
            // Quantity, lots and price do not depend on this answer, so drawing again is enough
            // and no sync is needed.
            self->m_server = context.value().marginSettings;
            self->m_wholeLotsOnly = !context.value().oddLot;
            self->render();
        }(this, m_services.symbolContext, m_row.symbolId);
    }

    // The way in for typed values and steps. Setting m_entered is what makes sync keep the
    // quantity when the lot size changes afterwards.
    void apply(const TradeLotQuantityValues& values) {
        m_entered = true;
        m_quantity = values.quantity;
        m_lots = values.lot;
        render();
    }

    void incrementLot() { apply(marginCalculatorLotUp(converter(), m_lots)); }

    // When no lower step exists the helper gives no value; then nothing changes, and the order
    // does not count as entered either.
    void decrementLot() {
        if (const std::optional<TradeLotQuantityValues> next = marginCalculatorLotDown(converter(), m_quantity, m_lots))
            apply(*next);
    }

    // Draws from the members alone and asks nothing of the feed, so it can follow a change of any
    // of them. It needs the widgets to exist, so the constructor calls it after building them.
    void render() {
        m_priceText->setText(formatMarginCalculatorValue(m_price));
        m_quantityField->setValue(m_quantity);
        m_lotField->setPrecision(converter().lotFractionDigits(), 1);
        m_lotField->setValue(m_lots);
        // All four settings switch to the server's together; a mix of the row's and the server's
        // would show a margin that neither of them gives.
        const bool percent = m_server ? m_server->marginPctEnabled : m_row.percentEnabled;
        const bool amount = m_server ? m_server->marginAmtEnabled : m_row.amountEnabled;
        const double pct = m_server ? m_server->marginPct : m_row.marginPct;
        const double amt = m_server ? m_server->marginAmt : m_row.marginAmt;
        m_percentCell->setVisible(percent);
        m_amountCell->setVisible(amount);
        // A part of a lot where the exchange trades whole lots only is an order it refuses: no margin.
        const bool refused = m_wholeLotsOnly && m_lotSize > 1 && m_quantity % m_lotSize != 0;
        // With a lot size of 50 in a whole-lots symbol, a quantity of 75 leaves 25 over and shows
        // the total of 0, while 100 leaves nothing over and shows its margin. The percentage total
        // follows price and quantity, the amount total only the lots.
        m_percentTotal->setText(
            formatMarginCalculatorValue(refused ? 0 : percentageWiseMarginTotal(m_price, m_quantity, pct)));
        m_amountTotal->setText(formatMarginCalculatorValue(refused ? 0 : amountWiseMarginTotal(amt, m_lots)));
    }

    TradeMargin m_row;
    MarginCalculatorServices m_services;
    qint64 m_lotSize = 1;
    bool m_entered = false; // the person set a quantity or lots
    qint64 m_quantity = 1;
    double m_lots = 1.0;
    double m_price = 0;
    // The symbol last subscribed to, compared in ensureSubscription so that repeated market
    // changes do not hold it again.
    QString m_subscribed;
    QStringList m_held;
    bool m_requestedSymbols = false;
    QLabel* m_priceText = nullptr;
    OrderNumberField* m_quantityField = nullptr;
    OrderPriceField* m_lotField = nullptr;
    QLabel* m_percentTotal = nullptr;
    QLabel* m_amountTotal = nullptr;
    QWidget* m_percentCell = nullptr;
    QWidget* m_amountCell = nullptr;
    // Empty until the server's answer has come, and still empty after a failed read; render then
    // uses the row's settings.
    std::optional<SymbolTradeMarginSettings> m_server;
    bool m_wholeLotsOnly = false; // the server's context says the symbol takes no part of a lot
};

// Rebuilds the calculator when the row's exchange or symbol changes.
class MarginCalculatorHost : public QWidget {
public:
    explicit MarginCalculatorHost(MarginCalculatorHolder* holder, QWidget* parent = nullptr)
        : QWidget(parent), m_holder(holder) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        connect(holder, &MarginCalculatorHolder::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    // Compares by exchange and symbol, so exchange "EX" and symbol "ABC" give "EX_ABC". The same
    // key keeps the calculator with its entries and the row it was built from; no row at all just
    // removes it.
    void refresh() {
        const std::optional<TradeMargin> row = m_holder ? m_holder->row() : std::nullopt;
        const QString key = row ? QString(row->exchangeName + u'_' + row->symbol) : QString();
        if (m_content && key == m_key)
            return;
        // The old calculator goes before the new one is made, so its hold is given back before
        // another is taken.
        delete m_content; // releases its symbol
        m_content = nullptr;
        m_key = key;
        if (!row)
            return;
        m_content = new MarginCalculatorContent(*row, m_holder->services(), this);
        m_column->addWidget(m_content);
    }

    QPointer<MarginCalculatorHolder> m_holder;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QString m_key;
};

} // namespace

// The row is stored before the signal because the host reads it from the holder while answering.
// With the dialog closed, the host made below reads the row in its constructor instead.
void MarginCalculatorHolder::showOrUpdate(QWidget* context, const TradeMargin& row) {
    m_row = row;
    Q_EMIT changed();
    if (m_open)
        return;
    m_open = true;
    // The dialog keeps these callbacks and may outlive the holder, so they go through a guarded
    // pointer.
    QPointer<MarginCalculatorHolder> self(this);
    CommonDialogOptions options;
    options.title = QStringLiteral("Margin Calculator");
    options.width = 560;
    options.showButtons = false;
    options.scrollable = false;
    options.duplicateKey = QStringLiteral("margin_calculator");
    options.preventDuplicate = true;
    // Clearing the open flag lets the next call build a dialog again instead of only updating one
    // that is gone.
    options.onRemoved = [self] {
        if (!self)
            return;
        self->m_open = false;
        self->m_row.reset();
    };
    options.contentBuilder = [self](std::function<void()>) -> QWidget* {
        if (!self)
            return new QWidget;
        return new MarginCalculatorHost(self.data());
    };
    CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale::settings_views
