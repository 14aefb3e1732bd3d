#pragma once

#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/widgets/desktop/screens/live_subscription.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/sort_order.h"
#include "core/widgets/desktop/table/view_data_table_model.h"

#include <QScopeGuard>
#include <QSet>

#include <deque>
#include <map>
#include <memory>
#include <variant>

namespace brakenvale {

// A live removal of the row with `key`.
struct LiveRemoval {
    QString key{};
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
    // A column's export text where its cell shows none (a painted cell); every other column
    // exports the cell's text as the table shows it.
    std::function<QString(const Row&, const ViewTableColumn&)> exportText{};
    // Makes, on this thread as an export starts, a text function that holds only values (a
    // snapshot of what the texts are priced against), so that the rows shown are copied and
    // their texts gathered on a worker thread. None: `exportText` on this thread.
    std::function<std::function<QString(const Row&, const ViewTableColumn&)>()> exportTextOnWorker{};
    // The most rows one local export reads through `source` and writes.
    int exportRowCap = ListScreenCore::kExportRowCap;
    std::function<QHash<QString, QString>(const ShownRows<Row>&)> totals{};  // none: no totals row
    // Whether a live row belongs under the applied filters (none: every row does); an upsert of
    // one that does not removes its key.
    std::function<bool(const Row&, const ScreenFilters&)> matches{};
    // Where a live row of a key not held yet lands (unsorted, or among equal sort values): the
    // books' rule by default, newest first.
    LiveRowPlace newLiveRows = kBookLiveRowPlace;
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
          m_localSort(!options.frame.table.onSort && bool(options.rows.sortValue)),
          m_exportRowCap(std::max(1, options.exportRowCap)), m_pageSource(options.source),
          m_loader(readingSource(std::move(options.source)), loaderOptions(options), this), m_core(&m_loader.core()) {
        m_fn.newLiveRows = options.newLiveRows;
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
    bool exportReadsMore() const override {
        const PagedListStatus& s = m_core->status();
        if (!m_live || !s.hasMore || s.pagesLoaded < 1)
            return false;
        // The server's count says every row is held already.
        return !s.totalCount || heldRows() < *s.totalCount;
    }
    QCoro::Task<typename ListScreenCore::ExportRows> exportRows(QList<ViewTableColumn> columns,
                                                                std::shared_ptr<const std::atomic<bool>> cancel,
                                                                std::shared_ptr<ExportWake> wake,
                                                                ExportReadProgress progress) override {
        return readExportRows(QPointer<ListScreen>(this), std::move(columns), std::move(cancel), std::move(wake),
                              std::move(progress));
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
    using ExportRows = typename ListScreenCore::ExportRows;
    using ExportText = std::function<QString(const Row&, const ViewTableColumn&)>;
    // Pages an export's read asks for ahead of the one it takes next.
    static constexpr int kExportPagesAhead = 4;
    // What an export holds between its reading and its texts: the rows shown, copied (they
    // share their data with the table's), and the texts of the rows read from the server, made
    // as each page comes so that no copy of those rows is kept (at 50,000 rows it would be the
    // export's largest part), with their sort values when the table sorts.
    struct ExportStore {
        std::vector<Row> shown{};
        QList<QStringList> read{};
        std::vector<SortValue> readKeys{};
    };
    // The table's sort as the export starts (none: the table keeps the rows' order).
    struct ExportSort {
        QString column{};
        bool ascending = true;
        std::function<SortValue(const Row&, const QString&)> value;
    };
    static QStringList exportTexts(const Row& row, const ExportText& text, const QList<ViewTableColumn>& columns) {
        QStringList texts;
        texts.reserve(columns.size());
        for (const ViewTableColumn& c : columns)
            texts.append(text(row, c));
        return texts;
    }
    // The rows of an export: those shown, copied now in the table's order, then (when the list
    // shown is not all of it) the server's later pages of the applied filters, each record once
    // (a row held already keeps what is shown of it), the rows the table's filter hides left out,
    // put in the table's sort with the rows shown, which keep their order among equals.
    static QCoro::Task<ExportRows> readExportRows(QPointer<ListScreen> self, QList<ViewTableColumn> columns,
                                                  std::shared_ptr<const std::atomic<bool>> cancel,
                                                  std::shared_ptr<ExportWake> wake, ExportReadProgress progress) {
        ExportRows out;
        out.bound = self->m_exportRowCap;
        auto store = std::make_shared<ExportStore>();
        const ShownRows<Row> shown = self->shownRows();
        store->shown.reserve(std::size_t(shown.size()));
        for (int i = 0; i < shown.size(); ++i)
            store->shown.push_back(shown[i]);
        // The texts are made as the export starts (a snapshot of what they are priced against).
        ExportText text;
        if (self->m_exportTextOnWorker) {
            text = self->m_exportTextOnWorker();
            out.textsOnWorker = true;
        } else {
            // An export carries the values as the table shows them: each column's cell text; the
            // screen's own export text serves a column whose cell shows none (one it paints).
            text = [cell = self->m_fn.cellBuilder, own = self->m_exportText](const Row& row, const ViewTableColumn& c) {
                QString shown = cell(row, c).displayText();
                if (shown.isEmpty() && own)
                    return own(row, c);
                return shown;
            };
        }
        std::optional<ExportSort> sort;
        if (const std::optional<QString> column = self->table()->activeSortColumn(); column && self->m_localSort)
            sort = ExportSort{*column, self->table()->activeSortAscending(), self->m_fn.sortValue};
        std::vector<int> order;
        if (self->exportReadsMore()) {
            out.readMore = true;
            auto read = readRest(self, store, text, columns, sort, cancel, wake, progress, out);
            co_await read;
            if (!self || cancel->load() || out.failure)
                co_return out;
            if (sort && !store->read.isEmpty()) {
                auto sorting = tableOrder(self, store, *sort, cancel);
                order = co_await sorting;
                if (!self || cancel->load())
                    co_return out;
            }
        }
        out.count = int(store->shown.size()) + int(store->read.size());
        out.held = store;
        // Each row is let go of once its texts are made, so that the rows and their texts are
        // not both held whole.
        out.texts = [store, order = std::move(order), text = std::move(text), columns](int index) {
            const int at = order.empty() ? index : order[std::size_t(index)];
            const int shownCount = int(store->shown.size());
            if (at >= shownCount)
                return std::move(store->read[at - shownCount]);
            Row& row = store->shown[std::size_t(at)];
            QStringList texts = exportTexts(row, text, columns);
            if constexpr (std::is_default_constructible_v<Row> && std::is_move_assignable_v<Row>)
                row = Row();
            return texts;
        };
        co_return out;
    }
    // The pages after those loaded, their rows' texts added to `store`, until the server's last
    // page, a page that brings no record new to the export, or the export's bound.
    static QCoro::Task<> readRest(QPointer<ListScreen> self, std::shared_ptr<ExportStore> store, ExportText text,
                                  QList<ViewTableColumn> columns, std::optional<ExportSort> sort,
                                  std::shared_ptr<const std::atomic<bool>> cancel, std::shared_ptr<ExportWake> wake,
                                  ExportReadProgress progress, ExportRows& out) {
        const auto source = self->m_pageSource;
        const ScreenFilters filters = self->appliedFilters();
        const auto rowKey = self->m_fn.rowKey;
        const auto shows = self->m_fn.filter;
        const int pageSize = std::max(1, self->m_core->pageSize());
        const int bound = self->m_exportRowCap;
        const PagedListStatus status = self->m_core->status();
        // Every record held, shown or not: a page read again brings none of them twice. A
        // broker's 50,000 keys are let go of on a worker.
        QSet<QString> known;
        auto letKnownGo = qScopeGuard([&known] { letGoOffThreadIfLong(known, std::size_t(known.size())); });
        const LiveTableRows<Row>& live = *self->m_live;
        known.reserve(live.size());
        for (int slot = 0; slot < live.rowCount(); ++slot)
            if (live.hasRow(slot))
                known.insert(live.rowKey(slot));
        out.serverTotal = status.totalCount;
        // Pages are asked for a few ahead while the server's count says they exist, and taken in
        // their order; pages asked for past the end of the read are dropped when they come.
        using Arrival = std::shared_ptr<std::optional<Result<ListPage<Row>>>>;
        std::map<int, Arrival> asked;
        int nextAsk = status.pagesLoaded + 1;
        int lastRead = status.pagesLoaded;
        bool fell = false;            // the server's count fell between two pages
        std::optional<int> sweepNext; // the next page read again, going down
        for (int page = status.pagesLoaded + 1;;) {
            if (int(known.size()) + pageSize > bound) {
                out.cutShort = true;
                co_return;
            }
            const int reading = sweepNext.value_or(page);
            if (sweepNext) {
                asked.emplace(reading, std::make_shared<std::optional<Result<ListPage<Row>>>>());
                fetchPage(source, filters, reading, asked.at(reading), wake);
            } else {
                const int lastKnown =
                    out.serverTotal ? (*out.serverTotal + pageSize - 1) / pageSize : page; // none: one at a time
                while (nextAsk <= page || (nextAsk < page + kExportPagesAhead && nextAsk <= lastKnown)) {
                    auto arrival = std::make_shared<std::optional<Result<ListPage<Row>>>>();
                    asked.emplace(nextAsk, arrival);
                    fetchPage(source, filters, nextAsk, arrival, wake);
                    ++nextAsk;
                }
            }
            // Each page is awaited apart, so that a cancel ends the wait at once (its reply, when
            // it comes, is dropped).
            const Arrival arrived = asked.at(reading);
            asked.erase(reading);
            while (!*arrived && !cancel->load())
                co_await wake->next();
            if (!self || cancel->load())
                co_return;
            Result<ListPage<Row>> reply = std::move(**arrived);
            if (reply.isFailure()) {
                out.failure = reply.failure();
                co_return;
            }
            ListPage<Row>& got = reply.value();
            if (got.totalCount) {
                fell = fell || (out.serverTotal && *got.totalCount < *out.serverTotal);
                out.serverTotal = got.totalCount;
            }
            // New records of the server's page: by its keys when its rows leave some out.
            int fresh = 0;
            QSet<QString> freshKeys;
            if (got.serverKeys) {
                for (const QString& key : *got.serverKeys)
                    if (!known.contains(key)) {
                        known.insert(key);
                        freshKeys.insert(key);
                        ++fresh;
                    }
            }
            for (const Row& row : got.rows) {
                const QString key = rowKey(row);
                bool isNew = false;
                if (got.serverKeys) {
                    isNew = freshKeys.remove(key);
                } else if (!known.contains(key)) {
                    known.insert(key);
                    isNew = true;
                    ++fresh;
                }
                if (!isNew || (shows && !shows(row)))
                    continue;
                store->read.append(exportTexts(row, text, columns));
                if (sort)
                    store->readKeys.push_back(sort->value(row, sort->column));
            }
            if (progress) {
                const int expected = std::min(bound, std::max(out.serverTotal.value_or(0), int(known.size())));
                progress(int(known.size()), expected);
            }
            if (sweepNext) {
                if (--*sweepNext < 2)
                    co_return;
                continue;
            }
            lastRead = page;
            if (got.serverCount() > 0 && fresh > 0 && got.hasNextPage.value_or(got.serverCount() >= pageSize)) {
                ++page;
                continue;
            }
            // Rows went away on the server while the list was read (a live removal since its first
            // page, or a count that fell), so later rows may have moved back past an offset
            // unseen. They only move back: reading the pages again from the last but one down
            // meets them. Down to the second: the first is the screen's own, whose reply a source
            // may take the list's figures from.
            if ((fell || self->m_removalsSinceFirst > 0) && lastRead > 2) {
                sweepNext = lastRead - 1;
                continue;
            }
            co_return;
        }
    }
    // Reads one page into `arrived` and wakes the export's wait.
    static QCoro::Task<> fetchPage(typename PagedListLoader<Row, ScreenFilters>::Source source, ScreenFilters filters,
                                   int page, std::shared_ptr<std::optional<Result<ListPage<Row>>>> arrived,
                                   std::weak_ptr<ExportWake> wake) {
        auto asking = source(std::move(filters), page);
        Result<ListPage<Row>> reply = co_await asking;
        *arrived = std::move(reply);
        if (std::shared_ptr<ExportWake> waiting = wake.lock())
            waiting->wake();
    }
    // The places of the rows shown and read in the table's sort, the rows shown first among
    // equals (they come first, in the table's order, so their places among equal values keep it).
    static QCoro::Task<std::vector<int>> tableOrder(QPointer<ListScreen> self, std::shared_ptr<ExportStore> store,
                                                    ExportSort sort, std::shared_ptr<const std::atomic<bool>> cancel) {
        constexpr std::size_t kSlice = 4096;
        std::vector<SortValue> values;
        values.reserve(store->shown.size());
        for (std::size_t i = 0; i < store->shown.size(); ++i) {
            if (i > 0 && i % kSlice == 0) {
                co_await ListScreenCore::nextTurn();
                if (!self || cancel->load())
                    co_return std::vector<int>();
            }
            values.push_back(sort.value(store->shown[i], sort.column));
        }
        const std::size_t shownCount = values.size();
        std::vector<SortItem> items;
        items.reserve(shownCount + store->readKeys.size());
        for (std::size_t i = 0; i < shownCount; ++i)
            items.push_back(SortItem{&values[i], qint64(i), int(i)});
        for (std::size_t i = 0; i < store->readKeys.size(); ++i)
            items.push_back(SortItem{&store->readKeys[i], qint64(shownCount + i), int(shownCount + i)});
        // The values are plain and nothing else touches them until the order comes back.
        const bool ascending = sort.ascending;
        auto sorting = ListScreenCore::sortedOffThread(std::move(items), ascending);
        std::vector<int> order = co_await sorting;
        letGoOffThreadIfLong(store->readKeys, store->readKeys.size());
        co_return order;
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
        o.roomForEveryRow = options.readAllPages;
        o.rowKey = options.rows.rowKey;
        o.onPage = [this](const std::vector<Row>& page, bool replace) { showPage(page, replace); };
        return o;
    }
    void showPage(const std::vector<Row>& page, bool replace) {
        if (replace || !m_live) {
            m_removalsSinceFirst = 0;
            m_pageRead.close();
            m_live = std::make_shared<LiveTableRows<Row>>(std::vector<Row>(page), m_fn);
            if (m_readAllPages)
                m_live->expectRows(m_loader.expectedRows());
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
            ++m_removalsSinceFirst;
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
    bool m_localSort = false; // the table sorts the rows itself
    int m_exportRowCap = ListScreenCore::kExportRowCap;
    int m_removalsSinceFirst = 0; // live removals since the first page of the list shown
    typename PagedListLoader<Row, ScreenFilters>::Source m_pageSource; // as given, for exports
    LiveRead m_pageRead; // open while a page is read over the list shown
    PagedListLoader<Row, ScreenFilters> m_loader;
    PagedListCore* m_core;
    LiveSubscription m_subscription;
};

} // namespace brakenvale
