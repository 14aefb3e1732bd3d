#include "features/positions/presentation/net_position_book.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/positions/domain/net_position_book_read.h"
#include "features/positions/domain/positions_repository.h"
#include "features/positions/presentation/margin_history_screen.h"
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

// The user a staff book's filters choose, whose own header totals the read brings too.
std::optional<QString> chosenUser(const ScreenFilters& filters) {
    return filters.chosen(QString::fromLatin1(book_filter::kUser));
}

std::vector<NetPosition> netPositionRowsUnder(const NetPositionsResult& result, const ScreenFilters& filters) {
    std::vector<NetPosition> rows;
    for (const NetPosition& row : result.positions) {
        if (netPositionMatches(row, filters))
            rows.push_back(row);
    }
    return rows;
}

QCoro::Task<Result<ListPage<NetPosition>>> fetchNetPositionsList(QPointer<NetPositionBook> book,
                                                                 PositionsRepository* positions, bool isClient,
                                                                 ScreenFilters filters, int page) {
    if (page > 1)
        co_return ListPage<NetPosition>{{}, false, std::nullopt};
    auto reading = readNetPositionBook(positions, isClient, chosenUser(filters));
    NetPositionBookRead read = co_await reading;
    if (!read.result)
        co_return Failure(read.result.failure());
    if (book)
        book->takeResult(read.result.value(), read.summary, read.userTotals);
    ListPage<NetPosition> out;
    out.rows = netPositionRowsUnder(read.result.value(), filters);
    out.hasNextPage = false;
    co_return out;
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

NetPositionBook::NetPositionBook(NetPositionBookContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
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
    o.pageSize = 100000;
    PositionsRepository* positions = m_context.positions;
    std::function<bool()> isClient = m_context.isClient;
    o.source = [self, positions, isClient](ScreenFilters filters, int page) {
        return fetchNetPositionsList(self, positions, isClient(), std::move(filters), page);
    };
    std::function<PositionQuoteBook()> quotes = m_context.quotes;
    o.rows.rowKey = [](const NetPosition& r) { return r.id; };
    o.rows.cellBuilder = [columns](const NetPosition& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const NetPosition& r, const QString& id) { return columns.sortKey(r, id); };
    if (!client) {
        // Of the rows held now, priced by the quotes of now: the totals follow both.
        o.totals = [self, quotes](const ShownRows<NetPosition>&) {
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
        ScreenFilters shown = bar->filters();
        for (auto it = m_context.preset.values.cbegin(); it != m_context.preset.values.cend(); ++it)
            shown.set(it.key(), it.value());
        bar->setFilters(shown);
    }
    connect(m_screen, &ListScreenCore::loadSettled, this, [this](bool) {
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
    for (const NetPosition& row : m_result ? m_result->positions : QList<NetPosition>()) {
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

void NetPositionBook::takeResult(const NetPositionsResult& result, std::optional<PositionSummary> summary,
                                 std::optional<NetPositionUserTotals> userTotals) {
    m_result = result;
    m_userTotals = std::move(userTotals);
    if (summary)
        m_summary = std::move(summary);
}

NetPositionRowKeys NetPositionBook::rowKeys() const {
    if (m_context.isClient())
        return NetPositionRowKeys::position;
    const bool userChosen = m_screen->appliedFilters().chosen(QString::fromLatin1(book_filter::kUser)).has_value();
    return netPositionSummaryKeys(m_result ? m_result->positions : QList<NetPosition>(), userChosen);
}

void NetPositionBook::handlePositionMessage(const PositionStreamMessage& message) {
    if (m_screen->isClosed())
        return;
    const NetPositionRowKeys keys = rowKeys();
    const QString key = netPositionKey(message, keys);
    const NetPosition* known = nullptr;
    if (const LiveTableRows<NetPosition>* rows = m_screen->rows()) {
        const int slot = rows->slotOfKey(key);
        if (slot >= 0)
            known = &rows->row(slot);
    }
    bool lay = true;
    if (keys == NetPositionRowKeys::symbol) {
        // A node sums every user's position in the symbol: only a node of one user, and no leg of
        // another's, is this message's to move; any other, and a symbol new to the book, wait
        // for the read.
        const std::optional<qint64> profile = message.netPosition.profileId;
        lay = known && known->userCount <= 1 &&
              std::none_of(known->openPositions.cbegin(), known->openPositions.cend(),
                           [&](const ProfitAndLossOpenPosition& leg) {
                               return leg.profileId && profile && leg.profileId != profile;
                           });
    }
    if (lay) {
        // The header totals are the read's (a client's also its wallet's): the realised P&L and
        // brokerage the message moves the row by move them too, in the same step as the row, so
        // no one reads the row beside totals from before it.
        if (known)
            moveHeaderTotals(*known, NetPosition::fromStreamRow(message.netPosition));
        LiveChange<NetPosition> change = netPositionChange(message, known, keys);
        if (m_deliver)
            m_deliver(std::move(change));
        else
            m_screen->deliver(std::move(change));
    }
    if (keys != NetPositionRowKeys::position)
        scheduleResync();
    updateFooter();
    syncQuoteHolds();
}

void NetPositionBook::moveHeaderTotals(const NetPosition& was, const NetPosition& now) {
    // A figure the row's read did not give is no base: that total waits for the next read.
    const double realised =
        was.realisedCarried ? PositionAmountSum().add(now.realizedPnl).subtract(was.realizedPnl).value() : 0;
    const double brokerage =
        was.brokerageCarried ? PositionAmountSum().add(now.brokerage).subtract(was.brokerage).value() : 0;
    if (m_result) {
        m_result->totalRealisedPnl = PositionAmountSum().add(m_result->totalRealisedPnl).add(realised).value();
        m_result->totalBrokerage = PositionAmountSum().add(m_result->totalBrokerage).add(brokerage).value();
    }
    if (m_userTotals) {
        m_userTotals->realised = PositionAmountSum().add(m_userTotals->realised).add(realised).value();
        m_userTotals->brokerage = PositionAmountSum().add(m_userTotals->brokerage).add(brokerage).value();
    }
}

void NetPositionBook::scheduleResync() {
    if (!m_resyncTimer)
        m_resyncTimer = m_context.resyncTimer ? m_context.resyncTimer() : makeQtDebounceTimer();
    QPointer<NetPositionBook> self(this);
    m_resyncTimer->start(kResyncPause, [self] {
        if (!self)
            return;
        if (self->m_screen->loadStatus().loading) {
            self->m_resyncDue = true;
            return;
        }
        [[maybe_unused]] auto running = runResync(self);
    });
}

QCoro::Task<> NetPositionBook::resyncNow() {
    auto running = runResync(QPointer<NetPositionBook>(this));
    co_await running;
}

QCoro::Task<> NetPositionBook::runResync(QPointer<NetPositionBook> self) {
    if (!self || self->m_screen->isClosed())
        co_return;
    self->m_resyncDue = false;
    ++self->m_resyncs;
    const ScreenFilters filters = self->m_screen->appliedFilters();
    // Opened before the request: a row a message moves while the read is out keeps what the
    // message made of it (the pause after that message reads again).
    LiveRead read = self->m_screen->openRead();
    auto reading = readNetPositionBook(self->m_context.positions, self->m_context.isClient(), chosenUser(filters));
    NetPositionBookRead got = co_await reading;
    if (!self || self->m_screen->isClosed() || !got.result || !(self->m_screen->appliedFilters() == filters))
        co_return;
    self->takeResult(got.result.value(), got.summary, got.userTotals);
    std::vector<NetPosition> rows = netPositionRowsUnder(got.result.value(), filters);
    // A row the server no longer holds (its positions closed, a node whose users all left) goes,
    // unless a message moved it since the read opened.
    QSet<QString> kept;
    for (const NetPosition& row : rows)
        kept.insert(row.id);
    QStringList gone;
    if (const LiveTableRows<NetPosition>* held = self->m_screen->rows()) {
        for (int slot = 0; slot < held->rowCount(); ++slot)
            if (held->hasRow(slot) && !kept.contains(held->row(slot).id) && !read.changedSince(held->row(slot).id))
                gone << held->row(slot).id;
    }
    for (const QString& key : std::as_const(gone))
        self->m_screen->deliver(LiveRemoval{key});
    self->m_screen->takeRead(std::move(read), std::move(rows));
    self->updateFooter();
    self->syncQuoteHolds();
}

double NetPositionBook::closedOurShare() const {
    if (!m_result || m_result->closedPositions.isEmpty())
        return 0;
    const QList<NetPosition> held = heldPositions();
    const ScreenFilters filters = m_screen->appliedFilters();
    // A position closed at the read and open again since is a held row's, its realised part with it.
    const auto heldNow = [&held](const NetPosition& closed) {
        return std::any_of(held.cbegin(), held.cend(), [&closed](const NetPosition& row) {
            if (row.symbolId != closed.symbolId)
                return false;
            if (row.profileId)
                return row.profileId == closed.profileId;
            return std::any_of(
                row.openPositions.cbegin(), row.openPositions.cend(),
                [&closed](const ProfitAndLossOpenPosition& leg) { return leg.profileId == closed.profileId; });
        });
    };
    PositionAmountSum sum;
    for (const NetPosition& closed : m_result->closedPositions)
        if (netPositionMatches(closed, filters) && !heldNow(closed))
            sum.add(closed.ourPercentage);
    return sum.value();
}

void NetPositionBook::handleWalletMessage(const WalletUpdatedStreamMessage& message) {
    const std::optional<qint64> own = m_context.sessionProfileId();
    if (!own || *own != message.profileId)
        return;
    // The same snapshot twice gives the same summary and totals. A client's header totals are
    // its account's, under a filter too (its equity and margins stay the account's); a staff
    // book's are those of every user in reach, which the staff's own wallet does not give.
    m_summary = positionSummaryWithWallet(m_summary.value_or(PositionSummary()), message);
    if (m_result && m_context.isClient())
        applyWalletToNetPositionTotals(*m_result, message);
    updateFooter();
}

void NetPositionBook::quotesChanged() {
    if (m_screen->table())
        m_screen->table()->model().refreshAllRows();
    m_screen->flushFigures();
    updateFooter();
    Q_EMIT livePricesChanged();
}

void NetPositionBook::orderPlaced() {
    if (!m_screen->isClosed()) [[maybe_unused]]
        auto reading = m_screen->view();
}

NetPositionFooterInputs NetPositionBook::footerInputs() const {
    NetPositionFooterInputs in;
    in.rows = heldPositions();
    in.accountRows = accountPositions();
    in.quotes = m_context.quotes();
    in.result = m_result;
    in.summary = m_summary;
    const ScreenFilters filters = m_screen->appliedFilters();
    in.filtersActive = netPositionFiltersActive(filters);
    const std::optional<QString> user = filters.chosen(QString::fromLatin1(book_filter::kUser));
    if (m_userTotals && user && m_userTotals->userName == *user &&
        !filters.chosen(QString::fromLatin1(book_filter::kExchange)) &&
        !filters.chosen(QString::fromLatin1(book_filter::kSymbol)))
        in.chosenUserTotals = m_userTotals;
    in.client = m_context.isClient();
    in.loading = !m_summary && !m_settledOnce;
    return in;
}

void NetPositionBook::updateFooter() {
    const NetPositionFooterInputs in = footerInputs();
    const NetPositionFormulaFigures formula = netPositionFormulaFigures(in);
    if (m_formula)
        m_formula->setFigures(formula);
    if (m_stats)
        m_stats->setFigures(in.client, netPositionMarginFigures(in, formula));
}

QCoro::Task<Result<BulkClosePositionsResult>>
NetPositionBook::runSquareOff(QPointer<NetPositionBook> self, PositionsRepository* positions, QList<qint64> ids) {
    auto request = positions->closePositions(ids, std::nullopt);
    Result<BulkClosePositionsResult> result = co_await request;
    if (result && self && !self->m_screen->isClosed())
        self->m_screen->view();
    co_return result;
}

QCoro::Task<Result<BulkClosePositionsResult>>
NetPositionBook::runSquareOffAll(QPointer<NetPositionBook> self, PositionsRepository* positions, QString filter) {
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

QCoro::Task<Result<BulkRolloverPositionsResult>>
NetPositionBook::runRollOver(QPointer<NetPositionBook> self, PositionsRepository* positions, QList<qint64> ids) {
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
