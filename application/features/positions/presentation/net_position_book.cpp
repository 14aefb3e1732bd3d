/*
 * Shows the open net positions in a live table, with a profit and loss sum in the filter bar and
 * an optional footer of margin figures and actions. Rows come from the bloc's reads and are then
 * moved by position messages, while quotes reprice them without a new read. Staff books that sum
 * or group positions also read again after a pause, through runResync. The bloc's state holds the
 * last result, summary and user totals; updateFooter combines it with the held rows and current
 * quotes whenever one of them changes.
 */
#include "features/positions/presentation/net_position_book.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/positions/presentation/margin_history_screen.h"
#include "features/positions/presentation/net_position_book_bloc.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "features/positions/presentation/open_position_dialog.h"
#include "features/positions/presentation/position_action_dialogs.h"
#include "features/positions/presentation/position_summary_bloc.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace brakenvale {
namespace {

// How long a staff book waits after its last position message before it reads itself again: a
// burst of fills (a square-off of many positions) costs one read.
constexpr std::chrono::milliseconds kResyncPause{600};

// What the table's source gives once the book's holder is gone.
QCoro::Task<Result<ListPage<NetPosition>>> noNetPositionsPage() {
    // The source has to return a task even when there is nothing left to ask, so this one ends at
    // once with a failure.
    co_return Failure(ServerFailure(QString()));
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

} // namespace

// The bloc is built from m_context.positions, so m_context has to be initialised before m_bloc.
// The parameter has been moved from by then, and the body reads m_context only.
NetPositionBook::NetPositionBook(NetPositionBookContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_bloc(new NetPositionBookBloc(m_context.positions, this)) {
    // Read once here, this fixes the columns, the user filter, the totals row and the footer
    // buttons for the life of the book; later loads, messages and clicks ask isClient again.
    // isClient and quotes are called without a check, so the context must supply both.
    const bool client = m_context.isClient();
    BookScreen<NetPosition>::Options o;
    o.frame.title = QStringLiteral("Net Position");
    QPointer<NetPositionBook> self(this);
    std::function<void(QWidget*, const NetPosition&, bool)> openOrder = m_context.openOrder;
    const TableColumnDescriptions<NetPosition> columns =
        netPositionColumns({.client = client,
                            .quotes = m_context.quotes,
                            .order =
                                [self, openOrder](const NetPosition& row, bool isSell) {
                                    // An empty std::function throws when called, so a book without
                                    // an order handler ignores the click.
                                    if (self && openOrder)
                                        openOrder(self, row, isSell);
                                },
                            .drill =
                                [self](const NetPosition& row) {
                                    if (self)
                                        OpenPositionDialog::show(self, row);
                                }});
    o.frame.table.columns = columns.columns();
    o.frame.exporting.local = m_context.exporter;
    o.frame.exporting.columns = columns.exportColumns();
    o.frame.exporting.announceSaved = true;
    o.frame.exporting.server = m_context.server;
    o.frame.exporting.serverFileTitle = QStringLiteral("Net_Position");
    if (m_context.server && m_context.serverParams) {
        auto params = m_context.serverParams;
        o.frame.exporting.serverParams = [self = QPointer<NetPositionBook>(this), params](ScreenFilters filters,
                                                                                          QString format) {
            // The symbol list is looked up when an export asks for it, not now, because m_feed is
            // attached only after the screen has been built. Without a feed the list stays empty.
            QList<SymbolFilterOption> symbols;
            if (self && self->m_feed)
                symbols = self->m_feed->symbolOptions();
            return params(std::move(filters), std::move(format), std::move(symbols));
        };
    }
    o.choices = m_context.choices;
    o.choices.userFilter = !client;
    // What is open now has no date range and no order type to choose.
    o.choices.dateRange = false;
    o.choices.orderType = false;
    if (m_context.today)
        o.choices.today = m_context.today;
    // Totals and footer add up the rows the table holds, so a book split over pages would give
    // sums of one page. With this size, up to 100000 rows arrive as a single page.
    o.pageSize = 100000;
    QPointer<NetPositionBookBloc> bloc(m_bloc);
    std::function<bool()> isClient = m_context.isClient;
    // The bloc is captured through a guarded pointer, since the screen may still ask for a page
    // after the bloc has been destroyed.
    o.source = [bloc, isClient](ScreenFilters filters, int page) {
        return bloc ? bloc->load(isClient(), std::move(filters), page) : noNetPositionsPage();
    };
    std::function<PositionQuoteBook()> quotes = m_context.quotes;
    o.rows.rowKey = [](const NetPosition& r) { return r.id; };
    o.rows.cellBuilder = [columns](const NetPosition& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const NetPosition& r, const QString& id) { return columns.sortKey(r, id); };
    if (!client) {
        // Of the rows held now, priced by the quotes of now: the totals follow both.
        o.totals = [self, quotes](const ShownRows<NetPosition>&) {
            // The rows passed in are ignored in favour of the ones held now. The share total has
            // two parts: the live share of the held rows and the share of positions already
            // closed, so 120.5 held and 30 closed give 150.5.
            const QList<NetPosition> shown = self ? self->heldPositions() : QList<NetPosition>();
            const PositionQuoteBook book = quotes();
            return QHash<QString, QString>{
                {QStringLiteral("exchange"), QStringLiteral("TOTAL")},
                {QStringLiteral("m2mAmount"), realToFixed(NetPositionLivePnl::sumLiveM2m(shown, book, false))},
                {QStringLiteral("ourPercentage"), realToFixed(PositionAmountSum()
                                                                  .add(NetPositionLivePnl::sumOurShare(shown, book))
                                                                  .add(self ? self->closedOurShare() : 0)
                                                                  .value())}};
        };
    }
    o.matches = [](const NetPosition& row, const ScreenFilters& filters) { return netPositionMatches(row, filters); };
    o.exportText = [columns](const NetPosition& row, const ViewTableColumn& c) { return columns.exportText(row, c); };
    if (StreamPagesHold pages = m_context.pages) {
        // Runs when the screen opens its live feed. The deliver callback is kept in m_deliver so
        // that handlePositionMessage can send its changes through the same feed. Both handlers are
        // filled here, and the returned subscription gives them back with the tokens that fill
        // returned.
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
    // The filter bar belongs to the screen, so the option lists, the formula bar and the event
    // filter can be attached only from here on.
    if (ScreenFilterBar* bar = m_screen->filterBar(); bar && m_context.filterOptions)
        m_feed = m_context.filterOptions->attach(bar);
    m_formula = new NetPositionPnlFormulaBar(this);
    if (ScreenFilterBar* bar = m_screen->filterBar()) {
        bar->addTrailing(m_formula);
        bar->installEventFilter(this);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_screen, 1);
    if (m_context.withFooter)
        layout->addWidget(buildFooter(client));
    if (ScreenFilterBar* bar = m_screen->filterBar(); bar && !m_context.preset.values.isEmpty()) {
        // The preset is laid over the bar's present filters, not put in their place: a preset
        // holding only a symbol leaves the exchange as it was.
        ScreenFilters shown = bar->filters();
        for (auto it = m_context.preset.values.cbegin(); it != m_context.preset.values.cend(); ++it)
            shown.set(it.key(), it.value());
        bar->setFilters(shown);
    }
    connect(m_bloc, &StateHolder::stateChanged, this, [this] { bookStateChanged(); });
    connect(m_screen, &ListScreenCore::loadSettled, this, [this](bool) {
        // Set whether the load succeeded or failed, since the flag passed in is ignored; the
        // footer then stops counting as loading. A resync that came due during the load is
        // scheduled now, because the timer callback had only noted it.
        m_settledOnce = true;
        if (m_resyncDue)
            scheduleResync();
        updateFooter();
        syncQuoteHolds();
    });
    updateFooter();
}

bool NetPositionBook::eventFilter(QObject* watched, QEvent* event) {
    // The filters keep their room; the sum takes what is left and is drawn smaller to fit it.
    ScreenFilterBar* bar = m_screen ? m_screen->filterBar() : nullptr;
    // Runs when the bar changes size or its layout is asked for again. With a bar of 1200, filters
    // of 700, buttons of 150 and a spacing of 8 counted twice, the sum may take 1200 - 700 - 150 -
    // 16 = 334. It is never limited to less than its own minimum hint. The event itself is passed
    // on to the base class.
    if (bar && watched == bar && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        int taken = 0;
        if (auto* scroller = bar->findChild<QScrollArea*>(QStringLiteral("filter_scroller"));
            scroller && scroller->widget())
            taken += scroller->widget()->sizeHint().width();
        if (QWidget* buttons = bar->buttons())
            taken += buttons->sizeHint().width();
        const int spacing = bar->layout() ? bar->layout()->spacing() * 2 : 0;
        m_formula->setMaximumWidth(std::max(m_formula->minimumSizeHint().width(), bar->width() - taken - spacing));
    }
    return QWidget::eventFilter(watched, event);
}

// Builds the button row and keeps the stats bar in m_stats, which updateFooter fills. A book made
// without a footer never comes here, so m_stats has to be tested before use. The two
// square-off-all buttons are added for a client only.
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
        const ThemePalette palette = ThemePalette::of(this);
        QAbstractButton* profit = netPositionFooterButton(footer, QStringLiteral("Profit Position Square Off"), 170,
                                                          palette.role(VisualRole::accentFill));
        QAbstractButton* loss = netPositionFooterButton(footer, QStringLiteral("Loss Position Square Off"), 170,
                                                        palette.role(VisualRole::negativeFill));
        connect(profit, &QAbstractButton::clicked, this, [this] { confirmSquareOffAll(QStringLiteral("profit")); });
        connect(loss, &QAbstractButton::clicked, this, [this] { confirmSquareOffAll(QStringLiteral("loss")); });
        footer->addButton(profit);
        footer->addButton(loss);
    }
    m_stats = footer->stats();
    connect(m_stats, &NetPositionMarginFooterBar::usedMarginClicked, this, [this] {
        openUsedMarginDialog(this, MarginHistoryContext{m_context.positions, m_context.filterOptions});
    });
    return footer;
}

NetPositionBook::~NetPositionBook() {
    // Child objects are deleted after this body has run, so the bloc and the context's callbacks
    // can still be used here. Quotes still held are given back first.
    releaseQuoteHolds();
    m_bloc->letGoOfRowsOffThread();
}

// Keeps the quote subscription in step with the symbols on show. With no rows it returns early and
// leaves the last hold in place, so a table that is briefly empty does not drop its quotes.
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
    // Normalised symbols are compared as a set, so a new row order or a repeated symbol changes
    // nothing: GOLD, SILVER and SILVER, GOLD count as the same hold.
    if (keys == m_heldKeys)
        return;
    // The old hold goes first, and the release also clears both members, so the new keys and
    // symbols must be stored after it.
    releaseQuoteHolds();
    m_heldKeys = keys;
    m_heldSymbols = symbols;
    if (!m_heldSymbols.isEmpty())
        m_context.holdQuotes(m_heldSymbols);
}

// Gives back exactly the list that was passed to holdQuotes. The members are emptied afterwards,
// so a second call releases nothing.
void NetPositionBook::releaseQuoteHolds() {
    if (!m_heldSymbols.isEmpty() && m_context.releaseQuotes)
        m_context.releaseQuotes(m_heldSymbols);
    m_heldSymbols.clear();
    m_heldKeys.clear();
}

// Collects the rows as live messages have left them, skipping empty slots and rows the filters
// refuse. The result is empty while there is no screen or no table rows.
QList<NetPosition> NetPositionBook::heldPositions() const {
    QList<NetPosition> out;
    const LiveTableRows<NetPosition>* rows = m_screen ? m_screen->rows() : nullptr;
    if (!rows)
        return out;
    out.reserve(rows->size());
    for (int slot = 0; slot < rows->rowCount(); ++slot)
        if (rows->hasRow(slot) && rows->accepts(slot))
            out << rows->row(slot);
    return out;
}

QList<NetPosition> NetPositionBook::accountPositions() const {
    // The last read's rows, each one under the filters as it is held now (a held row closed since
    // is gone), and the rows come live since the read.
    const QList<NetPosition> held = heldPositions();
    QHash<QString, int> heldAt;
    for (int i = 0; i < held.size(); ++i)
        heldAt.insert(held[i].id, i);
    const ScreenFilters filters = m_screen->appliedFilters();
    QList<NetPosition> out;
    QSet<QString> taken;
    // Say the last read gave A, B and C, the filters hide C, and the table now holds a moved A and
    // a new D. A comes out as held, B is dropped because it fits the filters and yet is no longer
    // held, C comes out as read, and D is added at the end.
    const std::optional<NetPositionsResult>& result = m_bloc->state().result;
    for (const NetPosition& row : result ? result->positions : QList<NetPosition>()) {
        if (const auto it = heldAt.constFind(row.id); it != heldAt.cend()) {
            out << held[*it];
            taken.insert(row.id);
        } else if (!netPositionMatches(row, filters)) {
            out << row;
        }
    }
    for (const NetPosition& row : held)
        if (!taken.contains(row.id))
            out << row;
    return out;
}

QList<NetPosition> NetPositionBook::shownPositions() const {
    QList<NetPosition> out;
    const ShownRows<NetPosition> rows = m_screen->shownRows();
    for (int i = 0; i < rows.size(); ++i)
        out << rows[i];
    return out;
}

const std::optional<NetPositionsResult>& NetPositionBook::lastResult() const {
    return m_bloc->state().result;
}

const std::optional<PositionSummary>& NetPositionBook::summary() const {
    return m_bloc->state().summary;
}

void NetPositionBook::takeResult(const NetPositionsResult& result, std::optional<PositionSummary> summary,
                                 std::optional<NetPositionUserTotals> userTotals) {
    m_bloc->take(result, std::move(summary), std::move(userTotals));
}

void NetPositionBook::bookStateChanged() {
    const NetPositionBookState& state = m_bloc->state();
    // The counters, not the text, tell what is new, so the same notice given twice is shown twice.
    // Both are stored before anything else happens: a state change that raises neither counter
    // does nothing here, and a closed screen does not save up old notices.
    const bool told = state.notices != m_seenNotices;
    const bool changed = state.changes != m_seenChanges;
    m_seenNotices = state.notices;
    m_seenChanges = state.changes;
    if (m_screen->isClosed())
        return;
    if (told)
        netPositionToast(this, state.notice, state.noticeOk);
    // What the book changed is read again for what it shows.
    if (changed)
        m_screen->reload();
}

// Tells what one row stands for, which decides how a message finds its row. A client's rows are
// single positions; for staff it depends on the rows of the last read and on whether a user is
// chosen.
NetPositionRowKeys NetPositionBook::rowKeys() const {
    if (m_context.isClient())
        return NetPositionRowKeys::position;
    const bool userChosen = m_screen->appliedFilters().chosen(QString::fromLatin1(book_filter::kUser)).has_value();
    const std::optional<NetPositionsResult>& result = m_bloc->state().result;
    return netPositionSummaryKeys(result ? result->positions : QList<NetPosition>(), userChosen);
}

void NetPositionBook::handlePositionMessage(const PositionStreamMessage& message) {
    if (m_screen->isClosed())
        return;
    const NetPositionRowKeys keys = rowKeys();
    const QString key = netPositionKey(message, keys);
    const NetPosition* known = nullptr;
    if (const LiveTableRows<NetPosition>* rows = m_screen->rows()) {
        const int slot = rows->slotOfKey(key);
        // This points into the table's own rows, so it must be used before the change is
        // delivered, as delivery may alter or remove the row.
        if (slot >= 0)
            known = &rows->row(slot);
    }
    bool lay = true;
    if (keys == NetPositionRowKeys::symbol) {
        // A node sums every user's position in the symbol: only a node of one user, and no leg of
        // another's, is this message's to move; any other, and a symbol new to the book, wait
        // for the read.
        const std::optional<qint64> profile = message.netPosition.profileId;
        // With one user on the node and a leg of profile 7, a message for profile 7 is laid on the
        // row and one for profile 9 waits for the read. A leg or a message without a profile does
        // not count as another user's.
        lay = known && known->userCount <= 1 &&
              std::none_of(known->openPositions.cbegin(), known->openPositions.cend(),
                           [&](const ProfitAndLossOpenPosition& leg) {
                               return leg.profileId && profile && leg.profileId != profile;
                           });
    }
    if (lay) {
        // A staff book's header totals are the read's: the realised P&L and brokerage the message
        // moves the row by move them too, in the same step as the row, so no one reads the row
        // beside totals from before it. A client's are its wallet's, set by each snapshot, which
        // holds the fills before it: a position message moving them too would count a fill twice
        // when its snapshot came first.
        if (known && !m_context.isClient())
            moveHeaderTotals(*known, NetPosition::fromStreamRow(message.netPosition));
        LiveChange<NetPosition> change = netPositionChange(message, known, keys);
        // m_deliver is set only once a stream subscription has been opened; until then the screen
        // takes the change directly.
        if (m_deliver)
            m_deliver(std::move(change));
        else
            m_screen->deliver(std::move(change));
    }
    // A row that is a single position is fully described by its message. Other rows cover more
    // than the message tells, so they are read again after the pause, even when the message was
    // laid on the row.
    if (keys != NetPositionRowKeys::position)
        scheduleResync();
    updateFooter();
    syncQuoteHolds();
}

// Moves the header totals by the difference between the old row and the new one. A realised P&L
// going from 100 to 130 and a brokerage going from 5 to 7 add 30 and 2; a figure without its
// carried flag adds 0.
void NetPositionBook::moveHeaderTotals(const NetPosition& was, const NetPosition& now) {
    // A figure the row's read did not give is no base: that total waits for the next read.
    const double realised =
        was.realisedCarried ? PositionAmountSum().add(now.realizedPnl).subtract(was.realizedPnl).value() : 0;
    const double brokerage =
        was.brokerageCarried ? PositionAmountSum().add(now.brokerage).subtract(was.brokerage).value() : 0;
    m_bloc->moveStaffTotals(realised, brokerage);
}

void NetPositionBook::scheduleResync() {
    // The timer is made on first use, by the context's factory if there is one, and kept for later
    // pauses.
    if (!m_resyncTimer)
        m_resyncTimer = m_context.resyncTimer ? m_context.resyncTimer() : makeQtDebounceTimer();
    QPointer<NetPositionBook> self(this);
    m_resyncTimer->start(kResyncPause, [self] {
        if (!self)
            return;
        // A load is already out, so no second read is started beside it. The need is noted, and
        // the loadSettled handler schedules it again.
        if (self->m_screen->loadStatus().loading) {
            self->m_resyncDue = true;
            return;
        }
        [[maybe_unused]] auto running = runResync(self);
    });
}

// Reads again without the pause and lets the caller wait for the end.
QCoro::Task<> NetPositionBook::resyncNow() {
    auto running = runResync(QPointer<NetPositionBook>(this));
    co_await running;
}

// Works through a guarded pointer held in the coroutine's own frame, because the book may be
// destroyed while the read is out. For that reason self is tested again after the co_await, before
// any member is touched.
QCoro::Task<> NetPositionBook::runResync(QPointer<NetPositionBook> self) {
    if (!self || self->m_screen->isClosed())
        co_return;
    self->m_resyncDue = false;
    ++self->m_resyncs;
    const ScreenFilters filters = self->m_screen->appliedFilters();
    // Opened before the request: a row a message moves while the read is out keeps what the
    // message made of it (the pause after that message reads again).
    LiveRead read = self->m_screen->openRead();
    auto reading = self->m_bloc->resync(self->m_context.isClient(), filters);
    std::optional<NetPositionBookRead> got = co_await reading;
    // An answer for filters that have changed meanwhile is dropped, since its rows and totals
    // belong to another choice.
    if (!self || self->m_screen->isClosed() || !got || !(self->m_screen->appliedFilters() == filters))
        co_return;
    self->takeResult(got->result.value(), got->summary, got->userTotals);
    std::vector<NetPosition> rows = netPositionRowsUnder(got->result.value(), filters);
    // A row the server no longer holds (its positions closed, a node whose users all left) goes,
    // unless a message moved it since the read opened.
    QSet<QString> kept;
    for (const NetPosition& row : rows)
        kept.insert(row.id);
    // Say the table holds A, B and C, the read brings A and D, and a message moved C after the
    // read was opened. B is removed, C stays and D comes in with takeRead. The keys are gathered
    // first and removed afterwards, so the loop does not walk slots that are changing under it.
    QStringList gone;
    if (const LiveTableRows<NetPosition>* held = self->m_screen->rows()) {
        for (int slot = 0; slot < held->rowCount(); ++slot)
            if (held->hasRow(slot) && !kept.contains(held->row(slot).id) && !read.changedSince(held->row(slot).id))
                gone << held->row(slot).id;
    }
    for (const QString& key : std::as_const(gone))
        self->m_screen->deliver(LiveRemoval{key});
    // This moves the read away, so the changedSince checks above have to come before it.
    self->m_screen->takeRead(std::move(read), std::move(rows));
    self->updateFooter();
    self->syncQuoteHolds();
}

// Adds up the share of positions that were closed at the last read, as far as the filters let them
// through. One that a held row already covers is left out, or its share would be counted twice.
double NetPositionBook::closedOurShare() const {
    const std::optional<NetPositionsResult>& result = m_bloc->state().result;
    if (!result || result->closedPositions.isEmpty())
        return 0;
    const QList<NetPosition> held = heldPositions();
    const ScreenFilters filters = m_screen->appliedFilters();
    // A position closed at the read and open again since is a held row's, its realised part with it.
    const auto heldNow = [&held](const NetPosition& closed) {
        return std::any_of(held.cbegin(), held.cend(), [&closed](const NetPosition& row) {
            if (row.symbolId != closed.symbolId)
                return false;
            // A row with a profile covers that user alone: a closed position of profile 7 is left
            // out if profile 7 holds the symbol, and still counts if only profile 9 does. A row
            // without a profile is searched leg by leg.
            if (row.profileId)
                return row.profileId == closed.profileId;
            return std::any_of(
                row.openPositions.cbegin(), row.openPositions.cend(),
                [&closed](const ProfitAndLossOpenPosition& leg) { return leg.profileId == closed.profileId; });
        });
    };
    PositionAmountSum sum;
    for (const NetPosition& closed : result->closedPositions)
        if (netPositionMatches(closed, filters) && !heldNow(closed))
            sum.add(closed.ourPercentage);
    return sum.value();
}

void NetPositionBook::handleWalletMessage(const WalletUpdatedStreamMessage& message) {
    // Only the wallet of the signed-in profile feeds this book; without a session profile every
    // wallet message is ignored.
    const std::optional<qint64> own = m_context.sessionProfileId();
    if (!own || *own != message.profileId)
        return;
    m_bloc->applyWallet(message, m_context.isClient());
    updateFooter();
}

// Reprices without a read, as totals and footer ask for the quote book afresh. The signal goes out
// last, so listeners find the table, the totals and the footer already brought up to date.
void NetPositionBook::quotesChanged() {
    if (m_screen->table())
        m_screen->table()->model().refreshAllRows();
    m_screen->flushFigures();
    updateFooter();
    Q_EMIT livePricesChanged();
}

void NetPositionBook::orderPlaced() {
    if (!m_screen->isClosed()) [[maybe_unused]]
        auto reading = m_screen->reload();
}

NetPositionFooterInputs NetPositionBook::footerInputs() const {
    NetPositionFooterInputs in;
    in.rows = heldPositions();
    in.accountRows = accountPositions();
    in.quotes = m_context.quotes();
    const NetPositionBookState& state = m_bloc->state();
    in.result = state.result;
    in.summary = state.summary;
    const ScreenFilters filters = m_screen->appliedFilters();
    in.filtersActive = netPositionFiltersActive(filters);
    const std::optional<QString> user = filters.chosen(QString::fromLatin1(book_filter::kUser));
    // These totals cover the user's whole account, so they are passed on only while that same user
    // is still chosen and neither an exchange nor a symbol narrows the book.
    if (state.userTotals && user && state.userTotals->userName == *user &&
        !filters.chosen(QString::fromLatin1(book_filter::kExchange)) &&
        !filters.chosen(QString::fromLatin1(book_filter::kSymbol)))
        in.chosenUserTotals = state.userTotals;
    in.client = m_context.isClient();
    // Counts as loading only until a summary arrives or the first load settles, so later reads do
    // not put the footer back into that state.
    in.loading = !state.summary && !m_settledOnce;
    return in;
}

void NetPositionBook::updateFooter() {
    const NetPositionFooterInputs in = footerInputs();
    // The formula figures are worked out once and also passed to the margin figures, so the filter
    // bar and the footer rest on the same numbers.
    const NetPositionFormulaFigures formula = netPositionFormulaFigures(in);
    if (m_formula)
        m_formula->setFigures(formula);
    if (m_stats)
        m_stats->setFigures(in.client, netPositionMarginFigures(in, formula));
}

// The bloc does the work and the caller gets its result. Any notice or change the bloc counts for
// it reaches the screen through bookStateChanged.
QCoro::Task<Result<BulkClosePositionsResult>> NetPositionBook::squareOff(QList<qint64> positionIds) {
    return m_bloc->squareOff(std::move(positionIds));
}

QCoro::Task<Result<BulkClosePositionsResult>> NetPositionBook::squareOffAll(QString squareOffFilter) {
    return m_bloc->squareOffAll(std::move(squareOffFilter));
}

void NetPositionBook::confirmSquareOffAll(const QString& squareOffFilter) {
    // Only the wording depends on this test; the filter text itself goes to squareOffAll unchanged
    // once the user confirms.
    const bool profit = squareOffFilter == u"profit";
    const QString title =
        profit ? QStringLiteral("Square off Profit Positions") : QStringLiteral("Square off Loss Positions");
    const QString question = profit ? QStringLiteral("Are You Sure you want to Square off all Profit Positions?")
                                    : QStringLiteral("Are You Sure you want to Square off all Loss Positions?");
    // The dialog's callback may run after the book is gone, so it holds a guarded pointer and then
    // does nothing.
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
    return m_bloc->rollOver(std::move(positionIds));
}

} // namespace brakenvale
