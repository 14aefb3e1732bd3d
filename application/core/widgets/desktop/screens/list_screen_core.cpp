/*
 * Builds a desktop list screen (filter bar, header, table with its error and loading pages, paging
 * bar) and drives its loads and exports. Loading works from attachTyped() until detachTyped(), the
 * span in which m_typed lets the methods reach pagedCore(). view(), reload(), reset() and
 * loadMore() all end in runLoad(), which reports a result only while its request ticket is
 * current; statusChanged() and showRows() then pick the visible page and schedule the count and
 * totals. Exports go through exportAs() to a server launcher or to exportLocal(), and share one
 * progress bar and Cancel button. The coroutines can outlive the widget, so they hold a QPointer
 * to it and test it after waiting.
 */
#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/themes/theme_palette.h"
#include "core/utils/worker_pool.h"

#include "core/export/admin_trading_export_launcher.h"
#include "core/state/page_choices.h"
#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/common/app_loading_text.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/failure_words.h"
#include "core/widgets/desktop/common/header_filter_panel.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/screens/page_choices_scope.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/view_data_table_footer.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_record_count.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <utility>

namespace brakenvale {

namespace {

QString exportFailurePrefix(TableExportService::Format format) {
    return format == TableExportService::Format::xlsx ? QStringLiteral("Failed to export spreadsheet: ")
                                                      : QStringLiteral("Failed to export PDF: ");
}

// Changes only the text colour in a copy of the label's palette, so its other colours stay. The
// constructor calls it once directly and also hands it to the ThemeFollower.
void paintListErrorLabel(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ThemePalette::of(label).role(VisualRole::negative));
    label->setPalette(pal);
}

} // namespace

// m_applied is initialised from m_config, not from the moved-from parameter. Members are
// initialised in the order the class declares them, so m_config has to be declared before
// m_applied. Nothing is loaded here; that waits for attachTyped().
ListScreenCore::ListScreenCore(ListScreenConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_applied(m_config.defaults), m_requests(this) {
    // One shot serves a whole burst of row changes: rowsChanged() arms the timer and
    // flushFigures() works out the count and totals once.
    m_figures.setSingleShot(true);
    m_figures.setInterval(ViewDataTableModel::kFrameInterval);
    connect(&m_figures, &QTimer::timeout, this, &ListScreenCore::flushFigures);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    if (m_config.filterBar) {
        // The options are copied so that the screen's own defaults replace those in the bar's
        // options. Bar and screen then start from, and reset to, the same filters.
        ScreenFilterBarOptions bar = *m_config.filterBar;
        bar.defaults = m_config.defaults;
        m_bar = new ScreenFilterBar(std::move(bar), this);
        m_bar->setAppliedByScreen(true);
        // The returned task is dropped on purpose: a QCoro task starts running when it is called
        // and carries on without its handle. The same holds for the other handlers here that call
        // a coroutine and ignore its result.
        connect(m_bar, &ScreenFilterBar::viewRequested, this, [this] { view(); });
        connect(m_bar, &ScreenFilterBar::resetRequested, this, [this] { reset(); });
        column->addWidget(new HeaderFilterPanel(m_bar, this));
    }

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    if (m_config.headerLead) {
        m_config.headerLead->setParent(this);
        header->addWidget(m_config.headerLead, 1);
    } else {
        header->addStretch(1);
    }
    // The button needs a local export service even where a server export is configured, which
    // matches exportAs(): without a local service it returns unavailable.
    if (m_config.exporting.local) {
        m_export =
            new AnimatedExportButton([this] { return exportFromButton(TableExportService::Format::pdf); },
                                     [this] { return exportFromButton(TableExportService::Format::xlsx); }, this);
        m_export->setObjectName(QStringLiteral("list_export"));
        header->addWidget(m_export);
    }
    m_exportProgress = new QWidget(this);
    m_exportProgress->setObjectName(QStringLiteral("list_export_progress"));
    auto* progressRow = new QHBoxLayout(m_exportProgress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(6);
    m_exportBar = new QProgressBar(m_exportProgress);
    m_exportBar->setObjectName(QStringLiteral("list_export_progress_bar"));
    m_exportBar->setAccessibleName(QStringLiteral("Export progress"));
    m_exportBar->setTextVisible(false);
    m_exportBar->setFixedSize(140, 8);
    progressRow->addWidget(m_exportBar);
    auto* cancel = new CustomActionButton({.text = QStringLiteral("Cancel"), .width = 90}, m_exportProgress);
    cancel->setObjectName(QStringLiteral("list_export_cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { cancelExport(); });
    progressRow->addWidget(cancel);
    m_exportProgress->hide();
    header->addWidget(m_exportProgress);
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
    m_count->setObjectName(QStringLiteral("list_record_count"));
    header->addWidget(m_count);
    column->addLayout(header);

    ViewDataTableOptions table = m_config.table;
    // Replaces any onLoadMore set in the configured table options, so a request from the table for
    // more rows goes through runLoad() and its ticket.
    table.onLoadMore = [this] { loadMore(); };
    if (m_config.totalsRow) {
        // A footer built later starts with the last totals in m_totals, and m_footer then points
        // to it, so flushFigures() updates the newest footer.
        table.footerBuilder = [this](const QList<ViewTableColumn>& columns) -> QWidget* {
            ViewDataTableFooter::Options totals;
            totals.columns = columns;
            totals.values = m_totals;
            auto* footer = new ViewDataTableFooter(std::move(totals));
            m_footer = footer;
            return footer;
        };
    }
    m_body = new QStackedWidget(this);
    m_table = new ViewDataTable(std::move(table), m_body);
    m_body->addWidget(m_table);

    m_error = new QWidget(m_body);
    m_error->setObjectName(QStringLiteral("list_error"));
    auto* errorColumn = new QVBoxLayout(m_error);
    errorColumn->addStretch(1);
    m_errorLabel = new QLabel(m_error);
    m_errorLabel->setObjectName(QStringLiteral("list_error_text"));
    m_errorLabel->setTextFormat(Qt::PlainText); // a server's words, never markup
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setFont(widget_tokens::openSans({.fontSize = 14, .fontWeight = 600}).font);
    errorColumn->addWidget(m_errorLabel);
    auto* retry = new CustomActionButton({.text = QStringLiteral("Retry"), .width = 120}, m_error);
    retry->setObjectName(QStringLiteral("list_retry"));
    // Retry goes through view(), so it loads with what the bar holds now, which may differ from
    // the filters of the load that failed.
    connect(retry, &QAbstractButton::clicked, this, [this] { view(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    paintListErrorLabel(m_errorLabel);
    new ThemeFollower(m_errorLabel, [label = m_errorLabel] { paintListErrorLabel(label); });
    m_body->addWidget(m_error);
    m_loading = new AppLoadingText(QStringLiteral("Loading..."), m_body);
    m_loading->setObjectName(QStringLiteral("list_loading"));
    m_body->addWidget(m_loading);
    column->addWidget(m_body, 1);

    m_paging = new TableBottomPaginationLoader(false, this);
    column->addWidget(m_paging);
}

ListScreenCore::~ListScreenCore() = default;

// Connects the screen to its paged core and schedules the start. pagedCore() has to be usable from
// this call on.
void ListScreenCore::attachTyped() {
    m_typed = true;
    connect(&pagedCore(), &PagedListCore::statusChanged, this, &ListScreenCore::statusChanged);
    m_applied = m_bar ? m_bar->filters() : m_config.defaults;
    if (m_config.loadOnStart) {
        // No load runs yet, so the status alone would show an empty table. This flag makes
        // placeBody() show the loading page until start() clears it.
        m_startPending = true;
        placeBody();
    }
    // The page that holds the screen, and so its kept filters, is known once the event loop runs.
    if (m_config.loadOnStart || m_bar)
        QTimer::singleShot(0, this, [this] { start(); });
}

// Puts the kept filters back into the bar and starts the first load. The screen may have been
// closed or detached before the event loop got here, hence the test. Kept filters cause a load
// even when loadOnStart is off.
void ListScreenCore::start() {
    if (!m_typed || m_closed)
        return;
    std::optional<ScreenFilters> kept;
    // A key exists only when there is a bar and a scope, so wherever kept is set below, m_bar is
    // not null.
    if (const std::optional<QString> key = keptFiltersKey())
        if (const std::optional<QString> text = PageChoicesScope::of(this)->choices().recalled(*key))
            kept = ScreenFilters::fromText(*text);
    if (kept) {
        // The shared user filter stays as the new page left it (nobody chosen).
        kept->set(QString::fromLatin1(book_filter::kUser),
                  m_bar->filters().value(QString::fromLatin1(book_filter::kUser)));
        m_bar->setFilters(*kept);
    }
    // From here the paged core's status decides whether the loading page shows. Left set, this
    // flag would hold that page up for as long as no rows are held.
    m_startPending = false;
    // The first load keeps nothing: what is kept is what the person applies from here on (an
    // open date range stays open until then).
    if (m_config.loadOnStart || kept)
        view();
    // Set only after view() has been called. view() runs at once up to its first wait, so it still
    // sees false there, and the first load is neither announced to the bar's followers nor
    // remembered.
    m_started = true;
    placeBody();
}

// Joins route and title: route "orders" with title "Trades" gives "orders/filters/Trades". Two
// lists with the same title on one route would get the same key. Without a bar or a scope there is
// no key, and nothing is kept or recalled.
std::optional<QString> ListScreenCore::keptFiltersKey() const {
    const PageChoicesScope* scope = m_bar ? PageChoicesScope::of(this) : nullptr;
    if (!scope)
        return std::nullopt;
    return scope->routeName() + QStringLiteral("/filters/") + m_config.title;
}

void ListScreenCore::keepApplied() {
    // A load the page asks for before the screen started, or the first one, is not what the
    // person applied.
    const std::optional<QString> key = m_started ? keptFiltersKey() : std::nullopt;
    if (!key)
        return;
    // Only the remembered copy loses its user filter; m_applied keeps it for the load and for
    // exports.
    ScreenFilters kept = m_applied;
    kept.set(QString::fromLatin1(book_filter::kUser), QString());
    PageChoicesScope::of(this)->choices().remember(*key, kept.toText());
}

// Undoes attachTyped(). It has to run while pagedCore() can still be reached, since the disconnect
// goes through it. Voiding the tickets makes a load that is still waiting return false without a
// toast or a signal. A second call does nothing.
void ListScreenCore::detachTyped() {
    if (!m_typed)
        return;
    m_typed = false;
    m_requests.voidAll();
    m_figures.stop();
    disconnect(&pagedCore(), nullptr, this, nullptr);
}

const PagedListStatus& ListScreenCore::loadStatus() const {
    // Static, because a reference is returned: callers get an empty status that stays valid while
    // no core is attached.
    static const PagedListStatus nothingLoaded;
    return m_typed ? pagedCore().status() : nothingLoaded;
}

// Applies what the bar holds and loads from the first page. The filters are copied into m_applied
// before anything else, so later edits in the bar touch neither this load nor an export until
// view() runs again.
QCoro::Task<bool> ListScreenCore::view() {
    if (m_closed || !m_typed)
        co_return false;
    m_applied = m_bar ? m_bar->filters() : m_config.defaults;
    // The first load is of what the page opened with; what is applied later is told to those
    // that follow the bar (the shared user filter's choice) before anything is read for it.
    if (m_bar && m_started)
        m_bar->announceApplying();
    keepApplied();
    auto load = runLoad(true);
    const bool ok = co_await load;
    co_return ok;
}

// Reads the first page again with m_applied as it stands. Unlike view(), it leaves out edits in
// the bar that were not applied, and it announces and remembers nothing.
QCoro::Task<bool> ListScreenCore::reload() {
    if (m_closed || !m_typed)
        co_return false;
    auto load = runLoad(true);
    const bool ok = co_await load;
    co_return ok;
}

// Goes through view() once the bar is back at its defaults, so after the start a reset is
// announced and remembered like any other applied choice.
QCoro::Task<bool> ListScreenCore::reset() {
    if (m_closed || !m_typed)
        co_return false;
    if (m_bar)
        m_bar->resetToDefaults();
    auto load = view();
    const bool ok = co_await load;
    co_return ok;
}

QCoro::Task<bool> ListScreenCore::loadMore() {
    if (m_closed || !m_typed)
        co_return false;
    auto load = runLoad(false);
    const bool ok = co_await load;
    co_return ok;
}

// Gives true only for a load that succeeded and is still wanted when it ends. A superseded load
// gives false and emits nothing, so listeners hear one result from the newest request rather than
// one per attempt.
QCoro::Task<bool> ListScreenCore::runLoad(bool first) {
    // A next page (the table scrolled, or found room for more rows) joins what runs: it never
    // supersedes a first load, which a list read whole may still be paging through.
    const RequestTicket ticket = first ? m_requests.begin() : m_requests.latest();
    QPointer<ListScreenCore> self(this);
    bool ok = false;
    if (first) {
        // Set before the load begins, because the status can change while it runs. It lets
        // statusChanged() tell the end of a first load from the end of a next page.
        m_awaitingSnapshot = true;
        auto load = loadFirstPage(m_applied);
        ok = co_await load;
    } else {
        auto load = loadNextPage();
        ok = co_await load;
    }
    // Superseded by a newer request, closed or destroyed: the newer one (or nobody) reports.
    if (!self || !ticket.isCurrent() || self->m_closed || !self->m_typed)
        co_return false;
    if (!ok && loadStatus().failure)
        showFailure(*loadStatus().failure);
    if (first)
        Q_EMIT firstPageSettled(ok);
    // firstPageSettled comes first, then loadSettled. A handler of the first signal may have
    // destroyed this object, so the pointer is tested again between the two.
    if (self) // a handler may have closed the screen
        Q_EMIT self->loadSettled(ok);
    co_return ok;
}

// Runs on each status change of the core. loadingMore separates the two kinds of load: a first
// load makes the bar busy, unless viewWhileLoading is set, and a next page shows only in the
// paging bar.
void ListScreenCore::statusChanged() {
    if (!m_typed)
        return;
    const PagedListStatus& s = pagedCore().status();
    if (m_bar)
        m_bar->setLoading(s.loading && !s.loadingMore && !m_config.viewWhileLoading);
    m_paging->setLoading(s.loading && s.loadingMore);
    // Reached when a first load ends without showRows() having cleared the flag. The flag is
    // cleared before the call, so a status change raised from within snapshotSettled() does not
    // call it a second time.
    if (!s.loading && m_awaitingSnapshot) {
        m_awaitingSnapshot = false;
        if (!m_closed)
            snapshotSettled();
    }
    placeBody();
    rowsChanged(); // the server's total may have changed
}

// Picks one of three pages, the error page first, then loading, then the table. The error page
// needs errorState, a failure, no running load and no earlier showRows(). Once rows have been
// shown, a later failure leaves the table in place.
void ListScreenCore::placeBody() {
    if (!m_typed)
        return;
    const PagedListStatus& s = pagedCore().status();
    const bool failedFirst = m_config.errorState && !m_listShown && !s.loading && s.failure.has_value();
    if (failedFirst)
        m_errorLabel->setText(withPlainFailureWords(s.failure->message()));
    const bool firstLoad = m_startPending || (s.loading && !s.loadingMore);
    // Held rows stay visible while they are read again: with 40 rows held, a new first load keeps
    // the table up, and with none it shows the loading page. A closed screen never counts as
    // loading, so close() cannot leave that page standing.
    const bool loading = !failedFirst && !m_closed && firstLoad && heldRows() == 0;
    // The cast gives the pointers a common type; the conditional would not compile with two
    // unrelated widget classes.
    m_body->setCurrentWidget(failedFirst ? m_error : loading ? m_loading : static_cast<QWidget*>(m_table));
    m_count->setVisible(!loading);
}

bool ListScreenCore::loadingStateShown() const {
    return m_body->currentWidget() == m_loading;
}

void ListScreenCore::showFailure(const Failure& failure) {
    AppToast::show(this, {.message = withPlainFailureWords(failure.message()), .tone = SnackBarTone::error});
}

// Hands the table a new row source with a new generation number, which grows by one per call.
// Clearing m_awaitingSnapshot tells statusChanged() that this load has already delivered its rows,
// so snapshotSettled() is skipped.
void ListScreenCore::showRows(std::shared_ptr<const TableRowSource> rows) {
    m_listShown = true;
    m_awaitingSnapshot = false;
    m_table->setRows(std::move(rows), ++m_generation);
    placeBody();
    rowsChanged();
}

// A running timer is left alone instead of restarted. Under a steady stream of changes a restart
// would push the update back each time, whereas this way it comes one interval after the first
// change.
void ListScreenCore::rowsChanged() {
    if (!m_figures.isActive())
        m_figures.start();
}

// Also drops a pending shot, so a direct call is not followed by a second, needless update. An
// unknown server total is passed on as 0.
void ListScreenCore::flushFigures() {
    m_figures.stop();
    if (!m_typed)
        return;
    const PagedListStatus& s = pagedCore().status();
    m_count->setCount(ViewRecordCount::forTable(heldRows(), s.totalCount.value_or(0), m_table->model().rowCount()));
    if (m_config.totalsRow) {
        m_totals = computeTotals();
        if (m_footer)
            m_footer->setValues(m_totals);
    }
}

int ListScreenCore::recordCount() const {
    return m_count->count();
}

bool ListScreenCore::errorStateShown() const {
    return m_body->currentWidget() == m_error;
}

QString ListScreenCore::errorText() const {
    return m_errorLabel->text();
}

// Ends loading for good; a second call does nothing. m_closed is set before the loads are
// cancelled, so a status change raised by the cancelling finds the screen closed and does not call
// snapshotSettled(). The last step takes down a loading page that may still be showing.
void ListScreenCore::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_requests.voidAll();
    m_figures.stop();
    if (m_typed) {
        cancelLoads();
        releaseLive();
        placeBody();
    }
}

// Exports ---------------------------------------------------------------------------------

QCoro::Task<void> ListScreenCore::exportFromButton(TableExportService::Format format) {
    auto running = exportAs(format);
    co_await running;
}

// Tries the server export when a launcher and its parameters are configured, and otherwise exports
// locally. exportSettled also follows a failed or cancelled export, but not the early return for a
// screen that cannot export.
QCoro::Task<ScreenExportOutcome> ListScreenCore::exportAs(TableExportService::Format format) {
    if (m_closed || !m_typed || !m_config.exporting.local)
        co_return ScreenExportOutcome::unavailable;
    QPointer<ListScreenCore> self(this);
    ScreenExportOutcome outcome = ScreenExportOutcome::unavailable;
    if (m_config.exporting.server && m_config.exporting.serverParams) {
        AdminTradingExportLauncher* launcher = m_config.exporting.server;
        // The launcher only tells whether the server did the export, so the local fallback leaves
        // its own outcome here. It is shared because both coroutines use it, and it stays
        // unavailable if the fallback never gets to write it.
        auto localOutcome = std::make_shared<ScreenExportOutcome>(ScreenExportOutcome::unavailable);
        const QString serverFormat =
            format == TableExportService::Format::xlsx ? QStringLiteral("xlsx") : QStringLiteral("pdf");
        // The function and the filters are copied so that the parameters can be built later
        // without touching the screen. They describe the filters applied at the click, not those
        // of a later view().
        auto makeParams = m_config.exporting.serverParams;
        const ScreenFilters filters = m_applied;
        std::function<QCoro::Task<AdminTradingExportParams>()> params = [makeParams, filters, serverFormat] {
            return makeParams(filters, serverFormat);
        };
        // The lambda is not a coroutine itself. It calls a static one that takes everything by
        // value, since a coroutine lambda would lose its captures as soon as the function object
        // holding it was destroyed.
        std::function<QCoro::Task<>()> local = [self, format, localOutcome] {
            return localForLauncher(self, format, localOutcome);
        };
        // The download shows its progress beside the record count, and its Cancel stops it.
        stopRunningExport();
        auto cancel = std::make_shared<ByteDownloadCancel>();
        m_serverCancel = cancel;
        ByteDownloadWatch watch;
        watch.cancel = cancel;
        watch.progress = [self, cancel](qint64 received, qint64 total) {
            // The token doubles as the identity of this export. Once a newer export or Cancel has
            // taken it out of m_serverCancel, late reports no longer match and are dropped.
            if (self && self->m_serverCancel == cancel)
                self->showDownloadProgress(received, total);
        };
        auto running =
            launcher->exportOrFallback(QPointer<QObject>(this), std::move(local), m_config.exporting.serverFileTitle,
                                       std::move(params), m_config.exporting.allowMaster, std::move(watch));
        const bool viaServer = co_await running;
        // Only the export that still owns the bar clears it. If the local fallback ran,
        // exportLocal() has already taken this token away and clears the bar through its own flag.
        if (self && self->m_serverCancel == cancel) {
            self->m_serverCancel.reset();
            self->endExportProgress();
        }
        outcome = viaServer ? ScreenExportOutcome::server : *localOutcome;
    } else {
        auto running = exportLocal(format);
        outcome = co_await running;
    }
    if (self)
        Q_EMIT self->exportSettled(outcome);
    co_return outcome;
}

QCoro::Task<> ListScreenCore::localForLauncher(QPointer<ListScreenCore> self, TableExportService::Format format,
                                               std::shared_ptr<ScreenExportOutcome> outcome) {
    if (!self || !self->m_typed)
        co_return;
    auto running = self->exportLocal(format);
    *outcome = co_await running;
}

void ListScreenCore::cancelExport() {
    stopRunningExport();
    endExportProgress();
}

// Signals a running export to stop without waiting for it. The flag stays in m_exportCancel, so
// showExportProgress() can tell that a late report belongs to a cancelled export.
void ListScreenCore::stopRunningExport() {
    if (m_exportCancel)
        m_exportCancel->store(true);
    // The member is emptied before cancel() is called, so a progress report raised by the
    // cancelling no longer matches it.
    if (std::shared_ptr<ByteDownloadCancel> download = std::exchange(m_serverCancel, nullptr))
        download->cancel();
    // Only a weak reference is kept here: exportLocal() owns the wake object, so lock() finds it
    // only while that export still exists.
    if (std::shared_ptr<ExportWake> wake = m_exportWake.lock())
        wake->wake();
}

void ListScreenCore::showExportProgress(int done, int total) {
    if (!m_exportCancel || m_exportCancel->load())
        return; // a late report of an export already ended or cancelled
    // A range of 0 to 0 would turn the bar into a busy indicator, so an export without rows gets 0
    // to 1. The clamp keeps a count beyond the estimate inside the range: 1,200 of 1,000 shows as
    // 1,000.
    m_exportBar->setRange(0, std::max(1, total));
    m_exportBar->setValue(std::clamp(done, 0, std::max(1, total)));
    m_exportProgress->show();
}

void ListScreenCore::showDownloadProgress(qint64 received, qint64 total) {
    // A download whose size is not known yet runs the bar as busy.
    if (total > 0) {
        m_exportBar->setRange(0, 1000);
        // Shown in thousandths, because the bar takes int values and a byte count may not fit one:
        // 3,000,000 of 12,000,000 bytes gives 250.
        m_exportBar->setValue(int(std::clamp<qint64>(received * 1000 / total, 0, 1000)));
    } else {
        m_exportBar->setRange(0, 0);
    }
    m_exportProgress->show();
}

void ListScreenCore::endExportProgress() {
    m_exportProgress->hide();
    m_exportBar->reset();
}

// Gives control back to the event loop once, so painting and clicks, Cancel among them, get their
// turn. The screen may be gone when the wait ends, so callers have to test for that.
QCoro::Task<> ListScreenCore::nextTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
}

QCoro::Task<std::vector<int>> ListScreenCore::sortedOffThread(std::vector<SortItem> items, bool ascending) {
    QFuture<std::vector<int>> sorting =
        QtConcurrent::run(workerPool(), [items = std::move(items), ascending]() mutable {
            return sortedItemIds(std::move(items), ascending);
        });
    std::vector<int> order = co_await sorting;
    co_return order;
}

// Turns the export rows into text, on a worker or in slices on this thread. It gives no value when
// the export was cancelled or the screen is gone, which differs from an empty list for zero rows.
// rows is a reference, so the caller has to keep it alive until the task ends.
QCoro::Task<std::optional<QList<QStringList>>> ListScreenCore::gatherTexts(QPointer<ListScreenCore> self,
                                                                           ExportRows& rows,
                                                                           std::shared_ptr<std::atomic<bool>> cancel,
                                                                           bool withProgress, int offset, int total) {
    const int count = rows.count;
    std::function<QStringList(int)> texts = rows.texts;
    if (rows.textsOnWorker) {
        // The texts are gathered on a worker from the rows copied as the export started; the
        // worker's reports reach this thread through the application's queue.
        ExportProgressSink sink;
        if (withProgress) {
            QPointer<QCoreApplication> app = QCoreApplication::instance();
            // The worker does not look into self; it only posts the report. self is tested and
            // used in the queued call, on the application's thread, where the widget lives and can
            // be destroyed.
            sink = [self, app, offset, total](int done, int) {
                if (app)
                    QMetaObject::invokeMethod(
                        app,
                        [self, done, offset, total] {
                            if (self)
                                self->showExportProgress(offset + done, total);
                        },
                        Qt::QueuedConnection);
            };
        }
        QFuture<QList<QStringList>> future = QtConcurrent::run(workerPool(), [texts, count, cancel, sink] {
            constexpr int kStep = 1000;
            QList<QStringList> out;
            out.reserve(count);
            for (int r = 0; r < count; ++r) {
                // The flag is read once per 1,000 rows. For 2,500 rows it is tested at rows 0,
                // 1,000 and 2,000, and progress is reported after 1,000 and 2,000. Breaking off
                // leaves a partial list, which the cancel test after the wait throws away.
                if (r % kStep == 0 && cancel->load(std::memory_order_relaxed))
                    break;
                out.append(texts(r));
                if (sink && (r + 1) % kStep == 0)
                    sink(r + 1, count);
            }
            return out;
        });
        QList<QStringList> out = co_await future;
        if (cancel->load() || !self)
            co_return std::nullopt;
        co_return out;
    }
    // The screen's own text functions may read what belongs to this thread: here, a slice a turn.
    constexpr int kSlice = 500;
    QList<QStringList> out;
    out.reserve(count);
    // With 1,200 rows this pauses before rows 500 and 1,000. Cancel and the screen are tested
    // right after each pause, before texts() is called again, as it may read what belongs to the
    // screen.
    for (int r = 0; r < count; ++r) {
        if (r > 0 && r % kSlice == 0) {
            if (withProgress && self)
                self->showExportProgress(offset + r, total);
            co_await nextTurn();
            if (cancel->load() || !self)
                co_return std::nullopt;
        }
        out.append(texts(r));
    }
    co_return out;
}

namespace {

// The period of an export: the applied date range ("01-12-2026 to 29-12-2026"; an open end
// reads as such), empty for a list without one.
QString exportPeriod(const ScreenFilters& filters) {
    if (!filters.from && !filters.to)
        return {};
    const QString format = QStringLiteral("dd-MM-yyyy");
    const QString from = filters.from ? filters.from->toString(format) : QStringLiteral("the start");
    const QString to = filters.to ? filters.to->toString(format) : QStringLiteral("today");
    return from + QStringLiteral(" to ") + to;
}

// The rows an export holds, let go of on a worker when they are many.
void letExportRowsGo(std::shared_ptr<void> held, int count) {
    // With fewer rows, held is simply released on this thread when the function returns.
    if (held && std::size_t(count) >= kLetGoOffThreadFrom)
        letGoOffThreadShared(std::move(held));
}

// What a saved export that stopped at its bound says: how many of how many it wrote.
QString exportCutShortText(int written, std::optional<int> total, int bound) {
    // Used when the list is known to hold more than was written: 5,000 written of 7,200 with a
    // bound of 5,000 reads "5000 of 7200 rows exported; one export reads at most 5000." An unknown
    // total, or one no greater than what was written, takes the general wording below.
    if (total && *total > written)
        return QStringLiteral("%1 of %2 rows exported; one export reads at most %3.")
            .arg(written)
            .arg(*total)
            .arg(bound);
    return cutShortText(u"The list holds", written, u"rows");
}

} // namespace

// Exports in three stages: read the rows, turn them into text, write the file. Each stage can
// wait, and both Cancel and the end of the screen are looked at in between. What is needed later
// is copied into locals or held by shared pointers.
QCoro::Task<ScreenExportOutcome> ListScreenCore::exportLocal(TableExportService::Format format) {
    QPointer<ListScreenCore> self(this);
    // columnsNow comes first, then the configured columns, then the table's active ones. The
    // leftOut list applies only to that last case; columns that were chosen explicitly are
    // exported as given.
    QList<ViewTableColumn> columns = m_config.exporting.columnsNow          ? m_config.exporting.columnsNow()
                                     : m_config.exporting.columns.isEmpty() ? m_table->columnState().activeColumns
                                                                            : m_config.exporting.columns;
    if (!m_config.exporting.columnsNow && m_config.exporting.columns.isEmpty())
        columns.removeIf([&](const ViewTableColumn& c) { return m_config.exporting.leftOut.contains(c.id); });
    TableExportService* service = m_config.exporting.local;
    const QString title = m_config.title;
    const bool announceSaved = m_config.exporting.announceSaved;
    m_lastExportPath.clear();
    // A second export while one runs takes its place: the first one stops.
    stopRunningExport();
    // Created only after the earlier export was told to stop. In the other order, storing this
    // flag in m_exportCancel would lose the earlier one, and stopRunningExport() would cancel the
    // new export instead.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto wake = std::make_shared<ExportWake>();
    m_exportCancel = cancel;
    m_exportWake = wake;
    const int shown = m_table->model().rowCount();
    const bool reading = exportReadsMore();
    const bool withProgress = reading || shown >= TableExportService::kProgressThreshold;
    // The bar runs through the reading (when there is one), the texts and the writing.
    if (withProgress) {
        // An estimate for the first display, since the real count is known only after reading.
        // With 300 rows shown and a total of 900 below the cap, a reading export gets a range of
        // 2,700, one third per stage; without reading the range is 600 for two stages.
        const int expected = std::max(shown, std::min(loadStatus().totalCount.value_or(shown), kExportRowCap));
        showExportProgress(0, reading ? 3 * expected : 2 * shown);
    }
    ExportReadProgress readProgress;
    if (reading)
        readProgress = [self](int have, int expected) {
            if (self)
                self->showExportProgress(have, 3 * std::max(1, expected));
        };
    auto preparing = exportRows(columns, cancel, wake, std::move(readProgress));
    ExportRows rows = co_await preparing;
    // Clears the bar only if this export is still the current one; a newer export has its own flag
    // in m_exportCancel and keeps its bar. The captures are copies, so it can also be called after
    // the screen is gone.
    const auto ended = [self, cancel] {
        if (self && self->m_exportCancel == cancel) {
            self->m_exportCancel.reset();
            self->endExportProgress();
        }
    };
    // Tested first after the wait, since the code below uses members of the screen. The text
    // function goes before the rows, so whatever it captured is released ahead of them.
    if (cancel->load() || !self) {
        ended();
        rows.texts = {};
        letExportRowsGo(std::move(rows.held), rows.count);
        co_return ScreenExportOutcome::cancelled;
    }
    // A read that failed part way ends the export here, before any file is written, so a list with
    // missing rows is not saved as if it were whole.
    if (rows.failure) {
        ended();
        AppToast::show(this, {.message = exportFailurePrefix(format) + QStringLiteral("not every row could be read. ") +
                                         withPlainFailureWords(rows.failure->message()),
                              .tone = SnackBarTone::error});
        co_return ScreenExportOutcome::failed;
    }

    const int count = rows.count;
    // Offsets for the later stages. With 1,000 rows that were read first, the texts fill 1,000 to
    // 2,000 and the writing 2,000 to 3,000. Without reading, they fill 0 to 1,000 and 1,000 to
    // 2,000.
    const int readSpan = rows.readMore ? count : 0;
    ExportTable texts;
    texts.title = title;
    texts.period = exportPeriod(appliedFilters());
    for (const auto& c : columns)
        texts.columns.append({c.label, c.numeric});
    auto gathering = gatherTexts(self, rows, cancel, withProgress, readSpan, readSpan + 2 * count);
    std::optional<QList<QStringList>> gathered = co_await gathering;
    rows.texts = {};
    letExportRowsGo(std::move(rows.held), count);
    if (gathered)
        texts.rows = std::move(*gathered);
    texts.cancel = cancel;
    TableExportService::Progress progress;
    if (withProgress)
        progress = [self, readSpan, count](int done, int total) {
            if (self)
                self->showExportProgress(readSpan + count + done, readSpan + count + total);
        };
    // Three layers of result: no value means the writing never started, a failure means that it
    // went wrong, and a success without a path is treated as cancelled.
    std::optional<Result<std::optional<QString>>> written;
    if (gathered && !cancel->load()) {
        auto running = service->exportTableTo(std::move(texts), format, std::move(progress));
        written = co_await running;
    }
    ended();
    // A cancel that arrives during the writing decides the outcome, whatever the service returned.
    if (!written || cancel->load())
        co_return ScreenExportOutcome::cancelled;
    const Result<std::optional<QString>>& result = *written;
    if (result.isFailure()) {
        if (self)
            AppToast::show(self, {.message = exportFailurePrefix(format) + result.failure().message(),
                                  .tone = SnackBarTone::error});
        co_return ScreenExportOutcome::failed;
    }
    if (!result.value())
        co_return ScreenExportOutcome::cancelled;
    // The file is saved even if the screen has gone meanwhile; then only the path and the toast
    // are skipped, and the outcome is still saved.
    if (self) {
        self->m_lastExportPath = *result.value();
        const QString place = *result.value();
        // The notice about missing rows appears even when announceSaved is off, which only leaves
        // the path out of it. It takes the place of the success message, so one export shows one
        // toast.
        if (rows.cutShort)
            AppToast::show(self, {.message = exportCutShortText(count, rows.serverTotal, rows.bound) +
                                             (announceSaved ? QStringLiteral(" ") + place : QString()),
                                  .tone = SnackBarTone::warning});
        else if (announceSaved)
            AppToast::show(self, {.message = (format == TableExportService::Format::pdf
                                                  ? QStringLiteral("PDF exported successfully: ")
                                                  : QStringLiteral("Spreadsheet exported successfully: ")) +
                                             place,
                                  .tone = SnackBarTone::success});
    }
    co_return ScreenExportOutcome::saved;
}

} // namespace brakenvale
