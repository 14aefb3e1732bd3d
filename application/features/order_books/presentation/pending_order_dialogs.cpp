#include "features/order_books/presentation/pending_order_dialogs.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_format.h"
#include "core/widgets/common/animated_price_box.h"
#include "core/widgets/common/success_dialog.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/theme_follower.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/order_books/domain/pending_order_live_cmp.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_entry/domain/order_depth.h"
#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/orders/domain/orders_repository.h"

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
#include <memory>

namespace brakenvale {
namespace {

constexpr qint64 kModifyMaxQuantity = TradeLotQuantity::kMaxQuantity;
constexpr double kModifyPriceStep = 0.5;

QLabel* pendingDialogLabel(const QString& text, QWidget* parent, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

void pendingDialogToast(QWidget* context, const QString& message, bool ok) {
    ToastOptions options;
    options.message = message;
    options.tone = ok ? SnackBarTone::success : SnackBarTone::error;
    AppToast::show(context, options);
}

// How a button of these dialogs looks: filled in a role's colour, or outlined.
enum class PendingButtonLook { buy, sell, outlined };

QPushButton* pendingDialogButton(const QString& text, PendingButtonLook look, QWidget* parent,
                                 const QString& name = {}) {
    auto* button = new QPushButton(text, parent);
    if (!name.isEmpty())
        button->setObjectName(name);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    const auto restyle = [button, look] {
        const ThemePalette palette = ThemePalette::of(button);
        if (look == PendingButtonLook::outlined) {
            button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid "
                                                 "%1; border-radius: 8px; font-size: 14px; padding: 0 12px; }")
                                      .arg(palette.role(VisualRole::accentText).name()));
            return;
        }
        // The fills made for white text; a disabled button reads in the muted text on a raised
        // surface.
        const QColor fill =
            palette.role(look == PendingButtonLook::buy ? VisualRole::accentFill : VisualRole::negativeFill);
        const QColor text = palette.color(ColorRole::onAccent);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; font-size: "
                           "14px; padding: 0 12px; } QPushButton:disabled { background: %3; color: %4; }")
                .arg(fill.name(), text.name(), palette.role(VisualRole::surfaceRaised).name(),
                     palette.role(VisualRole::mutedText).name()));
    };
    restyle();
    new ThemeFollower(button, restyle);
    return button;
}

// A label in the buy or sell colour of the theme.
void pendingSideLabel(QLabel* label, bool buy) {
    label->setProperty(kVisualStateProperty, visualStateName(buy ? VisualState::buy : VisualState::sell));
    const auto recolour = [label, buy] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         ThemePalette::of(label).role(buy ? VisualRole::accentText : VisualRole::negativeText));
        label->setPalette(palette);
    };
    recolour();
    new ThemeFollower(label, recolour);
}

// The quotes of an order's symbols, held while a dialog shows them.
class PendingQuoteHold {
public:
    PendingQuoteHold(const OrderBooksContext& context, const PendingOrder& order) : m_release(context.releaseQuotes) {
        for (const QString& s : {order.symbolCode.trimmed(), order.symbol.trimmed()}) {
            if (!s.isEmpty() && !m_symbols.contains(s))
                m_symbols << s;
        }
        if (context.holdQuotes && !m_symbols.isEmpty())
            context.holdQuotes(m_symbols);
        else
            m_symbols.clear();
    }
    ~PendingQuoteHold() {
        if (m_release && !m_symbols.isEmpty())
            m_release(m_symbols);
    }
    PendingQuoteHold(const PendingQuoteHold&) = delete;
    PendingQuoteHold& operator=(const PendingQuoteHold&) = delete;

private:
    QStringList m_symbols;
    std::function<void(const QStringList&)> m_release;
};

// "Bid" and "Ask" over their live prices; without a side's price its box shows the trigger
// price made absolute, without decimals.
class PendingBidAskBoxes : public QWidget {
public:
    PendingBidAskBoxes(const PendingOrder& order, QWidget* parent) : QWidget(parent), m_order(order) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_bid = addBox(row, QStringLiteral("Bid"), QStringLiteral("pendingBid"));
        m_ask = addBox(row, QStringLiteral("Ask"), QStringLiteral("pendingAsk"));
    }
    void reprice(const PositionQuoteBook& book, bool spreadAware) {
        const std::optional<PositionQuote> quote = PendingOrderLiveCmp::quoteFor(book, m_order);
        show(m_bid, PendingOrderLiveCmp::bidPrice(quote, m_order, spreadAware));
        show(m_ask, PendingOrderLiveCmp::askPrice(quote, m_order, spreadAware));
    }

private:
    static AnimatedPriceBox* addBox(QHBoxLayout* row, const QString& caption, const QString& name) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        QLabel* label = pendingDialogLabel(caption, row->parentWidget());
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        auto* box =
            new AnimatedPriceBox(QStringLiteral("-"), std::nullopt, std::nullopt, std::nullopt, row->parentWidget());
        box->setObjectName(name);
        column->addWidget(box);
        row->addLayout(column);
        return box;
    }
    void show(AnimatedPriceBox* box, std::optional<double> price) {
        if (price)
            box->setPrice(PendingOrderLiveCmp::formatPrice(price), *price);
        else
            box->setPrice(QString::number(std::llround(std::abs(m_order.triggerPrice))));
    }

    PendingOrder m_order;
    AnimatedPriceBox* m_bid = nullptr;
    AnimatedPriceBox* m_ask = nullptr;
};

QString pendingQuantityText(double qty, int decimals) {
    return QString::number(qty, 'f', decimals);
}

// The trade details: the order, its live bid and ask, its user (for staff) and the actions the
// session's role allows.
class TradeDetailsContent final : public QWidget {
public:
    TradeDetailsContent(PendingOrderActionHost* book, const PendingOrder& order,
                        std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_order(order), m_self(std::move(self)), m_hold(book->context(), order) {
        const OrderBooksContext& context = book->context();
        const bool client = context.isClient();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(12);
        auto* header = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        QLabel* symbol = pendingDialogLabel(order.symbol, this, QStringLiteral("tradeDetailsSymbol"));
        QFont bold = symbol->font();
        bold.setPointSizeF(16);
        bold.setWeight(QFont::DemiBold);
        symbol->setFont(bold);
        names->addWidget(symbol);
        names->addWidget(pendingDialogLabel(QStringLiteral("Q.") + pendingQuantityText(order.qty, 6), this,
                                            QStringLiteral("tradeDetailsQuantity")));
        header->addLayout(names, 1);
        m_boxes = new PendingBidAskBoxes(order, this);
        header->addWidget(m_boxes);
        column->addLayout(header);
        if (!client) {
            QLabel* user = pendingDialogLabel(order.userId, this, QStringLiteral("tradeDetailsUser"));
            user->setFrameShape(QFrame::StyledPanel);
            user->setMargin(8);
            column->addWidget(user);
        }
        auto* actions = new QHBoxLayout;
        actions->setSpacing(10);
        const bool modify = context.mayModify();
        const bool cancel = context.mayCancel();
        QPointer<PendingOrderActionHost> owner(book);
        const PendingOrder o = order;
        std::shared_ptr<QPointer<CommonDialog>> dialog = m_self;
        if (modify) {
            QPushButton* b = pendingDialogButton(QStringLiteral("Modify Order"), PendingButtonLook::buy, this,
                                                 QStringLiteral("tradeDetailsModify"));
            connect(b, &QPushButton::clicked, this, [owner, o, dialog] {
                if (owner)
                    PendingOrderDialogs::openModify(owner, o, *dialog);
            });
            actions->addWidget(b);
        }
        const auto pendingToSuccess = [&](QBoxLayout* row) {
            QPushButton* b = pendingDialogButton(QStringLiteral("Pending to Success"), PendingButtonLook::buy, this,
                                                 QStringLiteral("tradeDetailsPendingToSuccess"));
            connect(b, &QPushButton::clicked, this, [owner, o, dialog] {
                if (owner)
                    PendingOrderDialogs::openPendingToSuccess(owner, o, *dialog);
            });
            row->addWidget(b);
        };
        const auto cancelOrder = [&](QBoxLayout* row) {
            QPushButton* b = pendingDialogButton(QStringLiteral("Cancel Order"), PendingButtonLook::sell, this,
                                                 QStringLiteral("tradeDetailsCancel"));
            connect(b, &QPushButton::clicked, this, [owner, o, dialog] {
                if (owner)
                    PendingOrderDialogs::openCancelOrder(owner, o, *dialog);
            });
            row->addWidget(b);
        };
        auto* below = new QHBoxLayout;
        if (book->detailsOffersEveryAction()) {
            if (cancel)
                cancelOrder(actions);
            if (client)
                pendingToSuccess(below);
        } else if (client) {
            pendingToSuccess(actions);
        } else if (cancel) {
            cancelOrder(actions);
        }
        for (QHBoxLayout* row : {actions, below}) {
            if (row->count() > 0)
                column->addLayout(row);
            else
                delete row;
        }
        connect(book, &PendingOrderActionHost::livePricesChanged, this, [this] { reprice(); });
        reprice();
    }

private:
    void reprice() {
        if (m_book)
            m_boxes->reprice(m_book->context().quotes(), m_book->context().spreadAware());
    }

    QPointer<PendingOrderActionHost> m_book;
    PendingOrder m_order;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    PendingQuoteHold m_hold;
    PendingBidAskBoxes* m_boxes = nullptr;
};

// The confirmation of one order's cancel.
class CancelOrderContent final : public QWidget {
public:
    CancelOrderContent(PendingOrderActionHost* book, qint64 orderId, QPointer<CommonDialog> details,
                       std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_orderId(orderId), m_details(std::move(details)), m_self(std::move(self)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(16);
        QLabel* text = pendingDialogLabel(QStringLiteral("Are you sure you want to cancel this order?"), this);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        m_no = pendingDialogButton(QStringLiteral("No"), PendingButtonLook::outlined, this,
                                   QStringLiteral("cancelOrderNo"));
        m_yes =
            pendingDialogButton(QStringLiteral("Yes"), PendingButtonLook::sell, this, QStringLiteral("cancelOrderYes"));
        for (QPushButton* b : {m_no, m_yes}) {
            b->setFixedSize(160, 40);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        connect(m_no, &QPushButton::clicked, this, [this] {
            if (m_state != OrderActionState::submitting && *m_self)
                CommonDialog::closeDialogs({*m_self});
        });
        connect(m_yes, &QPushButton::clicked, this, [this] { submit(); });
    }

private:
    void submit() {
        if (m_state != OrderActionState::initial || !m_book)
            return;
        m_state = OrderActionState::submitting;
        m_yes->setText(QStringLiteral("Cancelling..."));
        m_no->setEnabled(false);
        m_yes->setEnabled(false);
        run(QPointer<CancelOrderContent>(this));
    }
    static QCoro::Task<> run(QPointer<CancelOrderContent> self) {
        QPointer<PendingOrderActionHost> book = self->m_book;
        auto call = book->cancelOrders({self->m_orderId});
        const Result<BulkCancelOrdersResult> reply = co_await call;
        if (!self || !book)
            co_return; // the confirmation or the page went meanwhile: nothing to tell
        const PendingCancelOutcome outcome =
            reply ? pendingCancelOutcome(reply.value(), 1)
                  : PendingCancelOutcome{.ok = false, .message = reply.failure().message()};
        if (!outcome.ok) {
            self->m_state = OrderActionState::initial;
            self->m_yes->setText(QStringLiteral("Yes"));
            self->m_no->setEnabled(true);
            self->m_yes->setEnabled(true);
            pendingDialogToast(book, outcome.message, false);
            co_return;
        }
        self->m_state = OrderActionState::completed;
        const QPointer<CommonDialog> details = self->m_details;
        CommonDialog::closeDialogs({*self->m_self, details}); // destroys this content
        SuccessDialog::show(book, outcome.message, QStringLiteral("Successful !"));
        book->orderChanged();
    }

    QPointer<PendingOrderActionHost> m_book;
    qint64 m_orderId;
    QPointer<CommonDialog> m_details;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    OrderActionState m_state = OrderActionState::initial;
    QPushButton* m_no = nullptr;
    QPushButton* m_yes = nullptr;
};

QString modifyNumberText(double value) {
    if (value == 0)
        return QStringLiteral("0");
    if (std::abs(value - std::round(value)) < 1e-9)
        return NumberFormatter::formatWithCommas(std::llround(value));
    return NumberFormatter::formatPrice(value);
}

// A depth price: "-" when not above 0, two decimals with a fraction, else the whole number.
QString modifyDepthPrice(double price) {
    if (!(price > 0))
        return QStringLiteral("-");
    if (std::abs(price - std::round(price)) > 1e-9)
        return NumberFormatter::formatPrice(price);
    return QString::number(std::llround(price));
}

// The depth beside a modified order: the day's figures in two cards and five levels of each
// side with their totals.
class ModifyDepthPanel final : public QWidget {
public:
    static constexpr int kLevels = 5;

    explicit ModifyDepthPanel(QWidget* parent) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* cards = new QHBoxLayout;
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
        showLevels(QStringLiteral("depthBid"), d.bidRows, depth ? (d.tbq > 0 ? d.tbq : d.totalBidQty()) : 0);
        showLevels(QStringLiteral("depthAsk"), d.askRows, depth ? (d.tsq > 0 ? d.tsq : d.totalAskQty()) : 0);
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
            grid->addWidget(value, row++, 1);
        }
        return grid;
    }
    QGridLayout* side(const QString& title, const QString& prefix) {
        auto* grid = new QGridLayout;
        grid->addWidget(pendingDialogLabel(title, this), 0, 0);
        grid->addWidget(pendingDialogLabel(QStringLiteral("Orders"), this), 0, 1);
        grid->addWidget(pendingDialogLabel(QStringLiteral("Qty"), this), 0, 2);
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
        if (QLabel* label = m_values.value(QString::fromLatin1(caption)))
            label->setText(text);
    }
    void showLevels(const QString& prefix, const QList<OrderDepthRow>& rows, qint64 total) {
        for (int i = 0; i < kLevels; ++i) {
            const OrderDepthRow level = i < rows.size() ? rows[i] : OrderDepthRow{};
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
        if (!client) {
            QLabel* user = pendingDialogLabel(order.userId, this, QStringLiteral("modifyUser"));
            user->setFrameShape(QFrame::StyledPanel);
            user->setMargin(8);
            column->addWidget(user);
        }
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
        connect(m_price, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_values.setPrice(std::max(0.0, QLocale::c().toDouble(text.trimmed())));
            refresh(false);
        });
        connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_values.setQuantity(qint64(std::llround(QLocale::c().toDouble(text.trimmed()))));
            refresh(false);
        });
        connect(m_lot, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_values.setLot(QLocale::c().toDouble(text.trimmed()));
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
            m_depth = depth;
            const QString code = order.symbolCode.trimmed();
            depth->open(order.exchange.trimmed(), code.isEmpty() ? order.symbol.trimmed() : code);
            connect(depth, &OrderDepthSession::changed, this, [this] {
                if (m_depth && m_depth->data())
                    m_values.adoptLotSize(m_depth->data()->lotSize);
                refresh(false);
                reprice();
            });
        }
        refresh(true);
        reprice();
    }
    ~ModifyOrderContent() override {
        if (m_depth)
            m_depth->close();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field)
            return QWidget::eventFilter(watched, event);
        if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in a field places the change, as the order's own side button does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            refresh(true);
            QPushButton* side = m_order.isBuy() ? m_buy : m_sell;
            if (side->isEnabled())
                side->click();
            return true;
        }
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        const bool up = key == Qt::Key_Up;
        if (field == m_price)
            m_values.setPrice(std::max(0.0, m_values.price() + (up ? kModifyPriceStep : -kModifyPriceStep)));
        else if (field == m_quantity)
            m_values.setQuantity(m_values.quantity() + (up ? 1 : -1));
        else if (up)
            m_values.lotPlus();
        else
            m_values.lotMinus();
        refresh(true);
        m_price->setText(priceText(m_values.price()));
        return true;
    }

private:
    std::optional<OrderDepthData> depthData() const { return m_depth ? m_depth->data() : std::nullopt; }
    QLineEdit* addField(QGridLayout* grid, int row, const QString& caption, const QString& name) {
        grid->addWidget(pendingDialogLabel(caption, this), row, 0);
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        grid->addWidget(field, row, 1);
        return field;
    }
    static QString priceText(double price) {
        QString text = QString::number(price, 'f', 6);
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
        return text;
    }
    // Shows the values; a field being typed in keeps its text unless `all`.
    void refresh(bool all) {
        if (all || !m_quantity->hasFocus())
            m_quantity->setText(QString::number(m_values.quantity()));
        if (all || !m_lot->hasFocus())
            m_lot->setText(QString::number(m_values.lot(), 'f', 2));
        if (all && !m_price->hasFocus())
            m_price->setText(priceText(m_values.price()));
        m_quantityCaption->setText(QStringLiteral("Q.") + NumberFormatter::formatWithCommas(m_values.quantity()));
        const QString side = m_order.buySell.section(QStringLiteral(" - "), 0, 0).trimmed();
        m_openPosition->setText(QStringLiteral("Open Position: ") +
                                NumberFormatter::formatWithCommas(m_values.quantity()) + u' ' + side);
        const double average = m_values.price() > 0 ? m_values.price() : std::abs(m_order.triggerPrice);
        m_average->setText(QStringLiteral("AVG: ") + modifyNumberText(average));
        const bool ready = m_state != OrderActionState::submitting;
        m_buy->setEnabled(ready && m_order.isBuy());
        m_sell->setEnabled(ready && !m_order.isBuy());
    }
    void reprice() {
        if (!m_book)
            return;
        const PositionQuoteBook book = m_book->context().quotes();
        const bool spreadAware = m_book->context().spreadAware();
        m_boxes->reprice(book, spreadAware);
        const std::optional<PositionQuote> quote = PendingOrderLiveCmp::quoteFor(book, m_order);
        const std::optional<double> bid = PendingOrderLiveCmp::bidPrice(quote, m_order, spreadAware);
        const std::optional<double> ask = PendingOrderLiveCmp::askPrice(quote, m_order, spreadAware);
        const std::optional<OrderDepthData> depth = depthData();
        const double firstBid = depth && !depth->bidRows.isEmpty() ? depth->bidRows.first().price : 0;
        const double firstAsk = depth && !depth->askRows.isEmpty() ? depth->askRows.first().price : 0;
        double sell = 0;
        if (bid && *bid > 0)
            sell = *bid;
        else if (firstBid > 0)
            sell = firstBid;
        else
            sell = m_order.rPrice > 0 ? m_order.rPrice : std::abs(m_order.triggerPrice);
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
        m_sell->setText(QStringLiteral("Sell ") + kind + u'\n' + PendingOrderLiveCmp::formatPrice(sell));
        m_buy->setText(QStringLiteral("Buy ") + kind + u'\n' + PendingOrderLiveCmp::formatPrice(buyQuote));
        const double ltp = PendingOrderLiveCmp::markPrice(m_order, quote, book, spreadAware).value_or(m_order.cmp);
        m_depthPanel->show(depth, m_values.lotSize(), ltp);
    }
    void submit() {
        if (m_state != OrderActionState::initial || !m_book)
            return;
        const Result<PendingOrderModification> request = m_values.request();
        if (!request) {
            pendingDialogToast(m_book, request.failure().message(), false);
            return;
        }
        m_state = OrderActionState::submitting;
        refresh(false);
        run(QPointer<ModifyOrderContent>(this), request.value());
    }
    static QCoro::Task<> run(QPointer<ModifyOrderContent> self, PendingOrderModification request) {
        QPointer<PendingOrderActionHost> book = self->m_book;
        auto call = book->modifyOrder(request.orderId, request.quantity, request.price, request.stopPrice);
        const Result<QString> reply = co_await call;
        if (!self || !book)
            co_return;
        if (!reply) {
            self->m_state = OrderActionState::initial;
            self->refresh(false);
            pendingDialogToast(book, reply.failure().message(), false);
            co_return;
        }
        self->m_state = OrderActionState::completed;
        CommonDialog::closeDialogs({*self->m_self, self->m_details}); // destroys this content
        SuccessDialog::show(book, QStringLiteral("Order Modified Successfully"), QStringLiteral("Successful !"));
        book->orderChanged();
    }

    QPointer<PendingOrderActionHost> m_book;
    PendingOrder m_order;
    PendingOrderModifyValues m_values;
    QPointer<CommonDialog> m_details;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    PendingQuoteHold m_hold;
    OrderActionState m_state = OrderActionState::initial;
    PendingBidAskBoxes* m_boxes = nullptr;
    QLabel* m_quantityCaption = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_lot = nullptr;
    QPushButton* m_sell = nullptr;
    QPushButton* m_buy = nullptr;
    QLabel* m_openPosition = nullptr;
    QLabel* m_average = nullptr;
    ModifyDepthPanel* m_depthPanel = nullptr;
    QPointer<OrderDepthSession> m_depth;
};

QString pendingQuantityTrimmed(double qty) {
    QString text = QString::number(qty, 'f', 6);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

// The question before a pending order becomes a market order.
class PendingToSuccessContent final : public QWidget {
public:
    PendingToSuccessContent(PendingOrderActionHost* book, const PendingOrder& order, QPointer<CommonDialog> details,
                            std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_order(order), m_details(std::move(details)), m_self(std::move(self)),
          m_hold(book->context(), order) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(14);
        QLabel* question =
            pendingDialogLabel(QStringLiteral("Are You Sure you want to Pending to Success  Order ?"), this);
        question->setAlignment(Qt::AlignCenter);
        column->addWidget(question);
        auto* row = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        names->addWidget(pendingDialogLabel(order.symbol, this));
        QLabel* kind = pendingDialogLabel(order.buySell + QStringLiteral(" - ") + order.orderType, this,
                                          QStringLiteral("pendingToSuccessKind"));
        pendingSideLabel(kind, order.isBuy());
        names->addWidget(kind);
        row->addLayout(names, 1);
        row->addWidget(pendingDialogLabel(QStringLiteral("Q.") + pendingQuantityTrimmed(order.qty), this));
        m_price = new AnimatedPriceBox(QStringLiteral("-"), std::nullopt, 110, 45, this);
        m_price->setObjectName(QStringLiteral("pendingToSuccessPrice"));
        row->addWidget(m_price);
        column->addLayout(row);
        auto* buttons = new QHBoxLayout;
        m_no = pendingDialogButton(QStringLiteral("No"), PendingButtonLook::outlined, this,
                                   QStringLiteral("pendingToSuccessNo"));
        m_yes = pendingDialogButton(QStringLiteral("Yes"), PendingButtonLook::buy, this,
                                    QStringLiteral("pendingToSuccessYes"));
        buttons->addWidget(m_no);
        buttons->addWidget(m_yes);
        column->addLayout(buttons);
        connect(m_no, &QPushButton::clicked, this, [this] {
            if (m_state != OrderActionState::submitting && *m_self)
                CommonDialog::closeDialogs({*m_self});
        });
        connect(m_yes, &QPushButton::clicked, this, [this] { submit(); });
        connect(book, &PendingOrderActionHost::livePricesChanged, this, [this] { reprice(); });
        reprice();
    }

private:
    void setButtonsReady(bool ready) {
        m_no->setEnabled(ready);
        m_yes->setEnabled(ready);
    }
    void reprice() {
        if (!m_book)
            return;
        const PositionQuoteBook book = m_book->context().quotes();
        const bool spreadAware = m_book->context().spreadAware();
        const std::optional<double> mark =
            PendingOrderLiveCmp::markPrice(m_order, PendingOrderLiveCmp::quoteFor(book, m_order), book, spreadAware);
        if (mark)
            m_price->setPrice(PendingOrderLiveCmp::formatPrice(mark), *mark);
        else
            m_price->setPrice(PendingOrderLiveCmp::fallbackPriceText(m_order, book, spreadAware));
    }
    void submit() {
        if (m_state != OrderActionState::initial || !m_book)
            return;
        const qint64 id = PendingOrderModifyValues::orderIdOf(m_order);
        if (id <= 0) {
            pendingDialogToast(m_book, QStringLiteral("Invalid order id."), false);
            return;
        }
        m_state = OrderActionState::submitting;
        setButtonsReady(false);
        run(QPointer<PendingToSuccessContent>(this), id);
    }
    static QCoro::Task<> run(QPointer<PendingToSuccessContent> self, qint64 id) {
        QPointer<PendingOrderActionHost> book = self->m_book;
        auto call = book->pendingToSuccess(id);
        const Result<QString> reply = co_await call;
        if (!self || !book)
            co_return;
        if (!reply) {
            self->m_state = OrderActionState::initial;
            self->setButtonsReady(true);
            pendingDialogToast(book, reply.failure().message(), false);
            co_return;
        }
        self->m_state = OrderActionState::completed;
        // The order is no longer pending: its trade details go with the question.
        CommonDialog::closeDialogs({*self->m_self, self->m_details}); // destroys this content
        SuccessDialog::show(book, QStringLiteral("Pending to Success Order Successfully Done"),
                            QStringLiteral("Successful !"));
        book->reload();
        book->orderChanged();
    }

    QPointer<PendingOrderActionHost> m_book;
    PendingOrder m_order;
    QPointer<CommonDialog> m_details;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    PendingQuoteHold m_hold;
    OrderActionState m_state = OrderActionState::initial;
    AnimatedPriceBox* m_price = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_yes = nullptr;
};

constexpr char kCancelAllUsers[] = "All Users";

// "Cancel Order" over several orders: tick them (all at first), narrow them to one user,
// confirm, and they are cancelled in one request.
class CancelAllContent final : public QWidget {
public:
    CancelAllContent(PendingOrderActionHost* book, QList<PendingOrder> orders,
                     std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_orders(std::move(orders)), m_self(std::move(self)) {
        for (const PendingOrder& o : m_orders)
            m_selected << o.id;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(10);
        if (!book->context().isClient()) {
            QStringList users{QString::fromLatin1(kCancelAllUsers)};
            for (const PendingOrder& o : m_orders)
                if (!users.contains(o.userId))
                    users << o.userId;
            auto* bar = new QHBoxLayout;
            AppDropdownOptions options;
            options.type = AppDropdownType::search;
            options.hint = QStringLiteral("Username");
            options.searchHint = QStringLiteral("Search & Add");
            options.items = users;
            m_users = new AppDropdown(options, this);
            m_users->setObjectName(QStringLiteral("cancelAllUser"));
            m_users->setValue(QString::fromLatin1(kCancelAllUsers));
            connect(m_users, &AppDropdown::changed, this, [this](const QString& value) { m_chosenUser = value; });
            bar->addWidget(m_users);
            bar->addStretch(1);
            QPushButton* view = pendingDialogButton(QStringLiteral("View"), PendingButtonLook::buy, this,
                                                    QStringLiteral("cancelAllView"));
            connect(view, &QPushButton::clicked, this, [this] {
                m_appliedUser = m_chosenUser;
                m_selected.clear();
                showRows();
            });
            bar->addWidget(view);
            column->addLayout(bar);
        }
        ViewDataTableOptions table;
        table.columns = columns();
        table.emptyMessage = QStringLiteral("Nothing to show yet");
        QPointer<CancelAllContent> guard(this);
        table.onRowTap = [guard](int sourceRow) {
            if (guard && guard->m_book && sourceRow >= 0 && sourceRow < int(guard->m_shown.size()))
                PendingOrderDialogs::openTradeDetails(guard->m_book, guard->m_shown[sourceRow]);
        };
        m_table = new ViewDataTable(std::move(table), this);
        m_table->setObjectName(QStringLiteral("cancelAllTable"));
        m_table->setMinimumHeight(280);
        column->addWidget(m_table, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        m_no =
            pendingDialogButton(QStringLiteral("No"), PendingButtonLook::outlined, this, QStringLiteral("cancelAllNo"));
        m_yes =
            pendingDialogButton(QStringLiteral("Yes"), PendingButtonLook::buy, this, QStringLiteral("cancelAllYes"));
        m_no->setFixedWidth(160);
        m_yes->setFixedWidth(160);
        buttons->addWidget(m_no);
        buttons->addWidget(m_yes);
        buttons->addStretch(1);
        column->addLayout(buttons);
        connect(m_no, &QPushButton::clicked, this, [this] { no(); });
        connect(m_yes, &QPushButton::clicked, this, [this] { confirm(); });
        connect(book, &PendingOrderActionHost::livePricesChanged, this, [this] {
            if (m_table->model().rows())
                m_table->model().refreshAllRows();
        });
        showRows();
    }

    QList<qint64> idsToSend() const {
        QList<qint64> ids;
        for (const QString& id : m_selected) {
            bool ok = false;
            const qint64 n = id.trimmed().toLongLong(&ok);
            if (ok && n > 0)
                ids << n;
        }
        return ids;
    }

private:
    QList<ViewTableColumn> columns() {
        ViewTableColumn tick{.id = "checkbox", .label = "", .width = 56, .sortable = false};
        tick.alignment = Qt::AlignCenter;
        HeaderContent all;
        QPointer<CancelAllContent> self(this);
        all.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
            TableSelectionCheckbox::paint(p, cell, self && self->allTicked() ? 1.0 : 0.0, dark);
        };
        all.onTap = [self] {
            if (!self)
                return;
            if (self->allTicked()) {
                self->m_selected.clear();
            } else {
                for (const PendingOrder& o : self->m_shown)
                    if (!self->m_selected.contains(o.id))
                        self->m_selected << o.id;
            }
            self->repaintTable();
        };
        tick.headerContent = all;
        return {tick,
                {.id = "exchange", .label = "EXCH", .width = 80},
                {.id = "symbol", .label = "SYMBOL", .width = 120},
                {.id = "buySell", .label = "B/S", .width = 250},
                {.id = "qty", .label = "QTY", .width = 90, .numeric = true},
                {.id = "lot", .label = "LOT", .width = 80, .numeric = true},
                {.id = "price", .label = "PRICE", .width = 110, .numeric = true},
                {.id = "orderDateTime", .label = "ORDER D/T", .width = 200},
                {.id = "modifyOrderDateTime", .label = "MODIFY ORDER D/T", .width = 200},
                {.id = "cmp", .label = "CMP", .width = 120, .numeric = true}};
    }
    bool allTicked() const {
        if (m_shown.empty())
            return false;
        return std::all_of(m_shown.begin(), m_shown.end(),
                           [this](const PendingOrder& o) { return m_selected.contains(o.id); });
    }
    void repaintTable() {
        if (m_table->model().rows())
            m_table->model().refreshAllRows();
        m_table->update();
        for (QWidget* child : m_table->findChildren<QWidget*>())
            child->update();
    }
    void showRows() {
        m_shown.clear();
        const bool everyone = m_appliedUser.isEmpty() || m_appliedUser == QLatin1String(kCancelAllUsers);
        for (const PendingOrder& o : m_orders)
            if (everyone || o.userId == m_appliedUser)
                m_shown.push_back(o);
        TableRows<PendingOrder>::Functions fn;
        fn.rowKey = [](const PendingOrder& r) { return r.id; };
        QPointer<CancelAllContent> self(this);
        QPointer<PendingOrderActionHost> book = m_book;
        fn.cellBuilder = [self, book](const PendingOrder& r, const ViewTableColumn& c) -> CellContent {
            if (c.id == u"checkbox") {
                const bool ticked = self && self->m_selected.contains(r.id);
                CellContent box = CellContent::customCell(
                    [ticked](QPainter& p, const QRectF& area, bool dark) {
                        TableSelectionCheckbox::paint(p, area, ticked ? 1.0 : 0.0, dark);
                    },
                    ticked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
                const QString id = r.id;
                box.onTapAt = [self, id](QPointF, QSizeF) {
                    if (!self)
                        return;
                    if (self->m_selected.contains(id))
                        self->m_selected.removeAll(id);
                    else
                        self->m_selected << id;
                    self->repaintTable();
                };
                return box;
            }
            if (c.id == u"price") {
                CellContent cell = CellContent::priceCell(std::abs(r.triggerPrice));
                cell.color = themeColor(isBuySide(r.buySell) ? ColorRole::accent : ColorRole::negative, false);
                return cell;
            }
            if (c.id == u"qty") {
                CellContent cell = CellContent::numberCell(std::abs(r.qty));
                cell.color = themeColor(isBuySide(r.buySell) ? ColorRole::accent : ColorRole::negative, false);
                return cell;
            }
            if (c.id == u"modifyOrderDateTime" && r.modifyOrderDt == r.orderDt)
                return CellContent::textCell(QStringLiteral("-"));
            const PositionQuoteBook quotes = book ? book->context().quotes() : PositionQuoteBook();
            const bool spread = book && book->context().spreadAware();
            return pendingOrderCellFor(r, c.id, quotes, spread);
        };
        fn.sortValue = [](const PendingOrder& r, const QString& id) -> SortValue {
            if (id == u"exchange")
                return SortValue(r.exchange);
            if (id == u"symbol")
                return SortValue(r.symbol);
            if (id == u"buySell")
                return SortValue(r.buySell);
            if (id == u"qty")
                return SortValue(r.qty);
            if (id == u"lot")
                return SortValue(r.lot);
            return SortValue(QString());
        };
        m_table->setRows(std::make_shared<TableRows<PendingOrder>>(m_shown, std::move(fn)), ++m_generation);
    }
    void no() {
        if (m_state == OrderActionState::submitting)
            return;
        QPointer<PendingOrderActionHost> book = m_book;
        std::optional<PendingOrder> first = m_shown.empty() ? std::nullopt : std::optional(m_shown.front());
        if (*m_self)
            CommonDialog::closeDialogs({*m_self}); // destroys this content
        if (first && book)
            QTimer::singleShot(0, book, [book, order = *first] {
                if (book)
                    PendingOrderDialogs::openTradeDetails(book, order);
            });
    }
    void confirm() {
        if (m_state == OrderActionState::submitting || m_selected.isEmpty() || !m_book)
            return;
        const QList<qint64> ids = idsToSend();
        if (ids.isEmpty()) {
            pendingDialogToast(m_book, QStringLiteral("Please select at least one order."), false);
            return;
        }
        auto question = std::make_shared<QPointer<CommonDialog>>();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(16);
        QLabel* text = pendingDialogLabel(QStringLiteral("Are You Sure you want to Delete All Orders?"), content);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        QPushButton* no = pendingDialogButton(QStringLiteral("No"), PendingButtonLook::outlined, content,
                                              QStringLiteral("cancelAllConfirmNo"));
        QPushButton* yes = pendingDialogButton(QStringLiteral("Yes"), PendingButtonLook::buy, content,
                                               QStringLiteral("cancelAllConfirmYes"));
        buttons->addWidget(no);
        buttons->addWidget(yes);
        column->addLayout(buttons);
        QPointer<CancelAllContent> self(this);
        QObject::connect(no, &QPushButton::clicked, content, [question] {
            if (*question)
                CommonDialog::closeDialogs({*question});
        });
        QObject::connect(yes, &QPushButton::clicked, content, [question, self, ids] {
            if (*question)
                CommonDialog::closeDialogs({*question});
            if (self)
                self->submit(ids);
        });
        CommonDialogOptions options;
        options.title = QStringLiteral("Want to Delete Orders ?");
        options.content = content;
        options.width = 450;
        options.showButtons = false;
        options.scrollable = false;
        *question = CommonDialog::show(m_book, std::move(options));
    }
    void submit(QList<qint64> ids) {
        if (m_state == OrderActionState::submitting || !m_book)
            return;
        m_state = OrderActionState::submitting;
        m_no->setEnabled(false);
        m_yes->setEnabled(false);
        run(QPointer<CancelAllContent>(this), std::move(ids));
    }
    static QCoro::Task<> run(QPointer<CancelAllContent> self, QList<qint64> ids) {
        QPointer<PendingOrderActionHost> book = self->m_book;
        auto call = book->cancelOrders(ids);
        const Result<BulkCancelOrdersResult> reply = co_await call;
        if (!self || !book)
            co_return;
        const PendingCancelOutcome outcome =
            reply ? pendingCancelOutcome(reply.value(), int(ids.size()))
                  : PendingCancelOutcome{.ok = false, .message = reply.failure().message()};
        if (!outcome.ok) {
            self->m_state = OrderActionState::initial;
            self->m_no->setEnabled(true);
            self->m_yes->setEnabled(true);
            pendingDialogToast(book, outcome.message, false);
            co_return;
        }
        self->m_state = OrderActionState::completed;
        CommonDialog::closeDialogs({*self->m_self}); // destroys this content
        pendingDialogToast(book, pendingCancelSuccessText(outcome), true);
        book->orderChanged();
    }

    QPointer<PendingOrderActionHost> m_book;
    QList<PendingOrder> m_orders;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    QStringList m_selected; // in the order of ticking
    QString m_chosenUser = QString::fromLatin1(kCancelAllUsers);
    QString m_appliedUser;
    std::vector<PendingOrder> m_shown;
    OrderActionState m_state = OrderActionState::initial;
    AppDropdown* m_users = nullptr;
    ViewDataTable* m_table = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_yes = nullptr;
    quint64 m_generation = 0;
};

} // namespace

PendingOrderModifyValues::PendingOrderModifyValues(const PendingOrder& order)
    : m_order(order), m_price(std::abs(order.triggerPrice)), m_limit(!isStopType(order)) {
    m_quantity = std::clamp<qint64>(std::llround(std::abs(order.qty)), 1, kModifyMaxQuantity);
    m_lot = std::abs(order.lot) > 0 ? std::abs(order.lot) : 1;
    const qint64 implied = orderLotSize(order);
    m_lotSize = implied >= 1 ? implied : 1;
    const TradeLotQuantity lots(m_lotSize);
    const TradeLotQuantityValues start =
        std::abs(order.lot) > 0 ? lots.fromLot(std::abs(order.lot)) : lots.fromQuantity(m_quantity);
    m_quantity = start.quantity;
    m_lot = start.lot;
}

qint64 PendingOrderModifyValues::orderIdOf(const PendingOrder& order) {
    bool ok = false;
    const qint64 id = order.id.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

qint64 PendingOrderModifyValues::orderLotSize(const PendingOrder& order) {
    const double q = std::round(std::abs(order.qty));
    const double l = std::abs(order.lot);
    if (q < 1 || !(l > 0))
        return 0;
    return std::clamp<qint64>(std::llround(q / l), 1, kModifyMaxQuantity);
}

bool PendingOrderModifyValues::isStopType(const PendingOrder& order) {
    const QString type = order.orderType.trimmed().toUpper();
    return type.contains(u"SL") || type.contains(u"STOP");
}

void PendingOrderModifyValues::setQuantity(qint64 quantity) {
    const TradeLotQuantityValues v = TradeLotQuantity(m_lotSize).fromQuantity(quantity);
    m_quantity = v.quantity;
    m_lot = v.lot;
}

void PendingOrderModifyValues::setLot(double lot) {
    const TradeLotQuantityValues v = TradeLotQuantity(m_lotSize).fromLot(lot);
    m_quantity = v.quantity;
    m_lot = v.lot;
}

void PendingOrderModifyValues::lotPlus() {
    const TradeLotQuantityValues v = TradeLotQuantity(m_lotSize).incrementLotValue(m_lot);
    m_quantity = v.quantity;
    m_lot = v.lot;
}

void PendingOrderModifyValues::adoptLotSize(qint64 lotSize) {
    if (orderLotSize(m_order) > 1 || lotSize <= 1 || lotSize == m_lotSize)
        return;
    m_lotSize = lotSize;
    setQuantity(m_quantity);
}

void PendingOrderModifyValues::lotMinus() {
    if (m_lot < 1 && m_quantity <= 1)
        return;
    const TradeLotQuantityValues v = TradeLotQuantity(m_lotSize).decrementLotValue(m_quantity, m_lot);
    m_quantity = v.quantity;
    m_lot = v.lot;
}

Result<PendingOrderModification> PendingOrderModifyValues::request() const {
    // A price is sent whole without decimals, any other with two; 0 is no price.
    const auto priceText = [](double price) -> QString {
        const double p = std::abs(price);
        if (!(p > 0))
            return QString();
        if (std::abs(p - std::round(p)) < 1e-9)
            return QString::number(std::llround(p));
        return QString::number(p, 'f', 2);
    };
    PendingOrderModification out;
    out.orderId = orderIdOf(m_order);
    if (out.orderId <= 0)
        return ValidationFailure(QStringLiteral("Invalid order id."));
    out.quantity = m_quantity > 0 ? QString::number(m_quantity) : QStringLiteral("1");
    if (out.quantity.trimmed().isEmpty())
        return ValidationFailure(QStringLiteral("Enter a valid quantity."));
    QString price = priceText(m_price);
    if (price.isEmpty())
        price = priceText(m_order.triggerPrice);
    if (price.isEmpty())
        return ValidationFailure(QStringLiteral("Enter a valid price."));
    if (m_limit)
        out.price = price;
    else
        out.stopPrice = price;
    return out;
}

CommonDialog* PendingOrderDialogs::openTradeDetails(PendingOrderActionHost* book, const PendingOrder& order) {
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QString::fromLatin1(kTradeDetailsTitle);
    options.content = new TradeDetailsContent(book, order, self);
    options.width = 450;
    options.showButtons = false;
    options.scrollable = false;
    // The title is the key: the details of another order replace the ones shown.
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

CommonDialog* PendingOrderDialogs::openModify(PendingOrderActionHost* book, const PendingOrder& order,
                                              QPointer<CommonDialog> details) {
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QStringLiteral("Modify  Order");
    options.content = new ModifyOrderContent(book, order, std::move(details), self);
    options.width = 450;
    options.showButtons = false;
    options.scrollable = false;
    options.preventDuplicate = false;
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

CommonDialog* PendingOrderDialogs::openPendingToSuccess(PendingOrderActionHost* book, const PendingOrder& order,
                                                        QPointer<CommonDialog> details) {
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QStringLiteral("Pending to Success");
    options.content = new PendingToSuccessContent(book, order, std::move(details), self);
    options.width = 500;
    options.showButtons = false;
    options.scrollable = false;
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

CommonDialog* PendingOrderDialogs::openCancelOrder(PendingOrderActionHost* book, const PendingOrder& order,
                                                   QPointer<CommonDialog> details) {
    const qint64 id = PendingOrderModifyValues::orderIdOf(order);
    if (id <= 0)
        return nullptr;
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QStringLiteral("Cancel Order");
    options.duplicateKey = QString::fromLatin1(kCancelOrderKey);
    options.content = new CancelOrderContent(book, id, std::move(details), self);
    options.width = 420;
    options.showButtons = false;
    options.scrollable = false;
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

CommonDialog* PendingOrderDialogs::openCancelAll(PendingOrderActionHost* book, QList<PendingOrder> orders) {
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QStringLiteral("Cancel Order");
    options.duplicateKey = QStringLiteral("cancel_all_orders");
    options.content = new CancelAllContent(book, std::move(orders), self);
    options.width = 850;
    options.height = 500;
    options.showButtons = false;
    options.scrollable = false;
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

PendingOrderDetailsHost::PendingOrderDetailsHost(std::shared_ptr<const OrderBooksContext> context, QWidget* parent)
    : PendingOrderActionHost(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("pendingOrderDetailsHost"));
    hide();
}

PendingOrderDetailsHost::~PendingOrderDetailsHost() = default;

PendingOrderDetailsHost* PendingOrderDetailsHost::of(QWidget* screen, std::shared_ptr<const OrderBooksContext> context,
                                                     std::function<void()> changed) {
    auto* host = screen->findChild<PendingOrderDetailsHost*>(QString(), Qt::FindDirectChildrenOnly);
    if (!host)
        host = new PendingOrderDetailsHost(std::move(context), screen);
    host->m_changed = std::move(changed);
    return host;
}

QCoro::Task<Result<BulkCancelOrdersResult>> PendingOrderDetailsHost::cancelOrders(QList<qint64> orderIds) {
    OrdersRepository* orders = m_context->orders;
    auto request = orders->cancelOrdersBulk(std::move(orderIds));
    const Result<QJsonObject> reply = co_await request; // `this` is not used past this point
    if (!reply)
        co_return Failure(reply.failure());
    co_return BulkCancelOrdersResult::fromApiRoot(reply.value());
}

QCoro::Task<Result<QString>> PendingOrderDetailsHost::modifyOrder(qint64 orderId, QString quantity, QString price,
                                                                  QString stopPrice) {
    return m_context->orders->updateOrder(orderId, std::nullopt, std::move(price), std::move(quantity),
                                          std::move(stopPrice));
}

QCoro::Task<Result<QString>> PendingOrderDetailsHost::pendingToSuccess(qint64 orderId) {
    return m_context->orders->updateOrder(orderId, QStringLiteral("MARKET"), QString(), QString(), QString());
}

void PendingOrderDetailsHost::orderChanged() {
    if (m_changed)
        m_changed();
}

} // namespace brakenvale
