/*
 * Builds the inbox that lists alerts of all modules and keeps it current from three sources: pages
 * the screen asks for, presses that mark alerts read, and live alerts from a stream. Paging and
 * the quiet refresh go through the same read, so both use the same filters and date rule. A live
 * alert may add a row at once and then starts a debounced refresh, which brings the stored rows
 * and removes the temporary ones they replace. One InboxState joins these paths; each coroutine
 * checks the screen again after its wait before touching it.
 */
#include "features/surveillance/presentation/desktop/surveillance_inbox_page.h"

#include "core/network/acting_form.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/screens/report_screen.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/surveillance/domain/surveillance_alert_kinds.h"
#include "features/surveillance/domain/surveillance_alert_repository.h"
#include "features/surveillance/domain/surveillance_alert_stream.h"
#include "features/surveillance/presentation/desktop/surveillance_alerts_page.h"
#include "features/surveillance/presentation/desktop/surveillance_inbox_columns.h"
#include "features/surveillance/presentation/surveillance_alert_columns.h"
#include "features/surveillance/presentation/surveillance_inbox_rules.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QPointer>

#include <algorithm>

namespace brakenvale::surveillance {

namespace {

using InboxScreen = ReportScreen<SurveillanceAlert>;

// Sent with the request and also used to work out whether more pages follow, so both sides count
// in the same steps.
constexpr int kInboxPageSize = 100;

// Shared by the page's callbacks and by coroutines that may still be waiting after the page has
// gone, hence held through a shared pointer.
struct InboxState {
    // Dates narrow the list only after "View"; at opening and after "Reset" none are sent.
    bool datesApplied = false;
    // One id for the whole page: while it is set, the action links and "Read All" ignore presses.
    std::optional<qint64> updatingAlertId;
    bool markingAll = false;
    QPointer<BookFilterFeed> feed;
    // May be null, in which case live alerts still add rows but no refresh follows them.
    std::unique_ptr<DebounceTimer> refresh;
    // Rows made from live alerts that came with a "dedupKey" and no id; a page that brings the
    // stored alert under its server id replaces them, so one alert is one row.
    std::vector<SurveillanceAlert> standIns;
};

// The filters in force as the live path reads them.
SurveillanceInboxApplied appliedOf(const ScreenFilters& filters, bool datesApplied) {
    // The range is copied even when it is not in force; a reader has to look at datesApplied
    // before using from and to.
    SurveillanceInboxApplied applied;
    applied.datesApplied = datesApplied;
    applied.from = filters.from;
    applied.to = filters.to;
    applied.exchange = filters.value(QString::fromLatin1(book_filter::kExchange));
    applied.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol));
    return applied;
}

// Reads one page under the given filters, failing early when the chosen exchange has no id. It
// changes neither the screen nor the state, which leaves each caller to decide what a failure
// means: the paged read passes it on, the quiet refresh drops it.
QCoro::Task<Result<SurveillanceAlertPage>>
readInboxPage(SurveillanceScreenServices services, std::shared_ptr<InboxState> state, ScreenFilters filters, int page) {
    auto resolving = resolveSurveillanceFilterIds(services, filters, [state] { return state->feed.data(); });
    const Result<SurveillanceFilterIds> ids = co_await resolving;
    if (ids.isFailure())
        co_return Failure(ids.failure());
    GetSurveillanceInboxAlertsParams params;
    params.pageNumber = page;
    params.pageSize = kInboxPageSize;
    params.exchangeId = ids.value().exchangeId;
    params.symbolId = ids.value().symbolId;
    // The bar can hold a range that nobody has applied, so its mere presence is not enough to send
    // it. Otherwise the params keep their own defaults.
    if (state->datesApplied) {
        params.fromDate = surveillanceApiDay(filters.from);
        params.toDate = surveillanceApiDay(filters.to);
    }
    auto reading = services.alerts->getInboxAlerts(params);
    Result<SurveillanceAlertPage> read = co_await reading;
    co_return read;
}

QCoro::Task<Result<ListPage<SurveillanceAlert>>> fetchInboxPage(SurveillanceScreenServices services,
                                                                std::shared_ptr<InboxState> state,
                                                                ScreenFilters filters, int page) {
    // "View" and "Reset" set whether dates are in force after they asked for the page.
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    // Going through the event loop once lets the remaining slots of the same signal run first,
    // among them those at the end of this file that set datesApplied. Without this turn, the first
    // "View" would read the old flag and ask for alerts without dates.
    co_await turn;
    auto reading = readInboxPage(services, state, filters, page);
    const Result<SurveillanceAlertPage> read = co_await reading;
    if (read.isFailure())
        co_return Failure(read.failure());
    co_return surveillanceListPage(read.value(), page, kInboxPageSize);
}

// The first page again over the rows shown, without a loading state; a failure changes nothing.
QCoro::Task<void> quietRefresh(QPointer<InboxScreen> screen, SurveillanceScreenServices services,
                               std::shared_ptr<InboxState> state) {
    // A load already under way will bring rows itself, so this refresh gives way to it.
    if (!screen || screen->isClosed() || screen->loadStatus().loading)
        co_return;
    // Opened before the request goes out and handed back with the rows, so that it spans the wait,
    // during which live alerts may still be delivered.
    LiveRead read = screen->openRead();
    const ScreenFilters filters = screen->appliedFilters();
    auto reading = readInboxPage(services, state, filters, 1);
    const Result<SurveillanceAlertPage> page = co_await reading;
    if (!screen || screen->isClosed() || page.isFailure())
        co_return;
    std::vector<SurveillanceAlert> rows(page.value().records.cbegin(), page.value().records.cend());
    std::erase_if(state->standIns, [&](const SurveillanceAlert& standIn) {
        const bool stored = std::any_of(rows.cbegin(), rows.cend(), [&standIn](const SurveillanceAlert& row) {
            return surveillanceStandsFor(standIn, row);
        });
        if (stored)
            screen->deliver(LiveRemoval{QString::number(standIn.id)});
        return stored;
    });
    // Comes after the removals and moves the rows away, so nothing may compare against them from
    // here on.
    screen->takeRead(std::move(read), std::move(rows));
}

// Every row held, for a change of the read flags.
template <class F>
void forEachHeld(InboxScreen* screen, F&& visit) {
    const LiveTableRows<SurveillanceAlert>* rows = screen->rows();
    if (!rows)
        return;
    // A slot within the count may hold no row, hence the test before each access. The visitor
    // returns true to stop the walk. It should not deliver rows itself, as that changes the
    // collection being walked; markAllRead gathers copies first for this reason.
    for (int slot = 0; slot < rows->rowCount(); ++slot)
        if (rows->hasRow(slot) && visit(rows->row(slot)))
            return;
}

// Marks one alert read and keeps the user on the inbox. The id is set before the first delivery
// and cleared before the last, because each delivery rebuilds the action cell from it.
QCoro::Task<void> markRead(QPointer<InboxScreen> screen, SurveillanceScreenServices services,
                           std::shared_ptr<InboxState> state, SurveillanceAlert alert) {
    state->updatingAlertId = alert.id;
    if (screen)
        screen->deliver(alert); // the row's button shows "..."
    const ActingForm::Weak form = ActingForm::current();
    auto marking = services.alerts->markAlertRead(alert.id);
    const Result<qint64> marked = co_await marking;
    // Done even when the screen has closed, so the state does not stay busy after an answer.
    state->updatingAlertId.reset();
    if (!screen || screen->isClosed())
        co_return;
    if (marked.isOk()) {
        SurveillanceAlert read = alert;
        // A live alert or a refresh may have changed the row during the wait, so the flag is set
        // on the row held now; the copy from the press serves only when that row is no longer
        // held.
        if (const SurveillanceAlert* held = screen->rows() ? screen->rows()->find(QString::number(alert.id)) : nullptr)
            read = *held;
        read.isRead = true;
        screen->deliver(read);
        // Marked again after an outcome not known, the answer is the earlier press's.
        AppToast::show(screen, {.message = ActingForm::toldOfAnswer(form, QStringLiteral("Alert marked read."),
                                                                    QStringLiteral("marked this alert read")),
                                .tone = SnackBarTone::success});
    } else {
        // Nothing has changed in the alert, but the row needs a rebuild to turn "..." back into
        // "Read".
        screen->deliver(alert);
        AppToast::show(screen, {.message = marked.failure().message(), .tone = SnackBarTone::error});
    }
}

// Sends one request that names no alerts and no filters, then sets the flag on the rows already
// held instead of reading the list again. Rows are changed only after success, so a failure leaves
// the badges as they were.
QCoro::Task<void> markAllRead(QPointer<InboxScreen> screen, QPointer<CustomActionButton> button,
                              SurveillanceScreenServices services, std::shared_ptr<InboxState> state) {
    state->markingAll = true;
    if (button)
        button->setLoading(true);
    const ActingForm::Weak form = ActingForm::current();
    auto marking = services.alerts->markAllAlertsRead();
    const Result<qint64> marked = co_await marking;
    state->markingAll = false;
    // The button is restored before the screen is checked, through its own guard, as the two
    // pointers are tested independently.
    if (button)
        button->setLoading(false);
    if (!screen || screen->isClosed())
        co_return;
    if (marked.isFailure()) {
        AppToast::show(screen, {.message = marked.failure().message(), .tone = SnackBarTone::error});
        co_return;
    }
    std::vector<SurveillanceAlert> unread;
    // Copies are collected first and delivered afterwards, so the rows do not change under the
    // walk. Rows already read are left out, which spares them a needless delivery.
    forEachHeld(screen.data(), [&unread](const SurveillanceAlert& row) {
        if (!row.isRead)
            unread.push_back(row);
        return false;
    });
    for (SurveillanceAlert& row : unread) {
        row.isRead = true;
        screen->deliver(row);
    }
    // The repository's count, not the number of rows changed here, so the two can differ when only
    // some pages are loaded. A count of 12 gives "All alerts marked read (12)."; zero or less
    // leaves the number out.
    const qint64 n = marked.value();
    // Marked again after an outcome not known, the answer (and its count) is the earlier press's.
    AppToast::show(
        screen,
        {.message = ActingForm::toldOfAnswer(
             form,
             n <= 0 ? QStringLiteral("All alerts marked read.") : QStringLiteral("All alerts marked read (%1).").arg(n),
             n <= 0 ? QStringLiteral("marked all alerts read") : QStringLiteral("marked all alerts read (%1)").arg(n)),
         .tone = SnackBarTone::success});
}

} // namespace

// Wires the inbox together in a fixed order: the callbacks and columns go into the options, the
// options are moved into the screen, and only then can the filter bar, the "Read All" button and
// the live stream be connected to it. The refresh timer passes into the state's ownership.
QWidget* makeSurveillanceInboxPage(SurveillanceScreenServices services, std::function<void(QString)> replaceRoute,
                                   std::unique_ptr<DebounceTimer> refreshTimer, QWidget* parent) {
    auto state = std::make_shared<InboxState>();
    state->refresh = std::move(refreshTimer);
    auto screenRef = std::make_shared<QPointer<InboxScreen>>();

    // Opening: marks an unread alert read (without waiting) and moves to its module page.
    auto open = [services, replaceRoute, state](const SurveillanceAlert& alert) {
        // The result is not awaited or reported, and the coroutine touches no screen, so it does
        // not matter that the route change may take this page away while the request runs.
        if (!alert.isRead) {
            std::shared_ptr<SurveillanceAlertRepository> alerts = services.alerts;
            auto marking = alerts->markAlertRead(alert.id);
        }
        // An alert type without a route, or a page made without replaceRoute, leaves the user
        // here; an unread alert has still been sent to be marked.
        if (const std::optional<QString> route = surveillanceRouteForAlertType(alert.alertType); route && replaceRoute)
            replaceRoute(*route);
    };

    InboxScreen::Options o;
    o.frame.title = QStringLiteral("Notification");
    const TableColumnDescriptions<SurveillanceAlert> columns =
        surveillanceInboxColumns({.open = open,
                                  .act =
                                      [state, screenRef, services, open](const SurveillanceAlert& shown) {
                                          // Also covers a press on the row that reads "...", since
                                          // its link stays active.
                                          if (state->updatingAlertId || !*screenRef)
                                              return;
                                          // The same link has two steps: on an unread alert it
                                          // only marks it read, and the next press, now on "Open",
                                          // moves to the module page.
                                          if (shown.isRead)
                                              open(shown);
                                          else
                                              auto marking = markRead(*screenRef, services, state, shown);
                                      },
                                  .updatingAlertId = [state] { return state->updatingAlertId; }});
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No notifications found");
    // Sorted by id from the highest down, so a row with a higher id appears above those already
    // listed.
    o.frame.table.initialSortColumn = QStringLiteral("id");
    o.frame.table.sortAscending = false;
    // The table names the tapped row by its slot in the rows held.
    o.frame.table.onRowTap = [screenRef, open](int slot) {
        if (!*screenRef || !(*screenRef)->rows())
            return;
        const LiveTableRows<SurveillanceAlert>* rows = (*screenRef)->rows();
        // The slot comes from the table and the rows may have changed since it was drawn, so it is
        // checked for range and for a row before use.
        if (slot >= 0 && slot < rows->rowCount() && rows->hasRow(slot))
            open(rows->row(slot));
    };
    o.choices.fields = exchangeSymbolFilterFields();
    o.pageSize = kInboxPageSize;
    o.source = [services, state](ScreenFilters filters, int page) {
        return fetchInboxPage(services, state, std::move(filters), page);
    };
    o.rows.rowKey = [](const SurveillanceAlert& a) { return QString::number(a.id); };
    o.rows.cellBuilder = [columns](const SurveillanceAlert& a, const ViewTableColumn& c) { return columns.cell(a, c); };
    o.rows.sortValue = [columns](const SurveillanceAlert& a, const QString& id) { return columns.sortKey(a, id); };
    auto* lead = new QWidget;
    auto* leadRow = new QHBoxLayout(lead);
    leadRow->setContentsMargins(0, 0, 0, 0);
    leadRow->addWidget(makePlainLabel(QStringLiteral("All surveillance notifications across modules"),
                                      {.pixelSize = 13, .weight = QFont::DemiBold}, lead));
    auto* readAll = new CustomActionButton({.text = QStringLiteral("Read All"),
                                            .width = 110,
                                            .height = 32,
                                            .loadingText = QStringLiteral("Updating..."),
                                            .semanticsId = QStringLiteral("surveillance_read_all")},
                                           lead);
    leadRow->addWidget(readAll);
    o.frame.headerLead = lead;

    auto* screen = new InboxScreen(std::move(o), parent);
    screen->setObjectName(QStringLiteral("surveillance_inbox_page"));
    *screenRef = screen;
    // The callbacks from here on are made after the screen, so they can hold a guarded pointer to
    // it directly instead of the shared slot used above.
    QPointer<InboxScreen> guard(screen);
    QPointer<CustomActionButton> readAllGuard(readAll);
    QObject::connect(readAll, &QAbstractButton::clicked, screen, [guard, readAllGuard, services, state] {
        // Waits for a single mark as well as for an earlier "Read All", so the two do not overlap
        // from this button.
        if (!guard || state->markingAll || state->updatingAlertId)
            return;
        bool anyUnread = false;
        forEachHeld(guard.data(), [&anyUnread](const SurveillanceAlert& row) {
            // Returning the flag stops the walk at the first unread row. When none is held, the
            // press sends no request.
            anyUnread = !row.isRead;
            return anyUnread;
        });
        if (anyUnread)
            auto marking = markAllRead(guard, readAllGuard, services, state);
    });
    if (ScreenFilterBar* bar = screen->filterBar()) {
        if (services.filterOptions)
            state->feed = services.filterOptions->attach(bar, BookFilterUsers::own);
        // These only set the flag; the page itself is asked for elsewhere, and fetchInboxPage
        // waits a turn so that it sees the new value.
        QObject::connect(bar, &ScreenFilterBar::viewRequested, screen, [state] { state->datesApplied = true; });
        QObject::connect(bar, &ScreenFilterBar::resetRequested, screen, [state] { state->datesApplied = false; });
    }
    if (services.stream) {
        // The screen is the context object, so the connection ends with it; the check inside
        // covers a screen that is closed but not yet destroyed.
        QObject::connect(services.stream, &SurveillanceAlertStream::alertReceived, screen,
                         [guard, services, state](const LiveSurveillanceAlert& live) {
                             if (!guard || guard->isClosed())
                                 return;
                             // Lets the outcome rule ask about the rows held without knowing the
                             // screen. It stops at the first match and answers false when no rows
                             // are held.
                             const auto anyRow = [&guard](const std::function<bool(const SurveillanceAlert&)>& test) {
                                 bool found = false;
                                 forEachHeld(guard.data(), [&](const SurveillanceAlert& row) {
                                     found = test(row);
                                     return found;
                                 });
                                 return found;
                             };
                             // An ignored alert ends here and leaves a running timer alone, an
                             // inserted one adds a row, and any other outcome skips the insertion
                             // and only schedules the refresh.
                             const SurveillanceLiveOutcome outcome = surveillanceLiveOutcome(
                                 live, appliedOf(guard->appliedFilters(), state->datesApplied), anyRow);
                             if (outcome == SurveillanceLiveOutcome::ignored)
                                 return;
                             if (outcome == SurveillanceLiveOutcome::inserted) {
                                 SurveillanceAlert row = surveillanceAlertFromLive(live);
                                 // Recorded before the row is moved into the screen below. Without
                                 // the entry, quietRefresh would not know which row to remove once
                                 // the stored alert arrives.
                                 if (surveillanceIsStandIn(live))
                                     state->standIns.push_back(row);
                                 guard->deliver(std::move(row));
                             }
                             // A burst of matching alerts ends in one quiet refresh.
                             // The timer keeps its callback and belongs to the state: the callback
                             // holds the state weakly, or the two would keep each other alive.
                             if (state->refresh) {
                                 // Stopping first makes each alert restart the full delay. If a
                                 // second alert comes halfway through it, one refresh runs a whole
                                 // delay after the second, not two.
                                 state->refresh->stop();
                                 const std::weak_ptr<InboxState> weakState = state;
                                 state->refresh->start(kSurveillanceInboxQuietRefresh, [guard, services, weakState] {
                                     // The lock fails once the state is gone and then nothing
                                     // runs; otherwise the state is kept alive and passed to the
                                     // refresh, which checks the screen itself.
                                     if (const std::shared_ptr<InboxState> held = weakState.lock())
                                         auto refreshing = quietRefresh(guard, services, held);
                                 });
                             }
                         });
    }
    return screen;
}

} // namespace brakenvale::surveillance
