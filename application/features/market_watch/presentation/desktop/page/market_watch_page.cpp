#include "features/market_watch/presentation/desktop/page/market_watch_page.h"

#include "core/themes/theme_palette.h"
#include "core/utils/user_roles.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/header_filter_panel.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/presentation/desktop/page/market_watch_position_markers.h"
#include "features/market_watch/presentation/desktop/page/market_watch_quote_export.h"
#include "features/market_watch/presentation/desktop/page/market_watch_rebuild_guards.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/order_entry/domain/order_ticket_launcher.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kTopSlot{"__top__"};

// A rounded card that stacks its child under a thin accent line.
class MarketWatchBottomCard final : public QWidget {
public:
    MarketWatchBottomCard(QWidget* child, QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        if (child)
            layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemePalette palette = ThemePalette::of(this);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, palette.role(VisualRole::surface));
        p.setPen(QPen(palette.role(VisualRole::border), 1));
        p.drawPath(path);
        p.fillRect(QRectF(8, 0.5, width() - 16, 2), palette.role(VisualRole::accent));
    }
};

// The barrier under the open menu: any press on it closes the menu.
class MenuBarrier final : public QWidget {
public:
    MenuBarrier(std::function<void()> close, QWidget* parent) : QWidget(parent), m_close(std::move(close)) {
        setObjectName(QStringLiteral("market_watch_menu_barrier"));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (m_close)
            QTimer::singleShot(0, this, m_close); // not while this widget is in its handler
    }

private:
    std::function<void()> m_close;
};

bool isKey(const QKeyEvent* event, Qt::Key key, const char* character) {
    return event->key() == key || event->text() == QLatin1String(character);
}

} // namespace

MarketWatchPage::MarketWatchPage(MarketWatchPageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_typeAhead(m_context.typeAheadReset),
      m_shownState(m_context.bloc->state()) {
    setObjectName(QStringLiteral("market_watch_page"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(6);

    // The filter bar folds with the window's header filters.
    auto* bar = new QWidget();
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    if (m_context.filtersPanel)
        if (QWidget* filters = m_context.filtersPanel(bar))
            barRow->addWidget(filters, 1);
    const std::optional<QString> role = m_context.role ? m_context.role() : std::nullopt;
    const bool client = role && UserRoles::isClientSessionRole(*role);
    if (m_context.users && !client) {
        const MarketWatchLoaded* loaded = loadedStateForReaders(m_shownState);
        m_users = new MarketWatchUserDropdown(*m_context.users, loaded ? loaded->selectedUser : std::nullopt, bar);
        barRow->addWidget(m_users);
    }
    barRow->addStretch();
    if (m_context.barFigure)
        if (QWidget* figure = m_context.barFigure(bar))
            barRow->addWidget(figure);
    // In a scope of its own the panel folds and unfolds with the window's filter toggle.
    m_filterBar = new HeaderFilterScope(new HeaderFilterPanel(bar), this);
    column->addWidget(m_filterBar);

    m_watchlistCard =
        new MarketWatchBottomCard(m_context.watchlistTabs ? m_context.watchlistTabs(nullptr) : nullptr, this);
    m_watchlistCard->setObjectName(QStringLiteral("market_watch_lists_card"));
    m_watchlistCard->setMinimumHeight(40);
    column->addWidget(m_watchlistCard);

    m_stack = new QStackedWidget(this);
    CardLoaderOptions loader;
    loader.style = CardLoaderStyle::table;
    loader.itemCount = 12;
    m_stack->addWidget(new CardLoaderList(loader));
    auto* error = new QWidget();
    error->setObjectName(QStringLiteral("market_watch_error_view"));
    auto* errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch();
    m_errorText = makePlainLabel(QString(), {}, error);
    m_errorText->setObjectName(QStringLiteral("market_watch_error_text"));
    m_errorText->setAlignment(Qt::AlignCenter);
    {
        QFont f = m_errorText->font();
        f.setPixelSize(16);
        m_errorText->setFont(f);
        QPalette p = m_errorText->palette();
        p.setColor(QPalette::WindowText, ThemePalette::of(this).role(VisualRole::negative));
        m_errorText->setPalette(p);
    }
    errorColumn->addWidget(m_errorText);
    auto* retry = new QPushButton(QStringLiteral("Retry"), error);
    retry->setObjectName(QStringLiteral("market_watch_retry"));
    connect(retry, &QPushButton::clicked, this, [this] { m_context.bloc->add(LoadMarketItemsEvent{}); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    m_stack->addWidget(error);

    MarketDataTableOptions tableOptions;
    m_table = new MarketDataTable(*m_context.bloc, *m_context.arrangement, *m_context.font, tableOptions);
    m_table->setObjectName(QStringLiteral("market_watch_table"));
    m_table->setTypeAhead(&m_typeAhead);
    connect(m_table, &MarketDataTable::contextMenuRequested, this, &MarketWatchPage::openContextMenu);
    connect(m_table, &MarketDataTable::pasteRequested, this, [this] { m_context.bloc->add(PasteMarketItemEvent{}); });
    connect(m_table, &MarketDataTable::loadMoreRequested, this,
            [this] { m_context.bloc->add(LoadMoreMarketItemsEvent{}); });
    m_stack->addWidget(m_table);
    column->addWidget(m_stack, 1);
    if (client && m_context.positions)
        new MarketWatchPositionMarkers(*m_context.positions, *m_table, this);

    m_announcementCard =
        new MarketWatchBottomCard(m_context.announcementLine ? m_context.announcementLine(nullptr) : nullptr, this);
    m_announcementCard->setObjectName(QStringLiteral("market_watch_announcement_card"));
    m_announcementCard->setMinimumHeight(34);
    column->addWidget(m_announcementCard);

    connect(m_context.bloc, &StateHolder::stateChanged, this, &MarketWatchPage::onStateChanged);
    rebuildBody(m_shownState);

    // The first showing: rows unless loaded already, and the price connection.
    m_context.bloc->add(EnsureMarketWatchLoadedEvent{});
    m_context.bloc->add(StartWebSocketConnectionEvent{false});
    QPointer<MarketWatchPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    });
}

MarketWatchPage::~MarketWatchPage() {
    delete m_successTimer.data();
    delete m_reloadTimer.data();
}

const MarketWatchState& MarketWatchPage::state() const {
    return m_context.bloc->state();
}

const MarketWatchLoaded* MarketWatchPage::currentLoaded() const {
    return loadedStateOf(state());
}

QString MarketWatchPage::shownView() const {
    switch (m_stack->currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        return QStringLiteral("error");
    default:
        return QStringLiteral("loaded");
    }
}

// State --------------------------------------------------------------------------------------

void MarketWatchPage::onStateChanged() {
    const MarketWatchState next = state();
    const MarketWatchState previous = m_shownState;
    if (std::holds_alternative<MarketWatchSuccess>(next) || std::holds_alternative<MarketWatchError>(next))
        handleStateChange(next);
    followBinaryExchange(previous, next);
    if (MarketWatchRebuildGuards::structureChanged(previous, next)) {
        m_shownState = next;
        rebuildBody(next);
    } else if (!std::holds_alternative<MarketWatchSuccess>(next)) {
        m_shownState = next;
    }
}

void MarketWatchPage::rebuildBody(const MarketWatchState& next) {
    ++m_bodyBuilds;
    const MarketWatchLoaded* loaded = nullptr;
    if (const auto* error = std::get_if<MarketWatchError>(&next)) {
        if (error->loaded) {
            loaded = &*error->loaded;
        } else {
            m_errorText->setText(error->message);
            m_stack->setCurrentIndex(1);
            m_filterBar->hide();
            m_watchlistCard->hide();
            m_announcementCard->hide();
            closeContextMenu();
            return;
        }
    } else if (std::holds_alternative<MarketWatchLoading>(next) || std::holds_alternative<MarketWatchInitial>(next)) {
        m_stack->setCurrentIndex(0);
        m_filterBar->hide();
        m_watchlistCard->show();
        m_announcementCard->show();
        closeContextMenu();
        return;
    } else {
        loaded = loadedStateOf(next);
    }
    m_lastLoaded = next;
    m_stack->setCurrentIndex(2);
    m_filterBar->show();
    m_watchlistCard->show();
    m_announcementCard->show();
    if (m_users && loaded)
        m_users->setSelectedUser(loaded->selectedUser);
    if (m_menuPos)
        rebuildContextMenu();
}

void MarketWatchPage::handleStateChange(const MarketWatchState& next) {
    if (const auto* success = std::get_if<MarketWatchSuccess>(&next)) {
        // Several confirmations close together show only the last.
        m_pendingSuccess = success->message;
        if (!m_successTimer) {
            m_successTimer = new QTimer(this);
            m_successTimer->setSingleShot(true);
            connect(m_successTimer, &QTimer::timeout, this, [this] {
                if (!m_pendingSuccess)
                    return;
                const QString message = *m_pendingSuccess;
                m_pendingSuccess.reset();
                AppToast::showNow(this, {.message = message, .tone = SnackBarTone::success});
            });
        }
        m_successTimer->start(m_context.successToastDelay);
        return;
    }
    const auto* error = std::get_if<MarketWatchError>(&next);
    if (!error)
        return;
    if (m_successTimer)
        m_successTimer->stop();
    m_pendingSuccess.reset();
    AppToast::showNow(this, {.message = error->message, .tone = SnackBarTone::error});
    QPointer<MarketWatchPage> self(this);
    if (!error->loaded) {
        if (!m_reloadTimer) {
            m_reloadTimer = new QTimer(this);
            m_reloadTimer->setSingleShot(true);
            connect(m_reloadTimer, &QTimer::timeout, this, [this] { m_context.bloc->add(LoadMarketItemsEvent{}); });
        }
        m_reloadTimer->start(m_context.reloadAfterError);
    } else {
        // The rows stay; the holder gets its loaded state back after this turn.
        const MarketWatchLoaded restored = *error->loaded;
        QTimer::singleShot(0, this, [self, restored] {
            if (self)
                self->m_context.bloc->add(RestoreMarketWatchStateEvent{restored});
        });
    }
}

void MarketWatchPage::onWatchlistSelected(int index, std::optional<QString> watchlistId) {
    closeContextMenu();
    m_context.bloc->add(SelectWatchlistFilterEvent{index, std::move(watchlistId)});
}

void MarketWatchPage::reload() {
    m_context.bloc->add(LoadMarketItemsEvent{});
}

// Binary exchange ----------------------------------------------------------------------------

void MarketWatchPage::followBinaryExchange(const MarketWatchState& previous, const MarketWatchState& next) {
    auto onBinary = [](const MarketWatchLoaded* loaded) {
        return loaded && isBinaryExchange(loaded->selectedExchange);
    };
    const MarketWatchLoaded* before = loadedStateOf(previous);
    const MarketWatchLoaded* after = loadedStateOf(next);
    const bool wasBinary = onBinary(before);
    const bool isBinary = onBinary(after);
    const bool loadingEnded = wasBinary && isBinary && m_waitingForBinarySymbols && before->exchangeSymbolsLoading &&
                              !after->exchangeSymbolsLoading;
    if (wasBinary == isBinary && !loadingEnded)
        return;
    if (isBinary && canUseBinaryTrading()) {
        m_waitingForBinarySymbols = true;
        tryOpenBinaryWindow();
    } else {
        m_waitingForBinarySymbols = false;
    }
}

void MarketWatchPage::tryOpenBinaryWindow() {
    const MarketWatchLoaded* loaded = currentLoaded();
    if (!canUseBinaryTrading() || !loaded || !isBinaryExchange(loaded->selectedExchange)) {
        m_waitingForBinarySymbols = false;
        return;
    }
    if (loaded->exchangeSymbolsLoading)
        return; // the state change that ends the loading brings this back
    m_waitingForBinarySymbols = false;
    QString symbol;
    QString title;
    std::optional<qint64> symbolId;
    if (!loaded->exchangeSymbols.isEmpty()) {
        const SymbolSetting& first = loaded->exchangeSymbols.first();
        symbol = first.symbol.trimmed();
        title = first.title.trimmed();
        if (first.symbolId > 0)
            symbolId = first.symbolId;
    }
    if (symbol.isEmpty()) {
        symbolId.reset();
        for (const MarketItem& row : loaded->filteredItems)
            if (isBinaryExchange(row.exchange) && !row.symbol.trimmed().isEmpty()) {
                symbol = row.symbol.trimmed();
                title = row.title.trimmed();
                if (row.symbolId && *row.symbolId > 0)
                    symbolId = row.symbolId;
                break;
            }
    }
    if (symbol.isEmpty()) {
        showMessage(QStringLiteral("No binary symbols available"));
        return;
    }
    // A binary symbol trades in the binary-trading window, never on an ordinary chart: without
    // that window in this engine nothing opens.
    if (m_context.binaryTrade)
        m_context.binaryTrade->open(
            this, MarketWatchSymbolRef{QStringLiteral("BINARY"), symbol, title.isEmpty() ? symbol : title, symbolId});
}

// Row actions --------------------------------------------------------------------------------

void MarketWatchPage::showMessage(const QString& text) {
    AppToast::showNow(this, {.message = text, .tone = SnackBarTone::neutral});
}

bool MarketWatchPage::canOpenMarketTrade() const {
    return m_context.canOpenMarketTrade && m_context.canOpenMarketTrade();
}

bool MarketWatchPage::canUseBinaryTrading() const {
    return m_context.canUseBinaryTrading && m_context.canUseBinaryTrading();
}

void MarketWatchPage::openOrder(bool sell, const QString& noSelectionMessage) {
    if (!canOpenMarketTrade())
        return;
    const MarketWatchLoaded* loaded = currentLoaded();
    const std::optional<MarketItem> row = loaded ? resolveSelectedMarketWatchItem(*loaded) : std::nullopt;
    const std::optional<MarketWatchDepthBoard> board = m_context.depthBoard ? m_context.depthBoard() : std::nullopt;
    if (!row && !(board && board->open)) {
        showMessage(noSelectionMessage);
        return;
    }
    const MarketWatchTradeLaunchTarget target = resolveMarketWatchTradeLaunchTarget(board, loaded, row, sell);
    if (!target.hasSymbol() || !m_context.orders)
        return;
    OrderTicketTarget ticket;
    ticket.exchange = target.exchange.value_or(QString());
    ticket.symbol = *target.symbol;
    ticket.price = target.price;
    ticket.lotSize = target.lotSize;
    ticket.symbolId = target.symbolId;
    ticket.preferMarketDepthTarget = target.preferMarketDepthTarget;
    if (row && !target.preferMarketDepthTarget)
        ticket.symbolTitle = row->title;
    if (sell)
        m_context.orders->showSellOrder(this, ticket);
    else
        m_context.orders->showBuyOrder(this, ticket);
}

void MarketWatchPage::openPlaceOrderDialog() {
    openOrder(false, QStringLiteral("Select a symbol before placing an order."));
}

void MarketWatchPage::openBuyOrderDialog() {
    openOrder(false, QStringLiteral("Select a symbol before placing a buy order."));
}

void MarketWatchPage::openSellOrderDialog() {
    openOrder(true, QStringLiteral("Select a symbol before placing a sell order."));
}

void MarketWatchPage::openMarketDepthDialog() {
    const MarketWatchLoaded* loaded = currentLoaded();
    const std::optional<MarketItem> row = loaded ? resolveSelectedMarketWatchItem(*loaded) : std::nullopt;
    if (!row) {
        showMessage(QStringLiteral("Select a symbol to open market depth."));
        return;
    }
    if (m_context.openMarketDepth)
        m_context.openMarketDepth(this, row->exchange, row->symbol);
}

void MarketWatchPage::openViewChart(const QString& exchange, const QString& symbol,
                                    const std::optional<QString>& title) {
    const MarketWatchLoaded* loaded = currentLoaded();
    const std::optional<MarketItem> row = loaded ? resolveSelectedMarketWatchItem(*loaded) : std::nullopt;
    QString chosen = symbol.trimmed();
    if (chosen.isEmpty() && row)
        chosen = row->symbol.trimmed();
    if (chosen.isEmpty()) {
        showMessage(QStringLiteral("View Chart"));
        return;
    }
    if (!m_context.chart)
        return;
    QString shownTitle = (title ? *title : (row ? row->title : QString())).trimmed();
    if (shownTitle.isEmpty())
        shownTitle = QStringLiteral("Chart");
    MarketWatchSymbolRef ref;
    ref.exchange = exchange.trimmed();
    ref.symbol = chosen;
    ref.title = shownTitle;
    if (loaded)
        if (const std::optional<MarketItem> match = findMatchingMarketWatchItem(*loaded, exchange, chosen))
            ref.symbolId = match->symbolId;
    m_context.chart->open(this, ref);
}

void MarketWatchPage::deleteSelectedRow(const QString& rowId, const MarketWatchLoaded& loaded) {
    const int count = loaded.expandedRowCounts.value(rowId, 0);
    switch (resolveMarketWatchRowDeleteAction(loaded.selectedItemId, loaded.selectedSpacerSlotIndex, count)) {
    case MarketWatchRowDeleteAction::removeSpacer:
        m_context.bloc->add(UpdateSpacerEvent{rowId, count - 1});
        break;
    case MarketWatchRowDeleteAction::deleteSymbol:
        m_context.bloc->add(DeleteMarketItemEvent{rowId});
        break;
    case MarketWatchRowDeleteAction::none:
        break;
    }
}

void MarketWatchPage::fitToSize() {
    if (m_context.arrangement)
        m_context.arrangement->add(ResetColumnSizesEvent{});
    showMessage(QStringLiteral("Reset column sizes to default"));
}

// Export -------------------------------------------------------------------------------------

QCoro::Task<void> MarketWatchPage::exportQuotes(TableExportService::Format format) {
    const bool xlsx = format == TableExportService::Format::xlsx;
    QPointer<MarketWatchPage> self(this);
    const MarketWatchLoaded* loaded = loadedStateForReaders(state());
    if (!m_context.exporter || !loaded) {
        AppToast::showNow(this, {.message = xlsx ? QStringLiteral("Failed to export spreadsheet: nothing to export")
                                                 : QStringLiteral("Failed to export PDF: nothing to export"),
                                 .tone = SnackBarTone::error});
        co_return;
    }
    AppToast::showNow(
        this, {.message = xlsx ? QStringLiteral("Exporting to spreadsheet...") : QStringLiteral("Exporting to PDF..."),
               .tone = SnackBarTone::neutral});
    const std::optional<QString> role = m_context.role ? m_context.role() : std::nullopt;
    const bool client = role && UserRoles::isClientSessionRole(*role);
    // The texts are taken now, as shown; prices may move while the file is built.
    ExportTable table = marketWatchQuoteExportTable(
        *loaded, m_table->displayOrderIds(),
        m_context.arrangement ? m_context.arrangement->state().columns : QList<ColumnItem>{}, client);
    TableExportService* exporter = m_context.exporter;
    auto running = exporter->exportTable(std::move(table), format);
    const Result<bool> result = co_await running;
    if (!self)
        co_return;
    if (result.isFailure()) {
        AppToast::showNow(self, {.message = (xlsx ? QStringLiteral("Failed to export spreadsheet: ")
                                                  : QStringLiteral("Failed to export PDF: ")) +
                                            result.failure().message(),
                                 .tone = SnackBarTone::error});
    } else if (!result.value()) {
        // Cancelled: neither success nor failure, and nothing left on screen.
        AppToast::dismiss(self);
    }
}

// Context menu -------------------------------------------------------------------------------

void MarketWatchPage::openContextMenu(const QPoint& globalPos) {
    m_menuPos = mapFromGlobal(globalPos);
    // The table selects the clicked row after asking for the menu; the menu is built from the
    // state once that selection is in.
    QPointer<MarketWatchPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_menuPos)
            self->rebuildContextMenu();
    });
}

void MarketWatchPage::closeContextMenu() {
    m_menuPos.reset();
    if (m_menu)
        m_menu->deleteLater();
    if (m_menuBarrier)
        m_menuBarrier->deleteLater();
    m_menu = nullptr;
    m_menuBarrier = nullptr;
}

QList<MarketWatchMenuEntry> MarketWatchPage::menuEntries(const MarketWatchLoaded& loaded, const MarketItem& row) {
    QPointer<MarketWatchPage> self(this);
    // Every entry closes the menu first.
    auto act = [self](std::function<void(MarketWatchPage&)> run) {
        return [self, run] {
            if (!self)
                return;
            self->closeContextMenu();
            run(*self);
        };
    };
    const bool binaryRow = canUseBinaryTrading() && isBinaryExchange(row.exchange);
    const bool onBinaryWatchlist =
        m_context.selectedWatchlistName && isBinaryWatchlistName(m_context.selectedWatchlistName());
    const bool placeOrderShown = canOpenMarketTrade() && !binaryRow && !onBinaryWatchlist;
    const QString rowId = row.id;
    QList<MarketWatchMenuEntry> out;
    if (placeOrderShown)
        out.append({.key = QStringLiteral("place_order"),
                    .label = QStringLiteral("Place Order"),
                    .badge = QStringLiteral("F1 / F2"),
                    .accentIcon = true,
                    .dividerAfter = true,
                    .action = act([](MarketWatchPage& p) { p.openPlaceOrderDialog(); })});
    // Binary rows trade on the binary screen instead, where the session allows it and the
    // screen is there.
    if (binaryRow && m_context.binaryTrade) {
        MarketWatchSymbolRef ref{row.exchange, row.symbol.trimmed(),
                                 row.title.trimmed().isEmpty() ? row.symbol.trimmed() : row.title.trimmed(),
                                 row.symbolId};
        out.append({.key = QStringLiteral("binary_trade"),
                    .label = QStringLiteral("Binary Trade"),
                    .accentIcon = true,
                    .dividerAfter = true,
                    .action = act([ref](MarketWatchPage& p) {
                        if (p.m_context.binaryTrade)
                            p.m_context.binaryTrade->open(&p, ref);
                    })});
    }
    out.append({.key = QStringLiteral("market_depth"),
                .label = QStringLiteral("Market Depth"),
                .badge = QStringLiteral("F5"),
                .dividerAfter = true,
                .action = act([](MarketWatchPage& p) { p.openMarketDepthDialog(); })});
    if (m_context.chart) {
        const QString exchange = row.exchange;
        const QString symbol = row.symbol;
        const QString title = row.title;
        out.append({.key = QStringLiteral("view_chart"),
                    .label = QStringLiteral("View Chart"),
                    .action = act(
                        [exchange, symbol, title](MarketWatchPage& p) { p.openViewChart(exchange, symbol, title); })});
    }
    if (m_context.openArrangeSymbol)
        out.append({.key = QStringLiteral("arrange_symbol"),
                    .label = QStringLiteral("Arrange Symbol"),
                    .action = act([](MarketWatchPage& p) { p.m_context.openArrangeSymbol(&p); })});
    if (m_context.openSymbolFont)
        out.append({.key = QStringLiteral("set_symbol_font"),
                    .label = QStringLiteral("Set Symbol Font"),
                    .action = act([](MarketWatchPage& p) { p.m_context.openSymbolFont(&p); })});
    out.append({.key = QStringLiteral("fit_to_size"),
                .label = QStringLiteral("Fit to Size"),
                .action = act([](MarketWatchPage& p) { p.fitToSize(); })});
    if (m_context.openSymbolInfo)
        out.append({.key = QStringLiteral("symbol_info"),
                    .label = QStringLiteral("Symbol Info"),
                    .action = act([row](MarketWatchPage& p) { p.m_context.openSymbolInfo(&p, row); })});
    out.append({.key = QStringLiteral("grid"),
                .label = QStringLiteral("Grid"),
                .dividerAfter = true,
                .action = act([](MarketWatchPage& p) { p.m_context.bloc->add(ToggleGridEvent{}); })});
    out.append({.key = QStringLiteral("cut"),
                .label = QStringLiteral("Cut ( Ctrl + X )"),
                .action = act([row](MarketWatchPage& p) { p.m_context.bloc->add(CutMarketItemEvent{row}); })});
    out.append({.key = QStringLiteral("paste"),
                .label = QStringLiteral("Paste ( Ctrl + V )"),
                .enabled = loaded.clipboardItem.has_value(),
                .action = act([](MarketWatchPage& p) { p.m_context.bloc->add(PasteMarketItemEvent{}); })});
    out.append({.key = QStringLiteral("undo"),
                .label = QStringLiteral("Undo ( Ctrl + Z )"),
                .enabled = !loaded.undoStack.isEmpty(),
                .action = act([](MarketWatchPage& p) { p.m_context.bloc->add(UndoActionEvent{}); })});
    out.append({.key = QStringLiteral("redo"),
                .label = QStringLiteral("Redo ( Ctrl + Y )"),
                .enabled = !loaded.redoStack.isEmpty(),
                .dividerAfter = true,
                .action = act([](MarketWatchPage& p) { p.m_context.bloc->add(RedoActionEvent{}); })});
    out.append({.key = QStringLiteral("delete"),
                .label = QStringLiteral("Delete"),
                .danger = true,
                .action = act([rowId](MarketWatchPage& p) {
                    if (const MarketWatchLoaded* now = p.currentLoaded())
                        p.deleteSelectedRow(rowId, *now);
                })});
    return out;
}

void MarketWatchPage::rebuildContextMenu() {
    if (!m_menuPos)
        return;
    const MarketWatchLoaded* loaded = currentLoaded();
    if (!loaded)
        loaded = loadedStateOf(m_lastLoaded);
    const std::optional<MarketItem> row =
        loaded && !loaded->filteredItems.isEmpty() ? resolveSelectedMarketWatchItem(*loaded) : std::nullopt;
    if (!row) {
        QPointer<MarketWatchPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->closeContextMenu();
        });
        return;
    }
    if (!m_menuBarrier) {
        m_menuBarrier = new MenuBarrier([this] { closeContextMenu(); }, this);
        m_menuBarrier->setGeometry(rect());
        m_menuBarrier->show();
    }
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new MarketWatchContextMenu(menuEntries(*loaded, *row), this);
    connect(m_menu, &MarketWatchContextMenu::dragged, this, [this](const QPoint& delta) {
        if (!m_menuPos || !m_menu)
            return;
        *m_menuPos += delta;
        m_menu->move(MarketWatchContextMenu::placement(*m_menuPos, size()));
    });
    m_menu->move(MarketWatchContextMenu::placement(*m_menuPos, size()));
    m_menu->show();
    m_menu->raise();
}

void MarketWatchPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_menuBarrier)
        m_menuBarrier->setGeometry(rect());
    if (m_menu && m_menuPos)
        m_menu->move(MarketWatchContextMenu::placement(*m_menuPos, size()));
}

// Keys ---------------------------------------------------------------------------------------

bool MarketWatchPage::isEditableTextFocused() const {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return !line->isReadOnly();
        if (auto* text = qobject_cast<QTextEdit*>(w))
            return !text->isReadOnly();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return !plain->isReadOnly();
        if (qobject_cast<QAbstractSpinBox*>(w))
            return true;
    }
    return false;
}

bool MarketWatchPage::event(QEvent* event) {
    // Escape is the window's shortcut; the page only closes its menu on the way and lets the
    // shortcut act as well.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && m_menuPos && !isEditableTextFocused())
            closeContextMenu();
    }
    return QWidget::event(event);
}

void MarketWatchPage::keyPressEvent(QKeyEvent* event) {
    // Marks nothing as handled for the focus system: every key is ignored afterwards.
    event->ignore();
    const int key = event->key();
    if (event->isAutoRepeat() && key != Qt::Key_Delete && key != Qt::Key_Backspace)
        return;
    if (isEditableTextFocused())
        return;
    if (key == Qt::Key_Escape) {
        closeContextMenu();
        return;
    }
    if (key == Qt::Key_F1 || key == Qt::Key_F2) {
        if (canOpenMarketTrade())
            openPlaceOrderDialog();
        return;
    }
    if (isKey(event, Qt::Key_Plus, "+") || event->text() == QLatin1String("=")) {
        if (canOpenMarketTrade())
            openBuyOrderDialog();
        return;
    }
    if (isKey(event, Qt::Key_Minus, "-")) {
        if (canOpenMarketTrade())
            openSellOrderDialog();
        return;
    }
    auto route = [this](const char* name) {
        if (m_context.replaceRoute)
            m_context.replaceRoute(QString::fromLatin1(name));
    };
    switch (key) {
    case Qt::Key_F3:
        route("/pending_order-orders");
        return;
    case Qt::Key_F5:
        openMarketDepthDialog();
        return;
    case Qt::Key_F6:
        route("/net-position");
        return;
    case Qt::Key_F8:
        route("/trades");
        return;
    case Qt::Key_F9:
        route("/deals");
        return;
    case Qt::Key_F10:
        if (m_context.openMessages)
            m_context.openMessages(this);
        return;
    default:
        break;
    }
    const MarketWatchLoaded* loaded = currentLoaded();
    if (!loaded)
        return;
    if (key == Qt::Key_Space) {
        insertSpacer(*loaded);
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !ctrl) {
        if (loaded->selectedItemId)
            deleteSelectedRow(*loaded->selectedItemId, *loaded);
        return;
    }
    if (ctrl) {
        handleCtrlShortcut(event, resolveSelectedMarketWatchItem(*loaded));
        return;
    }
    handleTypeAheadKey(event, *loaded);
}

void MarketWatchPage::insertSpacer(const MarketWatchLoaded& loaded) {
    if (!loaded.selectedItemId) {
        if (!loaded.filteredItems.isEmpty())
            m_context.bloc->add(SelectMarketItemEvent{loaded.filteredItems.first().id, 0});
        return;
    }
    const QString id = *loaded.selectedItemId;
    m_context.bloc->add(UpdateSpacerEvent{id, loaded.expandedRowCounts.value(id, 0) + 1});
}

void MarketWatchPage::handleCtrlShortcut(QKeyEvent* event, const std::optional<MarketItem>& row) {
    switch (event->key()) {
    case Qt::Key_X:
        if (row)
            m_context.bloc->add(CutMarketItemEvent{*row});
        break;
    case Qt::Key_V:
        m_context.bloc->add(PasteMarketItemEvent{});
        break;
    case Qt::Key_Z:
        m_context.bloc->add(UndoActionEvent{});
        break;
    case Qt::Key_Y:
        m_context.bloc->add(RedoActionEvent{});
        break;
    case Qt::Key_G:
        m_context.bloc->add(ToggleGridEvent{});
        break;
    default:
        break;
    }
}

bool MarketWatchPage::handleTypeAheadKey(QKeyEvent* event, const MarketWatchLoaded& loaded) {
    // The table searches its displayed order first.
    if (m_table && m_table->handleTypeAheadKey(event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const std::optional<QString> c = MarketWatchTypeAheadController::characterFromEvent(*event);
    if (!c)
        return false;
    const std::optional<QString> buffer = m_typeAhead.absorbCharacter(*c);
    if (!buffer)
        return false;
    if (loaded.filteredItems.isEmpty())
        return true;
    int start = -1;
    if (loaded.selectedItemId)
        for (int i = 0; i < loaded.filteredItems.size(); ++i)
            if (loaded.filteredItems[i].id == *loaded.selectedItemId) {
                start = i;
                break;
            }
    const int found = findMarketWatchTypeAheadIndex(loaded.filteredItems, marketWatchRowLabel, *buffer, start);
    if (found < 0)
        return true;
    m_context.bloc->add(SelectMarketItemEvent{loaded.filteredItems[found].id, 0});
    return true;
}

} // namespace brakenvale
