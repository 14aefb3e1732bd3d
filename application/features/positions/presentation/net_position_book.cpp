#include "features/positions/presentation/net_position_book.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/orders/domain/book_json.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/presentation/margin_history_screen.h"
#include "features/positions/presentation/open_position_dialog.h"
#include "features/positions/presentation/position_action_dialogs.h"
#include "features/positions/presentation/position_summary_bloc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

QCoro::Task<Result<ListPage<NetPosition>>> fetchNetPositionsList(QPointer<NetPositionBook> book,
                                                                 PositionsRemoteDataSourceImpl* positions,
                                                                 bool isClient, ScreenFilters filters, int page) {
    if (page > 1)
        co_return ListPage<NetPosition>{{}, false, std::nullopt};
    auto read = positions->getNetPositions(isClient);
    auto summaryRead = positions->fetchPositionSummary();
    Result<NetPositionsResult> result = co_await read;
    Result<PositionSummary> summary = co_await summaryRead;
    if (!result)
        co_return Failure(result.failure());
    if (book)
        book->takeResult(result.value(), summary ? std::optional<PositionSummary>(summary.value()) : std::nullopt);
    ListPage<NetPosition> out;
    for (const NetPosition& row : result.value().positions) {
        if (netPositionMatches(row, filters))
            out.rows.push_back(row);
    }
    out.hasNextPage = false;
    co_return out;
}

QList<ViewTableColumn> netPositionColumns(bool isClient) {
    if (isClient)
        return {ViewTableColumn{.id = "orderAction", .label = "", .width = 62},
                ViewTableColumn{.id = "exchange", .label = "EXCH", .width = 70},
                ViewTableColumn{.id = "symbol", .label = "SYMBOL", .width = 140},
                ViewTableColumn{.id = "buyQty", .label = "BUY QTY", .width = 110, .numeric = true},
                ViewTableColumn{.id = "sellQty", .label = "SELL QTY", .width = 110, .numeric = true},
                ViewTableColumn{.id = "netQty", .label = "NET QTY", .width = 110, .numeric = true},
                ViewTableColumn{.id = "lots", .label = "NET LOT", .width = 90, .numeric = true},
                ViewTableColumn{.id = "netAvgPrice", .label = "NET AVG.PRICE", .width = 130, .numeric = true},
                ViewTableColumn{.id = "cmp", .label = "CMP", .width = 130, .numeric = true},
                ViewTableColumn{.id = "m2mAmount", .label = "M2M", .width = 110, .numeric = true},
                ViewTableColumn{.id = "days", .label = "DAY", .width = 50, .numeric = true}};
    return {ViewTableColumn{.id = "exchange", .label = "EXCH", .width = 110},
            ViewTableColumn{.id = "symbol", .label = "SYMBOL", .width = 160},
            ViewTableColumn{.id = "buyQty", .label = "BUY QTY", .width = 130, .numeric = true},
            ViewTableColumn{.id = "sellQty", .label = "SELL QTY", .width = 130, .numeric = true},
            ViewTableColumn{.id = "netQty", .label = "NET QTY", .width = 130, .numeric = true},
            ViewTableColumn{.id = "lots", .label = "NET LOT", .width = 110, .numeric = true},
            ViewTableColumn{.id = "netAvgPrice", .label = "NET AVG PRICE", .width = 220, .numeric = true},
            ViewTableColumn{.id = "cmp", .label = "CMP", .width = 130, .numeric = true},
            ViewTableColumn{.id = "m2mAmount", .label = "M2M AMT", .width = 150, .numeric = true},
            ViewTableColumn{.id = "ourPercentage", .label = "OUR %", .width = 150, .numeric = true},
            ViewTableColumn{.id = "userCount", .label = "USER", .width = 90, .numeric = true}};
}

QLabel* netPositionFooterLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Shows `text`; a value below zero reads in the negative colour, every other in the positive one.
void showSignedFooterValue(QLabel* label, const QString& caption, std::optional<double> value) {
    label->setText(caption + formatIndianAmount(value));
    const VisualState state = value && *value < 0 ? VisualState::negative : VisualState::positive;
    const QString name = visualStateName(state);
    if (label->property(kVisualStateProperty).toString() == name)
        return;
    label->setProperty(kVisualStateProperty, name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, visualStateColor(state, ThemeController::isDark(label)));
    label->setPalette(palette);
}

void netPositionToast(QWidget* context, const QString& message, bool ok) {
    ToastOptions options;
    options.message = message;
    options.tone = ok ? SnackBarTone::success : SnackBarTone::error;
    AppToast::show(context, options);
}

// A filled action button of the footer (corner radius 8), in the accent colour unless given one.
QAbstractButton* netPositionFooterButton(QWidget* parent, const QString& text, int width,
                                         std::optional<QColor> color = std::nullopt) {
    auto* button = new CustomActionButton(
        {.text = text, .width = double(width), .height = 36, .color = color, .borderRadius = 8}, parent);
    button->setObjectName(text);
    button->setFixedSize(width, 36);
    return button;
}

// The page's footer: the bulk action buttons at their full size on the left and, right-aligned,
// the margin figures in one line when they fit beside the buttons, else in two lines, so that
// no button is ever squeezed or cut at the narrowest window the shell allows.
class NetPositionFooterBar final : public QWidget {
public:
    explicit NetPositionFooterBar(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(kGap);
        m_buttons = new QWidget(this);
        m_buttons->setObjectName(QStringLiteral("netPositionFooterButtons"));
        m_buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_buttonRow = new QHBoxLayout(m_buttons);
        m_buttonRow->setContentsMargins(0, 0, 0, 0);
        m_buttonRow->setSpacing(8);
        row->addWidget(m_buttons, 0, Qt::AlignVCenter);
        row->addStretch(1);
        m_stats = new QWidget(this);
        m_stats->setObjectName(QStringLiteral("netPositionFooterStats"));
        m_grid = new QGridLayout(m_stats);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(kGap);
        m_grid->setVerticalSpacing(2);
        row->addWidget(m_stats, 0, Qt::AlignVCenter);
    }

    void addButton(QWidget* button) { m_buttonRow->addWidget(button); }
    void addStat(QWidget* stat) {
        stat->setParent(m_stats);
        m_items << stat;
        arrange();
    }
    bool twoLines() const { return m_twoLines; }

    // One line when the figures fit beside the buttons, else two (the first half on top).
    void arrange() {
        int oneLine = 0;
        for (QWidget* item : m_items)
            oneLine += item->sizeHint().width();
        oneLine += kGap * std::max<int>(0, int(m_items.size()) - 1);
        const QMargins margins = layout()->contentsMargins();
        const int room = width() - margins.left() - margins.right() - m_buttons->sizeHint().width() - kGap;
        const bool two = oneLine > room;
        if (two != m_twoLines || m_grid->count() != m_items.size()) {
            m_twoLines = two;
            for (QWidget* item : m_items)
                m_grid->removeWidget(item);
            const int perLine = two ? int(m_items.size() + 1) / 2 : int(m_items.size());
            for (int i = 0; i < m_items.size(); ++i)
                m_grid->addWidget(m_items[i], perLine > 0 ? i / perLine : 0, perLine > 0 ? i % perLine : i,
                                  Qt::AlignRight | Qt::AlignVCenter);
        }
        // New figures or a new arrangement may need more room: the row learns the new size.
        if (const QSize hint = m_stats->sizeHint(); hint != m_statsHint) {
            m_statsHint = hint;
            m_stats->updateGeometry();
            layout()->invalidate();
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    static constexpr int kGap = 16;
    QWidget* m_buttons = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QWidget* m_stats = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_items;
    QSize m_statsHint;
    bool m_twoLines = false;
};

QString netPositionQuantityText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

namespace {

CellContent netPositionCell(const NetPosition& r, const QString& id, const PositionQuoteBook& book, bool isClient,
                            const std::function<void(const NetPosition&, bool isSell)>& order,
                            const std::function<void(const NetPosition&)>& drill) {
    if (id == u"orderAction") {
        const bool isLong = r.netQty > 0;
        CellContent c = CellContent::buySellCell(isLong ? QStringLiteral("Sell") : QStringLiteral("Buy"));
        const NetPosition row = r;
        std::function<void(const NetPosition&, bool)> open = order;
        c.onTapAt = [open, row, isLong](QPointF, QSizeF) {
            if (open)
                open(row, isLong);
        };
        return c;
    }
    if (id == u"exchange")
        return CellContent::textCell(r.exchange);
    if (id == u"symbol")
        return CellContent::textCell(r.displaySymbol());
    if (id == u"buyQty")
        return netPositionTonedCell(r.buyQty, r.buyQty > 0 ? 1 : 0);
    if (id == u"sellQty")
        return netPositionTonedCell(r.sellQty, r.sellQty > 0 ? -1 : 0);
    if (id == u"netQty") {
        if (!isClient && netPositionDrillable(r)) {
            const NetPosition row = r;
            std::function<void(const NetPosition&)> open = drill;
            return CellContent::linkCell(numberCellText(r.netQty, std::nullopt), [open, row] {
                if (open)
                    open(row);
            });
        }
        return netPositionTonedCell(r.netQty, r.netQty > 0 ? 1 : -1);
    }
    if (id == u"lots")
        return netPositionTonedCell(r.lots, r.netQty > 0 ? 1 : r.netQty < 0 ? -1 : 0);
    if (id == u"netAvgPrice")
        return netPositionTonedCell(r.netAvgPrice, r.netAvgPrice < 0 ? -1 : 0);
    if (id == u"cmp" || id == u"m2mAmount") {
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, r);
        if (id == u"m2mAmount") {
            const double m2m = NetPositionLivePnl::liveM2m(r, quote, book, false);
            return netPositionTonedCell(m2m, m2m >= 0 ? 1 : -1, 2);
        }
        const double price = NetPositionLivePnl::markPrice(r, quote, book, false).value_or(r.cmp);
        if (!(price > 0) && !(r.cmp > 0))
            return CellContent::textCell(QStringLiteral("-"));
        CellContent c = CellContent::numberCell(price);
        c.text = formatIndianAmount(price);
        return c;
    }
    if (id == u"ourPercentage") {
        const double share = NetPositionLivePnl::displayOurShare(r, book, false);
        return netPositionTonedCell(share, share >= 0 ? 1 : -1, 2);
    }
    if (id == u"userCount")
        return netPositionTonedCell(double(r.userCount), 0, 0);
    if (id == u"days")
        return netPositionTonedCell(double(r.days), 0, 0);
    return CellContent::textCell(QString());
}

SortValue netPositionSortValue(const NetPosition& r, const QString& id, const PositionQuoteBook& book) {
    if (id == u"exchange")
        return SortValue(r.exchange);
    if (id == u"buyQty")
        return SortValue(r.buyQty);
    if (id == u"sellQty")
        return SortValue(r.sellQty);
    if (id == u"netQty" || id == u"orderAction")
        return SortValue(r.netQty);
    if (id == u"lots")
        return SortValue(r.lots);
    if (id == u"netAvgPrice")
        return SortValue(r.netAvgPrice);
    if (id == u"cmp" || id == u"m2mAmount") {
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, r);
        return SortValue(id == u"cmp" ? NetPositionLivePnl::markPrice(r, quote, book, false).value_or(r.cmp)
                                      : NetPositionLivePnl::liveM2m(r, quote, book, false));
    }
    if (id == u"ourPercentage")
        return SortValue(NetPositionLivePnl::displayOurShare(r, book, false));
    if (id == u"userCount")
        return SortValue(double(r.userCount));
    if (id == u"days")
        return SortValue(double(r.days));
    return SortValue(r.displaySymbol());
}

} // namespace

CellContent netPositionTonedCell(double value, double tone, std::optional<int> decimals) {
    CellContent c = CellContent::numberCell(tone);
    c.text = numberCellText(value, decimals);
    c.colorBySign = tone != 0;
    return c;
}

std::optional<NetPositionOrderTarget> netPositionOrderTarget(const NetPosition& row, const PositionQuoteBook& quotes,
                                                             bool isSell) {
    NetPositionOrderTarget t;
    for (const QString& candidate : {row.symbol, row.symbolTitle, row.displaySymbol()})
        if (!candidate.trimmed().isEmpty()) {
            t.symbol = candidate.trimmed();
            break;
        }
    if (t.symbol.isEmpty())
        return std::nullopt;
    t.exchange = row.exchange.trimmed();
    t.symbolTitle = row.displaySymbol().trimmed();
    if (const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(quotes, row)) {
        const double side = isSell ? quote->bid : quote->ask;
        const double price = side > 0 ? side : quote->last;
        if (price > 0)
            t.price = price;
    }
    if (!t.price && row.cmp > 0)
        t.price = row.cmp;
    const double quantity = std::abs(row.netQty);
    if (quantity > 0)
        t.quantity = std::clamp<qint64>(qRound64(quantity), 1, 999999999);
    const double lots = std::abs(row.lots);
    if (quantity > 0 && lots > 0) {
        const qint64 lotSize = qRound64(quantity / lots);
        if (lotSize >= 1)
            t.lotSize = lotSize;
    }
    if (row.symbolId && *row.symbolId >= 1)
        t.symbolId = row.symbolId;
    return t;
}

QList<ViewTableColumn> netPositionExportColumns(bool isClient) {
    QList<ViewTableColumn> columns{
        ViewTableColumn{.id = "exchange", .label = "EXCH", .width = 70},
        ViewTableColumn{.id = "symbol", .label = "SYMBOL", .width = 120},
        ViewTableColumn{.id = "buyQty", .label = "BUY QTY", .width = 90, .numeric = true},
        ViewTableColumn{.id = "sellQty", .label = "SELL QTY", .width = 90, .numeric = true},
        ViewTableColumn{.id = "netQty", .label = "NET QTY", .width = 90, .numeric = true},
        ViewTableColumn{.id = "lots", .label = "NET LOT", .width = 80, .numeric = true},
        ViewTableColumn{
            .id = "netAvgPrice", .label = isClient ? "NET AVG.PRICE" : "NET AVG PRICE", .width = 100, .numeric = true},
        ViewTableColumn{.id = "cmp", .label = "CMP", .width = 130, .numeric = true},
        ViewTableColumn{.id = "m2mAmount", .label = isClient ? "M2M" : "M2M AMT", .width = 100, .numeric = true}};
    if (isClient) {
        columns << ViewTableColumn{.id = "days", .label = "DAY", .width = 50, .numeric = true};
    } else {
        columns << ViewTableColumn{.id = "ourPercentage", .label = "OUR %", .width = 80, .numeric = true}
                << ViewTableColumn{.id = "userCount", .label = "USER", .width = 70, .numeric = true};
    }
    return columns;
}

QString netPositionExportCell(const NetPosition& row, const ViewTableColumn& column, const PositionQuoteBook& quotes) {
    const QString& id = column.id;
    if (id == u"userName")
        return row.userName;
    if (id == u"exchange")
        return row.exchange;
    if (id == u"symbol")
        return row.displaySymbol();
    if (id == u"buyQty")
        return netPositionQuantityText(row.buyQty);
    if (id == u"sellQty")
        return netPositionQuantityText(row.sellQty);
    if (id == u"netQty")
        return netPositionQuantityText(row.netQty);
    if (id == u"lots")
        return netPositionQuantityText(row.lots);
    if (id == u"netAvgPrice")
        return QString::number(row.netAvgPrice, 'f', 2);
    if (id == u"cmp" || id == u"m2mAmount") {
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(quotes, row);
        const double value = id == u"cmp" ? NetPositionLivePnl::markPrice(row, quote, quotes, false).value_or(row.cmp)
                                          : NetPositionLivePnl::liveM2m(row, quote, quotes, false);
        return QString::number(value, 'f', 2);
    }
    if (id == u"ourPercentage")
        return QString::number(row.ourPercentage, 'f', 2);
    if (id == u"userCount")
        return QString::number(row.userCount);
    if (id == u"days")
        return QString::number(row.days);
    return QStringLiteral("-");
}

bool netPositionMatches(const NetPosition& row, const ScreenFilters& filters) {
    return ViewFilterMatcher::matchesClient(row.userName, filters.chosen(QString::fromLatin1(book_filter::kUser))) &&
           ViewFilterMatcher::matchesExchange(row.exchange,
                                              filters.chosen(QString::fromLatin1(book_filter::kExchange))) &&
           ViewFilterMatcher::matchesSymbol(row.symbol, filters.chosen(QString::fromLatin1(book_filter::kSymbol)),
                                            row.symbolTitle);
}

QString netPositionKey(const PositionStreamMessage& message, bool summaryKeys) {
    const NetPositionModel& row = message.netPosition;
    if (summaryKeys) {
        std::optional<qint64> profile = row.profileId;
        if (!profile) {
            bool ok = false;
            const qint64 id = message.position.profileId.toLongLong(&ok);
            if (ok)
                profile = id;
        }
        std::optional<qint64> symbolId = row.symbolId ? row.symbolId : message.position.symbolId;
        const QString exchange = row.exchange.isEmpty() ? message.position.exchangeName : row.exchange;
        const QString symbol = row.symbol.isEmpty() ? message.position.symbol : row.symbol;
        return NetPosition::summaryId(profile, symbolId, exchange, symbol);
    }
    return row.id.trimmed().isEmpty() ? QString::number(message.position.id) : row.id;
}

LiveChange<NetPosition> netPositionChange(const PositionStreamMessage& message, const NetPosition* known,
                                          bool summaryKeys) {
    NetPosition update = NetPosition::fromStreamRow(message.netPosition);
    update.id = netPositionKey(message, summaryKeys);
    if (message.isClosed())
        return LiveRemoval{update.id};
    if (known)
        return mergeNetPositionRow(*known, update);
    return update;
}

NetPositionBook::NetPositionBook(NetPositionBookContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    const bool client = m_context.isClient();
    BookScreen<NetPosition>::Options o;
    o.frame.title = QStringLiteral("Net Position");
    o.frame.table.columns = netPositionColumns(client);
    o.frame.exporting.local = m_context.exporter;
    o.frame.exporting.columns = netPositionExportColumns(client);
    o.frame.exporting.announceSaved = true;
    o.frame.exporting.server = m_context.server;
    o.frame.exporting.serverFileTitle = QStringLiteral("Net_Position");
    if (m_context.server && m_context.serverParams) {
        auto params = m_context.serverParams;
        o.frame.exporting.serverParams = [self = QPointer<NetPositionBook>(this), params](ScreenFilters filters,
                                                                                          QString format) {
            QList<SymbolFilterOption> symbols;
            if (self && self->m_feed)
                symbols = self->m_feed->symbolOptions();
            return params(std::move(filters), std::move(format), std::move(symbols));
        };
    }
    o.choices = m_context.choices;
    o.choices.userFilter = !client;
    if (m_context.today)
        o.choices.today = m_context.today;
    o.pageSize = 100000;
    PositionsRemoteDataSourceImpl* positions = m_context.positions;
    std::function<bool()> isClient = m_context.isClient;
    QPointer<NetPositionBook> self(this);
    o.source = [self, positions, isClient](ScreenFilters filters, int page) {
        return fetchNetPositionsList(self, positions, isClient(), std::move(filters), page);
    };
    std::function<PositionQuoteBook()> quotes = m_context.quotes;
    std::function<bool()> spreadAware = m_context.spreadAware;
    o.rows.rowKey = [](const NetPosition& r) { return r.id; };
    std::function<void(QWidget*, const NetPosition&, bool)> openOrder = m_context.openOrder;
    o.rows.cellBuilder = [quotes, client, self, openOrder](const NetPosition& r,
                                                           const ViewTableColumn& c) -> CellContent {
        return netPositionCell(
            r, c.id, quotes(), client,
            [self, openOrder](const NetPosition& row, bool isSell) {
                if (self && openOrder)
                    openOrder(self, row, isSell);
            },
            [self](const NetPosition& row) {
                if (self)
                    OpenPositionDialog::show(self, row);
            });
    };
    o.rows.sortValue = [quotes](const NetPosition& r, const QString& id) -> SortValue {
        return netPositionSortValue(r, id, quotes());
    };
    if (!client) {
        o.totals = [quotes](const ShownRows<NetPosition>& rows) {
            QList<NetPosition> shown;
            for (int i = 0; i < rows.size(); ++i)
                shown << rows[i];
            const PositionQuoteBook book = quotes();
            return QHash<QString, QString>{
                {QStringLiteral("exchange"), QStringLiteral("TOTAL")},
                {QStringLiteral("m2mAmount"),
                 QString::number(NetPositionLivePnl::sumLiveM2m(shown, book, false), 'f', 2)},
                {QStringLiteral("ourPercentage"),
                 QString::number(NetPositionLivePnl::sumOurShare(shown, book), 'f', 2)}};
        };
    }
    o.matches = [](const NetPosition& row, const ScreenFilters& filters) { return netPositionMatches(row, filters); };
    o.exportText = [quotes](const NetPosition& row, const ViewTableColumn& column) {
        return netPositionExportCell(row, column, quotes());
    };
    if (OrdersStreamPageRegistry* pages = m_context.pages) {
        o.subscribe = [self, pages](std::function<void(LiveChange<NetPosition>)> deliver) {
            if (self)
                self->m_deliver = deliver;
            const quint64 positionToken = pages->netPositionsHandler.fill([self](const PositionStreamMessage& m) {
                if (self)
                    self->handlePositionMessage(m);
            });
            const quint64 walletToken =
                pages->netPositionsWalletHandler.fill([self](const WalletUpdatedStreamMessage& m) {
                    if (self)
                        self->handleWalletMessage(m);
                });
            return LiveSubscription([pages, positionToken, walletToken] {
                pages->netPositionsHandler.release(positionToken);
                pages->netPositionsWalletHandler.release(walletToken);
            });
        };
    }
    m_screen = new BookScreen<NetPosition>(std::move(o), this);
    if (ScreenFilterBar* bar = m_screen->filterBar(); bar && m_context.filterOptions)
        m_feed = m_context.filterOptions->attach(bar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_screen, 1);
    if (m_context.withFooter)
        layout->addWidget(buildFooter(client));
    if (ScreenFilterBar* bar = m_screen->filterBar(); bar && !m_context.preset.values.isEmpty()) {
        ScreenFilters shown = bar->filters();
        for (auto it = m_context.preset.values.cbegin(); it != m_context.preset.values.cend(); ++it)
            shown.set(it.key(), it.value());
        bar->setFilters(shown);
    }
    connect(m_screen, &ListScreenCore::loadSettled, this, [this](bool) {
        updateFooter();
        syncQuoteHolds();
    });
    updateFooter();
}

QWidget* NetPositionBook::buildFooter(bool client) {
    auto* footer = new NetPositionFooterBar(this);
    m_footer = footer;
    footer->setObjectName(QStringLiteral("netPositionMarginFooter"));
    QAbstractButton* squareOffButton = netPositionFooterButton(footer, QStringLiteral("Square Off"), 110);
    QAbstractButton* rollOverButton = netPositionFooterButton(footer, QStringLiteral("Roll Over"), 110);
    // A client acts on the positions shown; the staff first choose whose positions.
    connect(squareOffButton, &QAbstractButton::clicked, this, [this] {
        if (m_context.isClient())
            PositionActionDialogs::openSquareOff(this);
        else
            PositionActionDialogs::openSelectUser(this, false);
    });
    connect(rollOverButton, &QAbstractButton::clicked, this, [this] {
        if (m_context.isClient())
            PositionActionDialogs::openRollOver(this);
        else
            PositionActionDialogs::openSelectUser(this, true);
    });
    footer->addButton(squareOffButton);
    footer->addButton(rollOverButton);
    if (client) {
        const bool dark = ThemeController::isDark(this);
        QAbstractButton* profit = netPositionFooterButton(footer, QStringLiteral("Profit Position Square Off"), 170,
                                                          visualStateColor(VisualState::positive, dark));
        QAbstractButton* loss = netPositionFooterButton(footer, QStringLiteral("Loss Position Square Off"), 170,
                                                        visualStateColor(VisualState::negative, dark));
        connect(profit, &QAbstractButton::clicked, this, [this] { confirmSquareOffAll(QStringLiteral("profit")); });
        connect(loss, &QAbstractButton::clicked, this, [this] { confirmSquareOffAll(QStringLiteral("loss")); });
        footer->addButton(profit);
        footer->addButton(loss);
    }
    m_equity = netPositionFooterLabel(footer, QStringLiteral("equity"));
    m_freeMargin = netPositionFooterLabel(footer, QStringLiteral("freeMargin"));
    auto* usedMargin = new QPushButton(footer);
    usedMargin->setObjectName(QStringLiteral("usedMargin"));
    usedMargin->setFlat(true);
    usedMargin->setCursor(Qt::PointingHandCursor);
    m_usedMargin = usedMargin;
    connect(usedMargin, &QPushButton::clicked, this, [this] {
        openUsedMarginDialog(this, MarginHistoryContext{m_context.positions, m_context.filterOptions});
    });
    m_m2m = netPositionFooterLabel(footer, QStringLiteral("m2m"));
    m_totalPnl = netPositionFooterLabel(footer, QStringLiteral("totalPnl"));
    for (QWidget* stat : std::initializer_list<QWidget*>{m_equity, m_freeMargin, usedMargin, m_m2m, m_totalPnl})
        footer->addStat(stat);
    return footer;
}

NetPositionBook::~NetPositionBook() {
    releaseQuoteHolds();
}

void NetPositionBook::syncQuoteHolds() {
    if (!m_context.holdQuotes || m_screen->isClosed())
        return;
    const QList<NetPosition> rows = shownPositions();
    if (rows.isEmpty())
        return;
    const QStringList symbols = netPositionQuoteSymbols(rows);
    QSet<QString> keys;
    for (const QString& symbol : symbols)
        keys.insert(PositionQuoteBook::normalizeSymbol(symbol));
    if (keys == m_heldKeys)
        return;
    releaseQuoteHolds();
    m_heldKeys = keys;
    m_heldSymbols = symbols;
    if (!m_heldSymbols.isEmpty())
        m_context.holdQuotes(m_heldSymbols);
}

void NetPositionBook::releaseQuoteHolds() {
    if (!m_heldSymbols.isEmpty() && m_context.releaseQuotes)
        m_context.releaseQuotes(m_heldSymbols);
    m_heldSymbols.clear();
    m_heldKeys.clear();
}

QStringList netPositionQuoteSymbols(const QList<NetPosition>& rows) {
    QStringList out;
    QSet<QString> seen;
    for (const NetPosition& row : rows) {
        const QString title = row.symbolTitle.trimmed();
        for (const QString& candidate : {row.symbol.trimmed(), title, title.isEmpty() ? row.symbol.trimmed() : title})
            if (!candidate.isEmpty() && !seen.contains(candidate)) {
                seen.insert(candidate);
                out << candidate;
            }
    }
    return out;
}

QList<NetPosition> NetPositionBook::shownPositions() const {
    QList<NetPosition> out;
    const ShownRows<NetPosition> rows = m_screen->shownRows();
    for (int i = 0; i < rows.size(); ++i)
        out << rows[i];
    return out;
}

void NetPositionBook::takeResult(const NetPositionsResult& result, std::optional<PositionSummary> summary) {
    m_result = result;
    if (summary)
        m_summary = std::move(summary);
}

void NetPositionBook::handlePositionMessage(const PositionStreamMessage& message) {
    if (m_screen->isClosed())
        return;
    const bool summaryKeys = !m_context.isClient();
    const QString key = netPositionKey(message, summaryKeys);
    const NetPosition* known = nullptr;
    if (const LiveTableRows<NetPosition>* rows = m_screen->rows()) {
        const int slot = rows->slotOfKey(key);
        if (slot >= 0)
            known = &rows->row(slot);
    }
    LiveChange<NetPosition> change = netPositionChange(message, known, summaryKeys);
    if (m_deliver)
        m_deliver(std::move(change));
    else
        m_screen->deliver(std::move(change));
    updateFooter();
    syncQuoteHolds();
}

void NetPositionBook::handleWalletMessage(const WalletUpdatedStreamMessage& message) {
    const std::optional<qint64> own = m_context.sessionProfileId();
    if (!own || *own != message.profileId)
        return;
    // The same snapshot twice gives the same summary.
    m_summary = positionSummaryWithWallet(m_summary.value_or(PositionSummary()), message);
    if (m_result) {
        m_result->totalRealisedPnl = message.headerRealisedPnlAmount();
        m_result->totalBrokerage = message.headerBrokerageAmount();
    }
    updateFooter();
}

void NetPositionBook::quotesChanged() {
    if (m_screen->table())
        m_screen->table()->model().refreshAllRows();
    updateFooter();
    Q_EMIT livePricesChanged();
}

void NetPositionBook::orderPlaced() {
    if (!m_screen->isClosed()) [[maybe_unused]]
        auto reading = m_screen->view();
}

void NetPositionBook::updateFooter() {
    if (!m_footer)
        return;
    const QList<NetPosition> rows = shownPositions();
    const PositionQuoteBook book = m_context.quotes();
    const std::optional<double> brokerage = m_result ? std::optional<double>(m_result->totalBrokerage) : std::nullopt;
    const std::optional<double> realised = m_result ? std::optional<double>(m_result->totalRealisedPnl) : std::nullopt;
    const double interest = m_result ? m_result->equityInterest : 0;
    const double m2m = rows.isEmpty() ? 0 : NetPositionLivePnl::sumLiveM2m(rows, book, m_context.spreadAware());
    const double total =
        NetPositionLivePnl::totalPnl(rows, book, brokerage, realised, interest, m_context.spreadAware());
    const std::optional<double> equity =
        NetPositionLivePnl::liveTotalEquity(brokerage, realised, book, rows, m_summary, interest);
    const std::optional<double> free =
        NetPositionLivePnl::liveFreeMargin(brokerage, realised, book, rows, m_summary, interest);
    showSignedFooterValue(m_equity, QStringLiteral("Equity: "), equity);
    showSignedFooterValue(m_freeMargin, QStringLiteral("Free Margin: "), free);
    showSignedFooterValue(m_m2m, QStringLiteral("M2M: "), m2m);
    showSignedFooterValue(m_totalPnl, QStringLiteral("Total P&L: "), total);
    m_usedMargin->setText(
        QStringLiteral("Used Margin: ") +
        formatIndianAmount(m_summary ? bookjson::amountOrNone(m_summary->totalMarginUsed) : std::nullopt));
    static_cast<NetPositionFooterBar*>(m_footer)->arrange();
}

QCoro::Task<Result<BulkClosePositionsResult>> NetPositionBook::runSquareOff(QPointer<NetPositionBook> self,
                                                                            PositionsRemoteDataSourceImpl* positions,
                                                                            QList<qint64> ids) {
    auto request = positions->closePositions(ids, std::nullopt);
    Result<BulkClosePositionsResult> result = co_await request;
    if (result && self && !self->m_screen->isClosed())
        self->m_screen->view();
    co_return result;
}

QCoro::Task<Result<BulkClosePositionsResult>> NetPositionBook::runSquareOffAll(QPointer<NetPositionBook> self,
                                                                               PositionsRemoteDataSourceImpl* positions,
                                                                               QString filter) {
    auto request = positions->closePositions({}, filter);
    Result<BulkClosePositionsResult> result = co_await request;
    if (!self || self->m_screen->isClosed())
        co_return result;
    if (!result) {
        netPositionToast(self, result.failure().message(), false);
        co_return result;
    }
    const BulkClosePositionsResult& done = result.value();
    if (done.summary.closed <= 0) {
        netPositionToast(self, done.displayErrorMessage(), false);
        co_return result;
    }
    netPositionToast(
        self, QString::number(done.summary.closed) + QStringLiteral(" position(s) squared off successfully."), true);
    self->m_screen->view();
    co_return result;
}

QCoro::Task<Result<BulkRolloverPositionsResult>> NetPositionBook::runRollOver(QPointer<NetPositionBook> self,
                                                                              PositionsRemoteDataSourceImpl* positions,
                                                                              QList<qint64> ids) {
    auto request = positions->rolloverPositions(ids);
    Result<BulkRolloverPositionsResult> result = co_await request;
    if (result && self && !self->m_screen->isClosed())
        self->m_screen->view();
    co_return result;
}

QCoro::Task<Result<BulkClosePositionsResult>> NetPositionBook::squareOff(QList<qint64> positionIds) {
    return runSquareOff(QPointer<NetPositionBook>(this), m_context.positions, std::move(positionIds));
}

QCoro::Task<Result<BulkClosePositionsResult>> NetPositionBook::squareOffAll(QString squareOffFilter) {
    return runSquareOffAll(QPointer<NetPositionBook>(this), m_context.positions, std::move(squareOffFilter));
}

void NetPositionBook::confirmSquareOffAll(const QString& squareOffFilter) {
    const bool profit = squareOffFilter == u"profit";
    const QString title =
        profit ? QStringLiteral("Square off Profit Positions") : QStringLiteral("Square off Loss Positions");
    const QString question = profit ? QStringLiteral("Are You Sure you want to Square off all Profit Positions?")
                                    : QStringLiteral("Are You Sure you want to Square off all Loss Positions?");
    QPointer<NetPositionBook> self(this);
    ConfirmActionDialog::show(
        this, question,
        [self, squareOffFilter] {
            if (self) [[maybe_unused]]
                auto running = self->squareOffAll(squareOffFilter);
        },
        title);
}

QCoro::Task<Result<BulkRolloverPositionsResult>> NetPositionBook::rollOver(QList<qint64> positionIds) {
    return runRollOver(QPointer<NetPositionBook>(this), m_context.positions, std::move(positionIds));
}

} // namespace brakenvale
