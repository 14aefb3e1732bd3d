#pragma once

#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/widgets/desktop/screens/live_subscription.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/view_data_table_model.h"

#include <deque>
#include <memory>
#include <variant>

namespace brakenvale {

// A live removal of the row with `key`.
struct LiveRemoval {
    QString key;
};
// A live change of one row: an upsert (a new key, or new values for a known one) or a removal.
template <class Row>
using LiveChange = std::variant<Row, LiveRemoval>;

// The rows a list shows, in the table's order (its sort and filter applied): what totals add up.
template <class Row>
class ShownRows {
public:
    ShownRows(const ViewDataTableModel& model, const LiveTableRows<Row>* rows) : m_model(model), m_rows(rows) {}
    int size() const { return m_rows ? m_model.rowCount() : 0; }
    const Row& operator[](int displayRow) const { return m_rows->row(m_model.sourceRow(displayRow)); }

private:
    const ViewDataTableModel& m_model;
    const LiveTableRows<Row>* m_rows;
};

template <class Row>
struct ListScreenOptions {
    ListScreenConfig frame{};
    typename LiveTableRows<Row>::Functions rows{};
    typename PagedListLoader<Row, ScreenFilters>::Source source{};
    int pageSize = 50;
    int pageCap = PagedListCore::kDefaultPageCap;
    // Every page is read as soon as the first is shown (up to the page cap, until the last page
    // or a page that brings nothing new), for lists that are read whole; otherwise the next
    // page is read when the table is scrolled near its end.
    bool readAllPages = false;
    std::function<QString(const Row&, const ViewTableColumn&)> exportText{}; // none: the cell's text
    // Makes, on this thread as an export starts, a text function that holds only values (a
    // snapshot of what the texts are priced against), so that the rows shown are copied and
    // their texts gathered on a worker thread. None: `exportText` on this thread.
    std::function<std::function<QString(const Row&, const ViewTableColumn&)>()> exportTextOnWorker{};
    std::function<QHash<QString, QString>(const ShownRows<Row>&)> totals{};  // none: no totals row
    // Whether a live row belongs under the applied filters (none: every row does); an upsert of
    // one that does not removes its key.
    std::function<bool(const Row&, const ScreenFilters&)> matches{};
    // Connects the screen's one delivery path to its live feed; released with the screen.
    std::function<LiveSubscription(std::function<void(LiveChange<Row>)> deliver)> subscribe{};
};

// A list screen of `Row`: the frame of ListScreenCore over a keyed live list. Pages come through
// a PagedListLoader (a first page is a new list, later pages are appended without a reset); live
// changes come through `deliver` only, merge by key and never reset the table. The typed side
// only converts; the waits, toasts and exports live in ListScreenCore.
template <class Row>
class ListScreen : public ListScreenCore {
public:
    using Options = ListScreenOptions<Row>;
    // Live changes kept while a first page is awaited; the oldest give way beyond this.
    static constexpr std::size_t kLiveBufferCap = 10000;

    explicit ListScreen(Options options, QWidget* parent = nullptr)
        : ListScreenCore(frameOf(options), parent), m_fn(options.rows), m_exportText(std::move(options.exportText)),
          m_exportTextOnWorker(std::move(options.exportTextOnWorker)), m_totals(std::move(options.totals)),
          m_matches(std::move(options.matches)), m_readAllPages(options.readAllPages),
          m_loader(readingSource(std::move(options.source)), loaderOptions(options), this), m_core(&m_loader.core()) {
        attachTyped();
        if (options.subscribe) {
            QPointer<ListScreen> self(this);
            m_subscription = options.subscribe([self](LiveChange<Row> change) {
                if (self)
                    self->deliver(std::move(change));
            });
        }
    }
    ~ListScreen() override {
        detachTyped();
        m_subscription.release();
    }

    // The one path of live changes. Idempotent; while a first page is awaited the changes wait
    // and are applied over it; before any list, and on a closed screen, they are dropped.
    void deliver(LiveChange<Row> change) {
        if (isClosed())
            return;
        if (awaitingSnapshot()) {
            if (m_buffer.size() >= kLiveBufferCap)
                m_buffer.pop_front();
            m_buffer.push_back(std::move(change));
            return;
        }
        if (!m_live)
            return; // no list yet: the first page, asked for later, has it
        apply(std::move(change));
        rowsChanged();
    }

    const LiveTableRows<Row>* rows() const { return m_live.get(); }
    // Which held rows are shown (a tab of the book); the rows stay held, the table chooses again.
    void setRowFilter(std::function<bool(const Row&)> filter) {
        m_fn.filter = filter;
        if (m_live)
            m_live->setFilter(std::move(filter));
        rowsChanged();
    }
    ShownRows<Row> shownRows() const { return ShownRows<Row>(table()->model(), m_live.get()); }
    bool isSubscribed() const { return m_subscription.isActive(); }

    // A read of rows outside the paging (a quiet resync of the first page): open it before the
    // request is sent and hand its rows to `takeRead`. Rows whose keys changed live meanwhile
    // keep what the live path made of them (a removed row stays removed), rows outside the
    // applied filters leave the list, and a read opened on another list (before a first page
    // replaced it, or before any) brings nothing.
    LiveRead openRead() { return m_live ? m_live->openRead() : LiveRead(); }
    void takeRead(LiveRead read, std::vector<Row> rows) {
        if (isClosed() || !m_live || !m_live->isReadOf(read))
            return;
        std::vector<Row> kept;
        for (Row& row : rows) {
            if (read.changedSince(m_fn.rowKey(row)))
                continue;
            if (m_matches && !m_matches(row, appliedFilters()))
                m_live->remove(m_fn.rowKey(row));
            else
                kept.push_back(std::move(row));
        }
        m_live->takeRead(read, std::move(kept), false);
        rowsChanged();
    }

protected:
    // A screen reads its first page after something happened (an action, a filter, a retry):
    // never from a request sent before that.
    QCoro::Task<bool> loadFirstPage(ScreenFilters filters) override {
        if (!m_readAllPages)
            return m_loader.reload(std::move(filters));
        return readEveryPage(QPointer<ListScreen>(this), std::move(filters));
    }
    QCoro::Task<bool> loadNextPage() override { return m_loader.loadMore(); }
    void cancelLoads() override { m_loader.cancel(); }
    PagedListCore& pagedCore() override { return *m_core; }
    const PagedListCore& pagedCore() const override { return *m_core; }
    int heldRows() const override { return m_live ? m_live->size() : 0; }
    QHash<QString, QString> computeTotals() const override {
        return m_totals ? m_totals(shownRows()) : QHash<QString, QString>();
    }
    QString exportText(int displayRow, const ViewTableColumn& column) const override {
        const Row& row = shownRows()[displayRow];
        return m_exportText ? m_exportText(row, column) : m_fn.cellBuilder(row, column).displayText();
    }
    ExportGather exportGatherer(const QList<ViewTableColumn>& columns) const override {
        if (!m_exportTextOnWorker)
            return {};
        auto text = m_exportTextOnWorker();
        auto rows = std::make_shared<std::vector<Row>>();
        const ShownRows<Row> shown = shownRows();
        rows->reserve(std::size_t(shown.size()));
        for (int i = 0; i < shown.size(); ++i)
            rows->push_back(shown[i]);
        return [rows, text = std::move(text), columns](const std::atomic<bool>& cancel,
                                                       const ExportProgressSink& progress) {
            constexpr int kStep = 1000;
            QList<QStringList> out;
            out.reserve(qsizetype(rows->size()));
            const int total = int(rows->size());
            for (int r = 0; r < total; ++r) {
                if (r % kStep == 0 && cancel.load(std::memory_order_relaxed))
                    break;
                QStringList texts;
                texts.reserve(columns.size());
                for (const ViewTableColumn& c : columns)
                    texts.append(text((*rows)[std::size_t(r)], c));
                out.append(std::move(texts));
                if (progress && (r + 1) % kStep == 0)
                    progress(r + 1, total);
            }
            return out;
        };
    }
    void snapshotSettled() override { replay(); }
    void releaseLive() override {
        m_subscription.release();
        m_buffer.clear();
    }

private:
    static QCoro::Task<bool> readEveryPage(QPointer<ListScreen> self, ScreenFilters filters) {
        auto first = self->m_loader.reload(std::move(filters));
        const bool shown = co_await first;
        if (!shown || !self)
            co_return false;
        auto rest = self->m_loader.loadAll();
        const bool ok = co_await rest;
        co_return ok;
    }
    // Every page is read with a LiveRead open on the list shown, so that a page answered before
    // a live change leaves that change standing.
    typename PagedListLoader<Row, ScreenFilters>::Source
    readingSource(typename PagedListLoader<Row, ScreenFilters>::Source source) {
        return [this, source = std::move(source)](ScreenFilters filters, int page) {
            m_pageRead = m_live ? m_live->openRead() : LiveRead();
            return source(std::move(filters), page);
        };
    }
    static ListScreenConfig frameOf(const Options& options) {
        ListScreenConfig frame = options.frame;
        frame.totalsRow = bool(options.totals);
        return frame;
    }
    typename PagedListLoader<Row, ScreenFilters>::Options loaderOptions(const Options& options) {
        typename PagedListLoader<Row, ScreenFilters>::Options o;
        o.pageSize = options.pageSize;
        o.pageCap = options.pageCap;
        o.queryKey = [](const ScreenFilters& f) { return f.key(); };
        o.keepRows = false; // the live list holds them
        o.rowKey = options.rows.rowKey;
        o.onPage = [this](const std::vector<Row>& page, bool replace) { showPage(page, replace); };
        return o;
    }
    void showPage(const std::vector<Row>& page, bool replace) {
        if (replace || !m_live) {
            m_pageRead.close();
            m_live = std::make_shared<LiveTableRows<Row>>(std::vector<Row>(page), m_fn);
            showRows(m_live);
            replay();
            return;
        }
        m_live->takeRead(m_pageRead, std::vector<Row>(page), true);
        rowsChanged();
    }
    // What waited for the first page goes over the list shown (dropped when there is none).
    void replay() {
        auto waiting = std::exchange(m_buffer, {});
        if (!m_live)
            return;
        for (auto& change : waiting)
            apply(std::move(change));
        rowsChanged();
    }
    // A row that comes or goes live moves the server's count with it, so that the record count
    // follows the rows (a deleted trade is one fewer); a repeated message moves nothing.
    void apply(LiveChange<Row> change) {
        if (auto* row = std::get_if<Row>(&change)) {
            const QString key = m_fn.rowKey(*row);
            if (m_matches && !m_matches(*row, appliedFilters())) {
                if (m_live->remove(key))
                    m_core->shiftTotal(-1);
            } else {
                const bool isNew = m_live->find(key) == nullptr;
                m_live->upsert(std::move(*row));
                if (isNew)
                    m_core->shiftTotal(1);
            }
        } else {
            if (m_live->remove(std::get<LiveRemoval>(change).key))
                m_core->shiftTotal(-1);
            m_core->noteRemoval(); // the server's later pages may have moved back
        }
    }

    typename LiveTableRows<Row>::Functions m_fn;
    std::function<QString(const Row&, const ViewTableColumn&)> m_exportText;
    std::function<std::function<QString(const Row&, const ViewTableColumn&)>()> m_exportTextOnWorker;
    std::function<QHash<QString, QString>(const ShownRows<Row>&)> m_totals;
    std::function<bool(const Row&, const ScreenFilters&)> m_matches;
    std::shared_ptr<LiveTableRows<Row>> m_live;
    std::deque<LiveChange<Row>> m_buffer;
    bool m_readAllPages = false;
    LiveRead m_pageRead; // open while a page is read over the list shown
    PagedListLoader<Row, ScreenFilters> m_loader;
    PagedListCore* m_core;
    LiveSubscription m_subscription;
};

} // namespace brakenvale
