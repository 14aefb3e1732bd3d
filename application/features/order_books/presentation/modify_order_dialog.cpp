/*
 * Shows a pending order with live prices, market depth and the user's open position, and lets its
 * price, quantity and lot be changed. m_values holds the numbers being edited: typing, arrow keys
 * and the lot buttons write to it, and refresh writes it back into the fields. Price and depth
 * signals end in reprice, which changes what is displayed and not the edited numbers. A coroutine
 * of its own reads the position once. The button of the order's side goes through submit, where
 * m_values builds the request, to run, which sends it and closes the dialog on success.
 */
#include "features/order_books/presentation/pending_order_dialogs.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/checked_number.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/utils/number_readers.h"
#include "core/utils/quantity_text.h"
#include "core/widgets/common/success_dialog.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "features/order_books/domain/pending_order_live_cmp.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_dialogs_internal.h"
#include "features/order_entry/domain/order_depth.h"
#include "features/order_entry/domain/trade_symbol_resolution.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

// How far one press of the up or down key moves the price.
constexpr double kModifyPriceStep = 0.5;

// Three forms: 0 as "0", a value within 1e-9 of a whole number rounded and grouped, the rest as
// price text. The tolerance keeps a result such as 99.9999999999 from being written with a
// fraction.
QString modifyNumberText(double value) {
    if (value == 0)
        return QStringLiteral("0");
    if (std::abs(value - std::round(value)) < 1e-9)
        return NumberFormatter::formatWithCommas(std::llround(value));
    return priceCellText(value);
}

// The user's open position in the order's symbol: on the order's exchange first, then on any; by
// the symbol's code or name, or its title.
std::optional<NetPosition> modifyOpenPositionOf(const QList<NetPosition>& positions, const PendingOrder& order) {
    const QString exchange = order.exchange.trimmed();
    // The first pass skips positions on another exchange, the second takes any. With matching
    // positions on X and then on Y, an order on Y gets the second one although the first stands
    // earlier in the list. An order without an exchange skips nothing, so its first pass already
    // takes any match.
    for (const bool sameExchange : {true, false})
        for (const NetPosition& p : positions) {
            if (sameExchange && !exchange.isEmpty() && p.exchange.trimmed().compare(exchange, Qt::CaseInsensitive) != 0)
                continue;
            // Both names are tried on one position before the next is looked at, so the list's
            // order decides between positions that match. A blank name is passed over, as it would
            // equal a position's blank title.
            for (const QString& name : {order.symbolCode.trimmed(), order.symbol.trimmed()})
                if (!name.isEmpty() && (p.symbol.trimmed().compare(name, Qt::CaseInsensitive) == 0 ||
                                        p.symbolTitle.trimmed().compare(name, Qt::CaseInsensitive) == 0 ||
                                        symbolsLooselyMatch(p.symbol, name)))
                    return p;
        }
    return std::nullopt;
}

// A depth price: "-" when not above 0, the price text with a fraction, else the whole number.
QString modifyDepthPrice(double price) {
    // Written as a negation so that NaN, for which every comparison with > is false, gives the
    // dash as well.
    if (!(price > 0))
        return QStringLiteral("-");
    // 101.5 takes the price text, while 101 comes out as "101" with no grouping.
    if (std::abs(price - std::round(price)) > 1e-9)
        return priceCellText(price);
    return QString::number(std::llround(price));
}

// The depth beside a modified order: the day's figures in two cards and five levels of each
// side with their totals.
class ModifyDepthPanel final : public QWidget {
public:
    // Rows past the fifth are not shown, while the totals are asked of the depth itself.
    static constexpr int kLevels = 5;

    explicit ModifyDepthPanel(QWidget* parent) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* cards = new QHBoxLayout;
        // The captions are also the keys of m_values, so show must spell them in the same way.
        cards->addLayout(card({"Lot Size", "LTP", "Volume", "Avg. Price", "L.CRKT"}));
        cards->addLayout(card({"Open", "High", "Low", "Close", "U.CRKT"}));
        column->addLayout(cards);
        auto* board = new QHBoxLayout;
        board->addLayout(side(QStringLiteral("Bid"), QStringLiteral("depthBid")));
        board->addLayout(side(QStringLiteral("Asked"), QStringLiteral("depthAsk")));
        column->addLayout(board);
    }

    // `ltpFallback` stands for the last price while no depth has come.
    void show(const std::optional<OrderDepthData>& depth, qint64 lotSize, double ltpFallback) {
        // Without depth a default value fills the figures, the last price comes from the caller,
        // and both totals are passed as 0, which reads "-".
        const OrderDepthData d = depth.value_or(OrderDepthData{});
        setValue("Lot Size", modifyNumberText(double(lotSize)));
        setValue("LTP", modifyNumberText(depth ? d.ltp : ltpFallback));
        setValue("Volume", modifyNumberText(double(d.volume)));
        setValue("Avg. Price", modifyNumberText(d.avgPrice));
        setValue("L.CRKT", modifyNumberText(d.lowerCkt));
        setValue("Open", modifyNumberText(d.open));
        setValue("High", modifyNumberText(d.high));
        setValue("Low", modifyNumberText(d.low));
        setValue("Close", modifyNumberText(d.close));
        setValue("U.CRKT", modifyNumberText(d.upperCkt));
        showLevels(QStringLiteral("depthBid"), d.bidRows, depth ? d.totalBidQty() : 0);
        showLevels(QStringLiteral("depthAsk"), d.askRows, depth ? d.totalAskQty() : 0);
    }

private:
    QGridLayout* card(std::initializer_list<const char*> captions) {
        auto* grid = new QGridLayout;
        int row = 0;
        for (const char* caption : captions) {
            grid->addWidget(pendingDialogLabel(QString::fromLatin1(caption), this), row, 0);
            QLabel* value = pendingDialogLabel(QStringLiteral("0"), this,
                                               QStringLiteral("depthCard_") + QString::fromLatin1(caption));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_values.insert(QString::fromLatin1(caption), value);
            // The row moves on here, after the caption and its value have both used it.
            grid->addWidget(value, row++, 1);
        }
        return grid;
    }
    QGridLayout* side(const QString& title, const QString& prefix) {
        auto* grid = new QGridLayout;
        grid->addWidget(pendingDialogLabel(title, this), 0, 0);
        grid->addWidget(pendingDialogLabel(QStringLiteral("Orders"), this), 0, 1);
        grid->addWidget(pendingDialogLabel(QStringLiteral("Qty"), this), 0, 2);
        // Level i sits in grid row i + 1, under the headings, and the total in row 6. The labels
        // are found again by name, from "depthBidPrice0" to "depthBidQty4" on the bid side, so the
        // prefixes and parts must match those in showLevels.
        for (int i = 0; i < kLevels; ++i) {
            for (int c = 0; c < 3; ++c) {
                static const char* const parts[] = {"Price", "Orders", "Qty"};
                QLabel* cell = pendingDialogLabel(QStringLiteral("-"), this,
                                                  prefix + QString::fromLatin1(parts[c]) + QString::number(i));
                grid->addWidget(cell, i + 1, c);
            }
        }
        grid->addWidget(pendingDialogLabel(QStringLiteral("Total"), this), kLevels + 1, 0);
        grid->addWidget(pendingDialogLabel(QStringLiteral("-"), this, prefix + QStringLiteral("Total")), kLevels + 1,
                        2);
        return grid;
    }
    void setValue(const char* caption, const QString& text) {
        // A caption without a label is passed over in silence: QHash gives a null pointer for a
        // key it does not hold.
        if (QLabel* label = m_values.value(QString::fromLatin1(caption)))
            label->setText(text);
    }
    void showLevels(const QString& prefix, const QList<OrderDepthRow>& rows, qint64 total) {
        // Runs over the five places and not over the rows: with three rows, levels 3 and 4 are
        // overwritten from an empty row, so no old figure stays behind.
        for (int i = 0; i < kLevels; ++i) {
            const OrderDepthRow level = i < rows.size() ? rows[i] : OrderDepthRow{};
            // The result is used unchecked, so side must have made these labels, under these
            // names, before the first show.
            findChild<QLabel*>(prefix + QStringLiteral("Price") + QString::number(i))
                ->setText(modifyDepthPrice(level.price));
            findChild<QLabel*>(prefix + QStringLiteral("Orders") + QString::number(i))
                ->setText(level.quantity >= 1 ? QStringLiteral("1") : QStringLiteral("-"));
            findChild<QLabel*>(prefix + QStringLiteral("Qty") + QString::number(i))
                ->setText(level.quantity >= 1 ? QString::number(level.quantity) : QStringLiteral("-"));
        }
        findChild<QLabel*>(prefix + QStringLiteral("Total"))
            ->setText(total >= 1 ? QString::number(total) : QStringLiteral("-"));
    }

    QHash<QString, QLabel*> m_values;
};

// The modify dialog: the order's price, quantity and lot, sent from the button of its side.
class ModifyOrderContent final : public QWidget {
public:
    // Builds the widgets, connects them, and then starts the depth and the position read, so that
    // a signal from either finds its labels in place. m_order is a copy: a later change of the
    // book's row does not reach an open dialog.
    ModifyOrderContent(PendingOrderActionHost* book, const PendingOrder& order, QPointer<CommonDialog> details,
                       std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_order(order), m_values(order), m_details(std::move(details)), m_self(std::move(self)),
          m_hold(book->context(), order) {
        const bool client = book->context().isClient();
        const bool buy = order.isBuy();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(10);
        auto* header = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        names->addWidget(pendingDialogLabel(order.symbol, this, QStringLiteral("modifySymbol")));
        m_quantityCaption = pendingDialogLabel(QString(), this, QStringLiteral("modifyQuantityCaption"));
        names->addWidget(m_quantityCaption);
        header->addLayout(names, 1);
        m_boxes = new PendingBidAskBoxes(order, this);
        header->addWidget(m_boxes);
        column->addLayout(header);
        if (!client)
            column->addWidget(pendingUserBox(order, this, QStringLiteral("modifyUser")));
        // The order's type is shown, not chosen: the other tab is dimmed and nothing taps.
        auto* tabs = new QHBoxLayout;
        for (const bool limitTab : {true, false}) {
            QLabel* tab =
                pendingDialogLabel(limitTab ? QStringLiteral("Limit") : QStringLiteral("SL"), this,
                                   limitTab ? QStringLiteral("modifyTabLimit") : QStringLiteral("modifyTabSl"));
            tab->setAlignment(Qt::AlignCenter);
            tab->setEnabled(limitTab == m_values.isLimit());
            // The dimmed tab still reads: the theme's muted text.
            const auto recolour = [tab] {
                QPalette palette = tab->palette();
                palette.setColor(QPalette::Disabled, QPalette::WindowText,
                                 ThemePalette::of(tab).role(VisualRole::mutedText));
                tab->setPalette(palette);
            };
            recolour();
            new ThemeFollower(tab, recolour);
            tabs->addWidget(tab);
        }
        column->addLayout(tabs);
        auto* grid = new QGridLayout;
        m_price = addField(grid, 0, QStringLiteral("Price"), QStringLiteral("modifyPrice"));
        // Price allows six decimals, quantity none and lot two. A validator still lets a field be
        // empty while it is edited, so the handlers below have to cope with text that holds no
        // number.
        m_price->setValidator(new QDoubleValidator(0, 999'999'999, 6, m_price));
        m_quantity = addField(grid, 1, QStringLiteral("Quantity"), QStringLiteral("modifyQuantity"));
        m_quantity->setValidator(new QDoubleValidator(0, 999'999'999, 0, m_quantity));
        m_lot = addField(grid, 2, QStringLiteral("Lot"), QStringLiteral("modifyLot"));
        m_lot->setValidator(new QDoubleValidator(0, 999'999'999, 2, m_lot));
        auto* lotSteps = new QHBoxLayout;
        QPushButton* minus = pendingDialogButton(QStringLiteral("-"), PendingButtonLook::outlined, this,
                                                 QStringLiteral("modifyLotMinus"));
        QPushButton* plus = pendingDialogButton(QStringLiteral("+"), PendingButtonLook::outlined, this,
                                                QStringLiteral("modifyLotPlus"));
        lotSteps->addWidget(minus);
        lotSteps->addWidget(plus);
        grid->addLayout(lotSteps, 2, 2);
        column->addLayout(grid);
        auto* sides = new QHBoxLayout;
        const QString kind = m_values.isLimit() ? QStringLiteral("Limit") : QStringLiteral("Stop");
        m_sell = pendingDialogButton(QStringLiteral("Sell ") + kind, PendingButtonLook::sell, this,
                                     QStringLiteral("modifySell"));
        m_buy = pendingDialogButton(QStringLiteral("Buy ") + kind, PendingButtonLook::buy, this,
                                    QStringLiteral("modifyBuy"));
        m_sell->setMinimumHeight(52);
        m_buy->setMinimumHeight(52);
        sides->addWidget(m_sell);
        sides->addWidget(m_buy);
        column->addLayout(sides);
        auto* position = new QHBoxLayout;
        m_openPosition = pendingDialogLabel(QString(), this, QStringLiteral("modifyOpenPosition"));
        pendingSideLabel(m_openPosition, buy);
        m_average = pendingDialogLabel(QString(), this, QStringLiteral("modifyAverage"));
        position->addWidget(m_openPosition, 1);
        position->addWidget(m_average);
        column->addLayout(position);
        m_depthPanel = new ModifyDepthPanel(this);
        column->addWidget(m_depthPanel);

        m_price->setText(priceText(m_values.price()));
        // textEdited comes from the user's typing and not from setText, so the writes in refresh
        // do not loop back here. Text that gives no number counts as 0, and a negative price is
        // raised to 0.
        connect(m_price, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_values.setPrice(std::max(0.0, realFromText(text, NumberText::grouped).value_or(0)));
            refresh(false);
        });
        // Text without a readable number, or a number that checkedRoundedNumber refuses, is passed
        // on as 0.
        connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_values.setQuantity(checkedRoundedNumber(realFromText(text, NumberText::grouped).value_or(0)).value_or(0));
            refresh(false);
        });
        // refresh(false) rewrites the quantity from m_values and leaves this field alone while it
        // has the focus, so the typing is not disturbed.
        connect(m_lot, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_values.setLot(realFromText(text, NumberText::grouped).value_or(0));
            refresh(false);
        });
        // Leaving a field shows what it stands for now (a quantity never below 1).
        for (QLineEdit* field : {m_price, m_quantity, m_lot}) {
            connect(field, &QLineEdit::editingFinished, this, [this] { refresh(true); });
            field->installEventFilter(this); // focus selects the text; the arrow keys step
        }
        connect(plus, &QPushButton::clicked, this, [this] {
            m_values.lotPlus();
            refresh(true);
        });
        connect(minus, &QPushButton::clicked, this, [this] {
            m_values.lotMinus();
            refresh(true);
        });
        // Both side buttons are connected, but a press counts on the order's own: a modification
        // cannot turn a buy into a sell.
        connect(m_sell, &QPushButton::clicked, this, [this] {
            if (!m_order.isBuy())
                submit();
        });
        connect(m_buy, &QPushButton::clicked, this, [this] {
            if (m_order.isBuy())
                submit();
        });
        connect(book, &PendingOrderActionHost::livePricesChanged, this, [this] { reprice(); });
        // The order's depth streams while the dialog is open.
        if (OrderDepthSession* depth = book->context().depth) {
            // The session belongs to the page's context and not to this dialog, hence the guarded
            // pointer and the release in the destructor.
            m_depth = depth;
            // The symbol's code is preferred; a blank one falls back to the symbol itself.
            const QString code = order.symbolCode.trimmed();
            depth->open(order.exchange.trimmed(), code.isEmpty() ? order.symbol.trimmed() : code);
            // Where the boxes price the order under its own user's spread, its depth does too.
            m_depthOwnSpread = book->context().spreadAware();
            // The flag remembers that a spread was set, so that the destructor takes back what was
            // done here and no more. The spread's first value is false when the order's percentage
            // is 0.
            if (m_depthOwnSpread)
                depth->priceFor(TradeSpread{order.spreadPct != 0, order.spreadPct, order.spreadUseFloorCeiling});
            // New depth can bring a lot size, which goes into m_values first so that refresh and
            // reprice already show figures based on it.
            connect(depth, &OrderDepthSession::changed, this, [this] {
                if (m_depth && m_depth->data())
                    m_values.adoptLotSize(m_depth->data()->lotSize);
                refresh(false);
                reprice();
            });
        }
        // The first fill: refresh writes the fields and enables the order's side, then reprice
        // puts prices on the buttons, the boxes and the depth panel.
        refresh(true);
        reprice();
        // The open position line is the user's position in the symbol, read once: the order's
        // user for staff, the session's own for a client.
        m_positionLoading = bool(book->context().userPositions);
        // Shows the dashes before the read starts, or a quantity of "0" straight away when the
        // context offers no reader.
        showPosition();
        if (m_positionLoading) {
            readPosition(QPointer<ModifyOrderContent>(this), book->context().userPositions,
                         client ? QString() : order.userId.trimmed());
        }
    }
    // The order's spread is taken off before the session is closed, so that it is not left behind
    // on a session that may outlive the dialog. Both steps are skipped if the session has gone
    // first.
    ~ModifyOrderContent() override {
        if (m_depth && m_depthOwnSpread)
            m_depth->priceFor(std::nullopt);
        if (m_depth)
            m_depth->close();
    }

protected:
    // Installed on the three fields. Returning true swallows a key, false lets the field handle
    // the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field)
            return QWidget::eventFilter(watched, event);
        if (event->type() == QEvent::FocusIn) {
            // Put off to the next turn of the event loop: a mouse press gives the focus first and
            // then places the cursor, which would undo a selection made at once. The field is the
            // timer's context, so nothing runs once it is gone.
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in a field places the change, as the order's own side button does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Writes the held values into the fields before sending. A price field with the focus
            // keeps its typed text, whose number m_values already has.
            refresh(true);
            QPushButton* side = m_order.isBuy() ? m_buy : m_sell;
            if (side->isEnabled())
                side->click();
            // Swallowed even when the button is disabled, so that Enter does not travel on to the
            // dialog around the field.
            return true;
        }
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        const bool up = key == Qt::Key_Up;
        // The price moves by 0.5 and stops at 0: 100 goes up to 100.5, and 0.3 goes down to 0. The
        // quantity moves by 1, and the last two branches serve the lot field.
        if (field == m_price)
            m_values.setPrice(std::max(0.0, m_values.price() + (up ? kModifyPriceStep : -kModifyPriceStep)));
        else if (field == m_quantity)
            m_values.setQuantity(m_values.quantity() + (up ? 1 : -1));
        else if (up)
            m_values.lotPlus();
        else
            m_values.lotMinus();
        refresh(true);
        // refresh leaves a focused price alone even when asked for everything, so the stepped
        // price is written here.
        m_price->setText(priceText(m_values.price()));
        return true;
    }

private:
    // Empty when the page has no session, when the session has gone, or when it has no data.
    std::optional<OrderDepthData> depthData() const { return m_depth ? m_depth->data() : std::nullopt; }
    QLineEdit* addField(QGridLayout* grid, int row, const QString& caption, const QString& name) {
        grid->addWidget(pendingDialogLabel(caption, this), row, 0);
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        grid->addWidget(field, row, 1);
        return field;
    }
    static QString priceText(double price) { return pendingTrimmedNumber(price); }
    // Shows the values; a field being typed in keeps its text unless `all`.
    void refresh(bool all) {
        // A focused field is spared on a partial refresh; otherwise a half-typed or emptied number
        // would be replaced at the next keystroke or depth update.
        if (all || !m_quantity->hasFocus())
            m_quantity->setText(QString::number(m_values.quantity()));
        if (all || !m_lot->hasFocus())
            m_lot->setText(quantityText(m_values.lot()));
        // The price follows a stricter rule: it needs a full refresh and no focus, so a depth
        // update or a change of quantity does not rewrite it.
        if (all && !m_price->hasFocus())
            m_price->setText(priceText(m_values.price()));
        m_quantityCaption->setText(QStringLiteral("Q.") + NumberFormatter::formatWithCommas(m_values.quantity()));
        // Driven by m_state, so a caller sets the state before it calls refresh. The button of the
        // other side stays disabled in any state.
        const bool ready = m_state != LoadStatus::loading;
        m_buy->setEnabled(ready && m_order.isBuy());
        m_sell->setEnabled(ready && !m_order.isBuy());
    }
    // The open position line: the quantity held with its side and its average price ("0" when
    // flat, "—" while read), whatever is typed in the order's fields.
    void showPosition() {
        if (m_positionLoading) {
            m_openPosition->setText(QStringLiteral("Open Position: —"));
            m_average->setText(QStringLiteral("AVG: —"));
            return;
        }
        // No matching position counts as 0 held. A netQty of -50 reads "Open Position: 50 SELL".
        const double held = m_position ? m_position->netQty : 0;
        QString open = QStringLiteral("Open Position: ") + modifyNumberText(std::abs(held));
        // When flat, the label gets no side word and keeps the tone it was given in the
        // constructor from the order's own side.
        if (held != 0) {
            open += held > 0 ? QStringLiteral(" BUY") : QStringLiteral(" SELL");
            pendingSideLabel(m_openPosition, held > 0);
        }
        m_openPosition->setText(open);
        // A held quantity other than 0 implies that m_position has a value, so it can be read here
        // without another check.
        m_average->setText(QStringLiteral("AVG: ") + modifyNumberText(held != 0 ? m_position->netAvgPrice : 0));
    }
    // The reader and the name are taken by value, because they must live in the coroutine while it
    // is suspended; a reference to the context's function could dangle by then.
    static QCoro::Task<> readPosition(QPointer<ModifyOrderContent> self,
                                      std::function<QCoro::Task<Result<QList<NetPosition>>>(QString)> read,
                                      QString userName) {
        auto reading = read(std::move(userName));
        const Result<QList<NetPosition>> positions = co_await reading;
        if (!self)
            co_return;
        // Cleared whatever the reply, or the line would keep its dashes for good.
        self->m_positionLoading = false;
        if (positions.isOk())
            self->m_position = modifyOpenPositionOf(positions.value(), self->m_order);
        self->showPosition();
    }
    void reprice() {
        if (!m_book)
            return;
        // Runs on each price or depth signal. The results are displayed and not put into m_values,
        // so a moving market does not alter what will be sent.
        const PositionQuoteBook book = m_book->context().quotes();
        const bool spreadAware = m_book->context().spreadAware();
        m_boxes->reprice(book, spreadAware);
        const std::optional<PositionQuote> quote = PendingOrderLiveCmp::quoteFor(book, m_order);
        const std::optional<double> bid = PendingOrderLiveCmp::bidPrice(quote, m_order, spreadAware);
        const std::optional<double> ask = PendingOrderLiveCmp::askPrice(quote, m_order, spreadAware);
        const std::optional<OrderDepthData> depth = depthData();
        // 0 stands for "no depth price" and fails the tests below.
        const double firstBid = depth && !depth->bidRows.isEmpty() ? depth->bidRows.first().price : 0;
        const double firstAsk = depth && !depth->askRows.isEmpty() ? depth->askRows.first().price : 0;
        // The sell figure is the first one above 0 of the live bid, the first depth bid and the
        // order's rPrice, with the unsigned trigger price as the last resort. With no live bid and
        // a first depth bid of 99.5, it is 99.5.
        double sell = 0;
        if (bid && *bid > 0)
            sell = *bid;
        else if (firstBid > 0)
            sell = firstBid;
        else
            sell = m_order.rPrice > 0 ? m_order.rPrice : std::abs(m_order.triggerPrice);
        // The buy figure takes the same steps from the ask side, with one more: an order whose cmp
        // is above 0 gets the mark price, or cmp itself where there is none, before rPrice is
        // tried.
        double buyQuote = 0;
        if (ask && *ask > 0)
            buyQuote = *ask;
        else if (firstAsk > 0)
            buyQuote = firstAsk;
        else if (m_order.cmp > 0)
            buyQuote = PendingOrderLiveCmp::markPrice(m_order, quote, book, spreadAware).value_or(m_order.cmp);
        else
            buyQuote = m_order.rPrice > 0 ? m_order.rPrice : std::abs(m_order.triggerPrice);
        const QString kind = m_values.isLimit() ? QStringLiteral("Limit") : QStringLiteral("Stop");
        // Two lines in one button: side and kind above, price below. The price is a market figure,
        // while the one to be sent stands in the price field.
        m_sell->setText(QStringLiteral("Sell ") + kind + u'\n' + PendingOrderLiveCmp::formatPrice(sell));
        m_buy->setText(QStringLiteral("Buy ") + kind + u'\n' + PendingOrderLiveCmp::formatPrice(buyQuote));
        const double ltp = PendingOrderLiveCmp::markPrice(m_order, quote, book, spreadAware).value_or(m_order.cmp);
        m_depthPanel->show(depth, m_values.lotSize(), ltp);
    }
    void submit() {
        // Leaves unless the state is initial, so a second press or an Enter does not send the
        // change twice.
        if (m_state != LoadStatus::initial || !m_book)
            return;
        const Result<PendingOrderModification> request = m_values.request();
        // Values that m_values cannot make a request of end here with its message. The state is
        // still initial, so they can be corrected and sent.
        if (!request) {
            pendingDialogToast(m_book, request.failure().message(), false);
            return;
        }
        // Set before refresh, which reads it to disable the side button.
        m_state = LoadStatus::loading;
        refresh(false);
        run(QPointer<ModifyOrderContent>(this), request.value());
    }
    // The request comes by value and the widget as a guarded pointer, as both are used across a
    // suspension. Up to the await the widget is certain to exist, because the task starts running
    // inside submit.
    static QCoro::Task<> run(QPointer<ModifyOrderContent> self, PendingOrderModification request) {
        QPointer<PendingOrderActionHost> book = self->m_book;
        auto call = book->modifyOrder(request.orderId, request.quantity, request.price, request.stopPrice);
        const Result<QString> reply = co_await call;
        // Without the dialog or the page there is nowhere to report to; the request itself has
        // been made by then.
        if (!self || !book)
            co_return;
        if (!reply) {
            // Opens the side button again; the edited numbers are still in m_values for another
            // try.
            self->m_state = LoadStatus::initial;
            self->refresh(false);
            pendingDialogToast(book, reply.failure().message(), false);
            co_return;
        }
        self->m_state = LoadStatus::loaded;
        // A press again after an outcome not known is answered with what the first did.
        const ActingForm* form = actingFormOf(self);
        // Taken from the form before the close, which destroys the widget that the form is found
        // through.
        const bool earlier = ActingForm::answeredEarlierPress(form);
        const QString told = ActingForm::toldOfAnswer(form, QStringLiteral("Order Modified Successfully"),
                                                      QStringLiteral("modified this order"));
        CommonDialog::closeDialogs({*self->m_self, self->m_details}); // destroys this content
        SuccessDialog::show(book, told,
                            earlier ? QStringLiteral("Order Already Modified") : QStringLiteral("Successful !"));
        book->orderChanged();
    }

    QPointer<PendingOrderActionHost> m_book;
    // The order as it was at opening; its side, names and fallback prices are read from here.
    PendingOrder m_order;
    // The numbers being edited and the source of the request; the fields are a view of it.
    PendingOrderModifyValues m_values;
    QPointer<CommonDialog> m_details;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    // Made in the initializer list and kept as a member, so it lasts as long as the dialog's
    // content.
    PendingQuoteHold m_hold;
    LoadStatus m_state = LoadStatus::initial;
    PendingBidAskBoxes* m_boxes = nullptr;
    QLabel* m_quantityCaption = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_lot = nullptr;
    QPushButton* m_sell = nullptr;
    QPushButton* m_buy = nullptr;
    QLabel* m_openPosition = nullptr;
    QLabel* m_average = nullptr;
    // Empty while the read runs and when no position matches.
    std::optional<NetPosition> m_position;
    bool m_positionLoading = false;
    ModifyDepthPanel* m_depthPanel = nullptr;
    QPointer<OrderDepthSession> m_depth;
    bool m_depthOwnSpread = false;
};

} // namespace

CommonDialog* PendingOrderDialogs::openModify(PendingOrderActionHost* book, const PendingOrder& order,
                                              QPointer<CommonDialog> details) {
    // Still empty when the content receives it, as the content is made before the dialog that it
    // will close.
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QStringLiteral("Modify  Order");
    options.content = new ModifyOrderContent(book, order, std::move(details), self);
    options.width = 450;
    // No duplicate key is set and the check is turned off, so one modify dialog does not bar
    // another.
    options.preventDuplicate = false;
    // A window shorter than the dialog (1280 by 720) scrolls its body, so that the depth's last
    // levels and totals are reached rather than cut off.
    return showPendingDialog(book, std::move(options), self, true);
}

} // namespace brakenvale
