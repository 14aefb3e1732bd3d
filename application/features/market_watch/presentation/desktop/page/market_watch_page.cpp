/*
 * Builds the market watch page and keeps it in step with the state holder. User actions, timers
 * and the table's signals become events on the holder, and the answer comes back through
 * stateChanged into onStateChanged. That handler raises toasts, follows a switch to or from the
 * binary exchange, and lets rebuildBody choose between loader, error view and table. m_shownState
 * is the state the next one is compared with, so it is updated only after the comparison. The
 * toast and reload timers are created on first use and then restarted.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"

#include "core/themes/theme_palette.h"
#include "core/utils/user_roles.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/header_filter_panel.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/presentation/desktop/page/market_watch_position_markers.h"
#include "features/market_watch/presentation/desktop/page/market_watch_rebuild_guards.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kTopSlot{"__top__"};

// A rounded card that stacks its child under a thin accent line.
class MarketWatchBottomCard final : public QWidget {
public:
    // The child may be null, which leaves an empty card. A child built without a parent gets this
    // card as its parent when the layout takes it in.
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
        // The half-pixel inset centres the one-pixel border on whole pixels. A card 100 wide gets
        // a path from 0.5 to 99.5, so its stroke covers 0 to 100 and is not cut off at the edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, palette.role(VisualRole::surface));
        p.setPen(QPen(palette.role(VisualRole::border), 1));
        p.drawPath(path);
        // The accent line skips the 8-pixel corner radius at both ends: on a card 200 wide it runs
        // from x = 8 to 192.
        p.fillRect(QRectF(8, 0.5, width() - 16, 2), palette.role(VisualRole::accent));
    }
};

} // namespace

// m_context is declared before m_typeAhead and m_shownState, so it already holds the moved-in
// context when they read it; keep that order in the class. The bloc, arrangement and font pointers
// are dereferenced here without a check and must be set.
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
    // The role is read once, during construction. Without a role the session does not count as a
    // client, so the user picker can appear and the position markers cannot.
    const std::optional<QString> role = m_context.role ? m_context.role() : std::nullopt;
    const bool client = role && UserRoles::isClientSessionRole(*role);
    if (m_context.users && !client) {
        const MarketWatchData* loaded = loadedStateForReaders(m_shownState);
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

    // The builder is called with a null parent because the card does not exist yet. With no
    // builder the card is still created, since rebuildBody shows and hides it unconditionally.
    m_watchlistCard =
        new MarketWatchBottomCard(m_context.watchlistTabs ? m_context.watchlistTabs(nullptr) : nullptr, this);
    m_watchlistCard->setObjectName(QStringLiteral("market_watch_lists_card"));
    m_watchlistCard->setMinimumHeight(40);
    column->addWidget(m_watchlistCard);

    // The order of addition fixes the indices that rebuildBody and shownView rely on: 0 is the
    // loader, 1 the error view, 2 the table.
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
    connect(m_table, &MarketDataTable::contextMenuRequested, this,
            [this](const QPoint& globalPos, bool fromKeys) { openContextMenu(globalPos, fromKeys); });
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

    // Connected only once all the widgets exist, because the handler reaches them through
    // rebuildBody, and before the first events are added, so that the changes they cause are seen.
    // The direct rebuildBody call covers the state the holder already has.
    connect(m_context.bloc, &StateHolder::stateChanged, this, &MarketWatchPage::onStateChanged);
    rebuildBody(m_shownState);

    // The first showing: rows unless loaded already, and the price connection.
    m_context.bloc->add(EnsureMarketWatchLoadedEvent{});
    m_context.bloc->add(StartWebSocketConnectionEvent{false});
    QPointer<MarketWatchPage> self(this);
    // Focus is requested from the event loop, after the constructor has returned and the caller
    // has had a chance to place and show the page.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    });
}

MarketWatchPage::~MarketWatchPage() {
    // Either pointer is null if its timer was never needed, and deleting null does nothing. A
    // deleted timer also leaves the page's child list, so it is not destroyed twice.
    delete m_successTimer.data();
    delete m_reloadTimer.data();
}

const MarketWatchState& MarketWatchPage::state() const {
    return m_context.bloc->state();
}

const MarketWatchData* MarketWatchPage::currentLoaded() const {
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
    // Both states are copied because state() returns a reference into the holder and m_shownState
    // is overwritten below. The handlers thus compare two fixed values even if the holder moves on
    // meanwhile.
    const MarketWatchState next = state();
    const MarketWatchState previous = m_shownState;
    if (next.successMessage || next.status == LoadStatus::failure)
        handleStateChange(next);
    followBinaryExchange(previous, next);
    if (MarketWatchRebuildGuards::structureChanged(previous, next)) {
        m_shownState = next;
        rebuildBody(next);
    } else if (!next.successMessage) {
        // A state with a success message and no structural change is not recorded. The next state
        // is then compared with the one before the message.
        m_shownState = next;
    }
}

void MarketWatchPage::rebuildBody(const MarketWatchState& next) {
    // Counts each call, including those that end in the loader or the error view.
    ++m_bodyBuilds;
    const MarketWatchData* loaded = nullptr;
    if (next.status == LoadStatus::failure) {
        // A failure that kept its rows is shown like a loaded state, with the table in place. Only
        // a failure without rows reaches the error view, which hides the bar and both cards;
        // loading hides the filter bar alone.
        if (next.rowsKept) {
            loaded = &next.data;
        } else {
            m_errorText->setText(next.errorMessage.value_or(QString()));
            m_stack->setCurrentIndex(1);
            m_filterBar->hide();
            m_watchlistCard->hide();
            m_announcementCard->hide();
            closeContextMenu();
            return;
        }
    } else if (next.status == LoadStatus::loading || next.status == LoadStatus::initial) {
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
    // The picker follows the state, so a user selected elsewhere shows here too.
    if (m_users && loaded)
        m_users->setSelectedUser(loaded->selectedUser);
    if (m_menuPos)
        rebuildContextMenu();
}

void MarketWatchPage::handleStateChange(const MarketWatchState& next) {
    // A success message is handled first and returns, so a state that also has failure status
    // raises only the success toast.
    if (next.successMessage) {
        // Several confirmations close together show only the last.
        m_pendingSuccess = next.successMessage;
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
        // Starting a running timer begins its wait again. With the default 150 ms, messages at 0
        // and 100 ms give one toast at 250 ms, carrying the second text.
        m_successTimer->start(m_context.successToastDelay);
        return;
    }
    if (next.status != LoadStatus::failure)
        return;
    // A failure discards a confirmation still waiting, so a success toast does not follow the
    // error toast.
    if (m_successTimer)
        m_successTimer->stop();
    m_pendingSuccess.reset();
    AppToast::showNow(this, {.message = next.errorMessage.value_or(QString()), .tone = SnackBarTone::error});
    QPointer<MarketWatchPage> self(this);
    if (!next.rowsKept) {
        if (!m_reloadTimer) {
            m_reloadTimer = new QTimer(this);
            m_reloadTimer->setSingleShot(true);
            connect(m_reloadTimer, &QTimer::timeout, this, [this] { m_context.bloc->add(LoadMarketItemsEvent{}); });
        }
        // Each failure without rows restarts the wait. With the default 3000 ms, failures at 0 and
        // 1000 ms lead to one automatic load at 4000 ms.
        m_reloadTimer->start(m_context.reloadAfterError);
    } else {
        // The rows stay; the holder gets its loaded state back after this turn.
        const MarketWatchState restored = loadedMarketWatch(next.data);
        // The lambda holds its own copy of the restored state, because `next` belongs to the
        // caller and is gone when the timer fires.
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
    auto onBinary = [](const MarketWatchData* loaded) { return loaded && isBinaryExchange(loaded->selectedExchange); };
    const MarketWatchData* before = loadedStateOf(previous);
    const MarketWatchData* after = loadedStateOf(next);
    const bool wasBinary = onBinary(before);
    const bool isBinary = onBinary(after);
    // Covers an exchange chosen before its symbols arrived. The switch to binary sets the waiting
    // flag, and tryOpenBinaryWindow returns while loading is on; when a later state turns loading
    // off, this becomes true and the window is tried again. `before` and `after` are non-null here
    // because wasBinary and isBinary are tested first.
    const bool loadingEnded = wasBinary && isBinary && m_waitingForBinarySymbols && before->exchangeSymbolsLoading &&
                              !after->exchangeSymbolsLoading;
    if (wasBinary == isBinary && !loadingEnded)
        return;
    if (isBinary && canUseBinaryTrading()) {
        m_waitingForBinarySymbols = true;
        tryOpenBinaryWindow();
    } else {
        // Reached on leaving the binary exchange, and also on entering it without permission to
        // trade there.
        m_waitingForBinarySymbols = false;
    }
}

void MarketWatchPage::tryOpenBinaryWindow() {
    // Reads the holder's present state, not the one that led here, so exchange and permission are
    // checked again.
    const MarketWatchData* loaded = currentLoaded();
    if (!canUseBinaryTrading() || !loaded || !isBinaryExchange(loaded->selectedExchange)) {
        m_waitingForBinarySymbols = false;
        return;
    }
    if (loaded->exchangeSymbolsLoading)
        return; // the state change that ends the loading brings this back
    // Cleared before the lookup, so one choice of the exchange makes one attempt, even if no
    // symbol is found.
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
        // Drops an id taken from a first symbol whose name was blank, so that it cannot be paired
        // with the row found below.
        symbolId.reset();
        // The fallback takes the first visible binary row with a non-blank symbol. Its id is
        // passed on only if positive; otherwise the window gets the symbol without an id.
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

} // namespace brakenvale
