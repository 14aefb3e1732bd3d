#pragma once

#include "core/export/admin_trading_export_params.h"
#include "core/export/byte_downloader.h"
#include "core/export/export_table.h"
#include "core/export/table_export_service.h"
#include "core/state/paged_list_loader.h"
#include "core/state/request_generation.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/sort_order.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_footer.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace brakenvale {

class AdminTradingExportLauncher;
class AnimatedExportButton;
class TableBottomPaginationLoader;
class ViewRecordCount;

// Wakes an export that waits for a page of its read: a page came, or the export was stopped.
// The one waiting is resumed at once; a wake with nobody waiting is lost, so a waiter checks
// what it waits for before it waits.
class ExportWake {
public:
    struct Wait {
        ExportWake* wake;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { wake->m_waiting = handle; }
        void await_resume() const noexcept {}
    };
    Wait next() { return Wait{this}; }
    void wake() {
        if (std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }

private:
    std::coroutine_handle<> m_waiting;
};

// How an export of a list screen ended. `cancelled` (the save dialog was dismissed) is neither
// a success nor a failure: nothing is said.
enum class ScreenExportOutcome { saved, cancelled, failed, server, unavailable };

// The exports of a list screen: locally from the rows shown, for everyone; by the server from
// the applied filters, for administrators (and masters with `allowMaster`), when a launcher
// and the parameters are given.
struct ScreenExport {
    TableExportService* local = nullptr; // none: the screen has no export control
    AdminTradingExportLauncher* server = nullptr;
    QString serverFileTitle{};
    bool allowMaster = false;
    // The server export's parameters from the applied filters and the format ("xlsx" or "pdf").
    std::function<QCoro::Task<AdminTradingExportParams>(ScreenFilters filters, QString format)> serverParams{};
    QList<ViewTableColumn> columns{}; // empty: the table's columns, in the order shown
    // With the table's columns: the ids of those that hold no value to export (a row's link or
    // buttons), left out of the file.
    QStringList leftOut{};
    // The columns at the moment of the export, where they follow the screen's state (a tab);
    // takes the place of `columns` when given.
    std::function<QList<ViewTableColumn>()> columnsNow{};
    // A saved local export is told in a success toast with the file's place ("Excel exported
    // successfully: <path>"); a cancelled one says nothing either way.
    bool announceSaved = false;
};

// What a list screen is made of, apart from its rows.
struct ListScreenConfig {
    QString title{};                                   // the title of local exports ("Pending Orders")
    std::optional<ScreenFilterBarOptions> filterBar{}; // none: no filter bar, the defaults below are the query
    // The filters at start and after "Reset" (they replace the bar's own `defaults`).
    ScreenFilters defaults{};
    ViewDataTableOptions table{}; // the frame sets `onLoadMore` and, with totals, `footerBuilder`
    ScreenExport exporting{};
    bool loadOnStart = true; // the first page of the defaults once the event loop runs
    // A first load that fails with no list shown puts its message and "Retry" in the table's
    // place; otherwise a failure keeps the rows and is told in a toast.
    bool errorState = true;
    bool totalsRow = false; // set by the typed screen when it has a totals hook
    // View stays pressable while a first page loads: a press with other filters supersedes the
    // load in flight (its reply is dropped), one with the same filters joins it. For a report
    // whose first page may take long.
    bool viewWhileLoading = false;
    // Placed at the start of the header line, before the export control and the record count
    // (a screen's tabs or selection bar); taken over.
    QWidget* headerLead = nullptr;
};

// The untyped body of the book and report screens: filter bar, header line (export control and
// record count), the shared data table over a keyed live list, the paging line and the error
// state. It drives loads, paging, exports and the toasts; the typed side (ListScreen<Row>) owns
// the rows and the loader and answers the hooks below.
//
// Contracts: one load in flight per query, the latest request wins; a failed load, refresh,
// page or export keeps what is shown and says what failed; a closed (or destroyed) screen
// applies nothing that arrives later and has released its live feeds.
class ListScreenCore : public QWidget {
    Q_OBJECT

public:
    ~ListScreenCore() override;

    // The most rows one local export reads (a broker's longest lists).
    static constexpr int kExportRowCap = 100000;

    // The first page for the filters of the bar (the defaults without a bar); a refresh when
    // they did not change. True when a page was shown.
    //
    // A screen with a filter bar on a route's page (`PageChoicesScope`) keeps the filters applied
    // after its first load (View, Reset, a choice that loads) in the session's page choices, under
    // the route and its title: built again on the page in the same session, it shows them in its
    // bar and loads them once, as it starts (also a screen that loads nothing on start by itself).
    // The user chosen in "Username" is not kept: that is the shared user filter, which every new
    // page starts without. What is chosen and not applied is not kept either. Every load but
    // the first is announced on the bar (`ScreenFilterBar::applying`) before anything is read.
    QCoro::Task<bool> view();
    // The first page of the filters applied last, read again (a book's own refresh: a gap in its
    // live feed, a change it made): what is chosen in the bar and not viewed stays there, out of
    // the read, and nothing is kept or announced. True when a page was shown.
    QCoro::Task<bool> reload();
    // The bar back to its defaults, then `view`.
    QCoro::Task<bool> reset();
    // The next page of the applied filters (the table asks when scrolled near its end).
    QCoro::Task<bool> loadMore();
    // A local export writes every row of the list: when the list shown is only its first pages,
    // the rest is read first through the screen's paged source (the applied filters, the table's
    // sort), without passing through the table; a page that cannot be read leaves no file and
    // says why. One export reads at most `kExportRowCap` rows and says so when the list holds
    // more. A long export (`TableExportService::kProgressThreshold` rows or more, or one that
    // reads) shows its progress beside the record count with "Cancel", which stops it: a
    // cancelled export is neither saved nor failed and says nothing. The server's export shows
    // its download there too, and its "Cancel" stops the download: no file is saved.
    QCoro::Task<ScreenExportOutcome> exportAs(TableExportService::Format format);
    // Stops the local export, or the server export's download, that runs (nothing when none does).
    void cancelExport();
    // Cancels the loads in flight, releases the live feeds; afterwards nothing is applied.
    void close();
    bool isClosed() const { return m_closed; }

    const ScreenFilters& appliedFilters() const { return m_applied; }
    const PagedListStatus& loadStatus() const;
    // The figures follow the rows once per frame; this reports pending ones now.
    void flushFigures();
    int recordCount() const;
    const QHash<QString, QString>& totals() const { return m_totals; }
    // Where the last local export was saved (empty before one, and after a cancelled one).
    const QString& lastExportPath() const { return m_lastExportPath; }

    ScreenFilterBar* filterBar() const { return m_bar; }
    ViewDataTable* table() const { return m_table; }
    ViewRecordCount* recordCountPill() const { return m_count; }
    TableBottomPaginationLoader* pagingLine() const { return m_paging; }
    AnimatedExportButton* exportButton() const { return m_export; }
    ViewDataTableFooter* totalsFooter() const { return m_footer; }
    // The export's progress line ("Cancel" inside it), shown while a long local export runs.
    QWidget* exportProgress() const { return m_exportProgress; }
    QProgressBar* exportProgressBar() const { return m_exportBar; }
    // The failed-first-load state (hidden unless shown in the table's place).
    QWidget* errorState() const { return m_error; }
    bool errorStateShown() const;
    // "Loading..." in the table's place while a first load runs with no rows to show, so that a
    // list still on its way never reads as empty (no empty state, no record count).
    QWidget* loadingState() const { return m_loading; }
    bool loadingStateShown() const;
    QString errorText() const;

Q_SIGNALS:
    // A load asked for by `view`, `reset` or `loadMore` ended and was not superseded.
    void loadSettled(bool ok);
    // ... and it was a first page (`view` or `reset`): the list is a new one.
    void firstPageSettled(bool ok);
    void exportSettled(ScreenExportOutcome outcome);

protected:
    ListScreenCore(ListScreenConfig config, QWidget* parent);

    // The typed side calls these: `attachTyped` at the end of its constructor, `detachTyped`
    // first in its destructor (no hook is called afterwards).
    void attachTyped();
    void detachTyped();
    // A new list of rows (a first page): a new generation of the table.
    void showRows(std::shared_ptr<const TableRowSource> rows);
    // Rows changed in place (a page appended, live upserts): figures refreshed at the next frame.
    void rowsChanged();
    // A first page is awaited: live changes wait for it.
    bool awaitingSnapshot() const { return m_awaitingSnapshot; }

    // Hooks of the typed side.
    virtual QCoro::Task<bool> loadFirstPage(ScreenFilters filters) = 0;
    virtual QCoro::Task<bool> loadNextPage() = 0;
    virtual void cancelLoads() = 0;
    virtual PagedListCore& pagedCore() = 0;
    virtual const PagedListCore& pagedCore() const = 0;
    virtual int heldRows() const = 0;
    virtual QHash<QString, QString> computeTotals() const = 0;
    // The rows of a local export as the typed side makes them: the rows shown (in the table's
    // order, its sort and filter applied, live changes included) and, when the list shown is not
    // all of it, the server's later pages read through the screen's own source with the applied
    // filters, merged into the table's order.
    struct ExportRows {
        int count = 0;
        // The texts of row `index` (from 0) of the export, one per column; asked once per row.
        std::function<QStringList(int index)> texts{};
        bool textsOnWorker = false;       // `texts` holds only values: it may run on a worker thread
        std::shared_ptr<void> held{};     // the rows `texts` reads; let go off the UI thread at the end
        std::optional<Failure> failure{}; // a page could not be read: nothing is written
        bool readMore = false;            // pages beyond those loaded were read
        std::optional<int> serverTotal{}; // the server's count of the list, as its last page said
        bool cutShort = false;            // the read stopped at the export's bound while the server had more
        int bound = kExportRowCap;        // the most rows this export reads
    };
    // Rows read so far of those expected (the server's count, within the bound).
    using ExportReadProgress = std::function<void(int have, int expected)>;
    // Whether the list shown is only the first pages of the list: an export reads the rest.
    virtual bool exportReadsMore() const = 0;
    // Copies the rows shown now and, when `exportReadsMore`, reads the rest; stops early when
    // `cancel` is set (what it returns is then dropped), which `wake` tells a wait for a page.
    virtual QCoro::Task<ExportRows> exportRows(QList<ViewTableColumn> columns,
                                               std::shared_ptr<const std::atomic<bool>> cancel,
                                               std::shared_ptr<ExportWake> wake, ExportReadProgress progress) = 0;
    // Lets the event loop turn once (a long job on this thread goes on in slices).
    static QCoro::Task<> nextTurn();
    // `sortedItemIds` on a worker; the values the items point at must stay untouched until it ends.
    static QCoro::Task<std::vector<int>> sortedOffThread(std::vector<SortItem> items, bool ascending);
    // A first page load ended without showing a list (failed or cancelled): replay or drop
    // what waited for it.
    virtual void snapshotSettled() {}
    virtual void releaseLive() {}

private:
    // Once the event loop runs: the kept filters, or the defaults, and the first load.
    void start();
    // The page choices' key of this screen's applied filters; none off a route's page or without
    // a filter bar.
    std::optional<QString> keptFiltersKey() const;
    void keepApplied();
    QCoro::Task<bool> runLoad(bool first);
    QCoro::Task<ScreenExportOutcome> exportLocal(TableExportService::Format format);
    static QCoro::Task<> localForLauncher(QPointer<ListScreenCore> self, TableExportService::Format format,
                                          std::shared_ptr<ScreenExportOutcome> outcome);
    QCoro::Task<void> exportFromButton(TableExportService::Format format);
    void statusChanged();
    // The table, the error state or the loading state in the body, and the record count shown
    // unless the loading state is.
    void placeBody();
    void showFailure(const Failure& failure);
    // The texts of `rows`, on a worker when they may go there, else on this thread in slices;
    // progress from `offset` of `total`. None when cancelled or when the screen went meanwhile.
    static QCoro::Task<std::optional<QList<QStringList>>> gatherTexts(QPointer<ListScreenCore> self, ExportRows& rows,
                                                                      std::shared_ptr<std::atomic<bool>> cancel,
                                                                      bool withProgress, int offset, int total);
    // Stops the local export that runs, waking a wait of its read.
    void stopRunningExport();
    void showExportProgress(int done, int total);
    void endExportProgress();
    void showDownloadProgress(qint64 received, qint64 total);

    ListScreenConfig m_config;
    ScreenFilters m_applied;
    RequestGeneration m_requests;
    bool m_typed = false;
    bool m_closed = false;
    bool m_listShown = false;
    bool m_awaitingSnapshot = false;
    bool m_startPending = false; // the first load is asked for once the event loop runs
    bool m_started = false;      // ... and it was asked for (later loads are kept)
    quint64 m_generation = 0;
    QHash<QString, QString> m_totals;
    QString m_lastExportPath;
    std::shared_ptr<std::atomic<bool>> m_exportCancel;  // of the local export that runs
    std::weak_ptr<ExportWake> m_exportWake;             // ... and what its waits listen to
    std::shared_ptr<ByteDownloadCancel> m_serverCancel; // of the server export's download that runs
    QTimer m_figures;

    ScreenFilterBar* m_bar = nullptr;
    AnimatedExportButton* m_export = nullptr;
    ViewRecordCount* m_count = nullptr;
    QWidget* m_exportProgress = nullptr;
    QProgressBar* m_exportBar = nullptr;
    QStackedWidget* m_body = nullptr;
    ViewDataTable* m_table = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_loading = nullptr;
    TableBottomPaginationLoader* m_paging = nullptr;
    QPointer<ViewDataTableFooter> m_footer;
};

} // namespace brakenvale
