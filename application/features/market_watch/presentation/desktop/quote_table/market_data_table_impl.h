// The quote table's private state, shared by its building, input and widget units.
#pragma once

#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"

#include "core/themes/theme_colors.h"
#include "core/utils/let_go_off_thread.h"
#include "core/utils/number_format.h"
#include "core/utils/string_slot_index.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/paging_triggers.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_quote_overlay.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_row_flashes.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_drag.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_order.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brakenvale {

struct MarketDataTable::Impl {
    // Sizes and times of the grid's pointer and paging rules.
    static constexpr double kQuoteHeaderHeight = 30;
    static constexpr qint64 kDoubleClickMs = 400;
    static constexpr qint64 kLoadMoreThrottleMs = 250;
    static constexpr double kLoadMoreRemaining = 1700;
    static constexpr int kDragStartDistance = 4;

    Impl(MarketDataTable* owner, MarketWatchBloc& marketWatch, ArrangeSymbolBloc& columns, SymbolFontBloc& font,
         MarketDataTableOptions opts)
        : q(owner), bloc(marketWatch), arrangement(columns), fontBloc(font), options(std::move(opts)) {}

    MarketDataTable* q;
    MarketWatchBloc& bloc;
    ArrangeSymbolBloc& arrangement;
    SymbolFontBloc& fontBloc;
    MarketDataTableOptions options{};
    QElapsedTimer steady{};

    ViewDataTable* table = nullptr;
    std::shared_ptr<LiveTableRows<QuoteRow>> rows{};
    std::shared_ptr<QuoteTableLook> look = std::make_shared<QuoteTableLook>();
    QuoteTableOrder order{};
    QuoteRowFlashes flashes{};
    QList<QuoteFlashColumn> flashColumns{};
    QHash<QString, int> columnIndex{}; // place of each visible column
    // Each visible column's id and description by its place, resolved when the columns change.
    struct ShownColumn {
        QString id{};
        const QuoteColumnDescription* description = nullptr;
    };
    std::vector<ShownColumn> shownColumns{};
    // The place of a column the model hands a row: a column of the model's own list is known by
    // where it lies in it (its id shared with the shown one's), any other is looked up by id; -1
    // for a column not shown.
    int placeOf(const ViewTableColumn& column) const {
        const QList<ViewTableColumn>& inModel = table->model().columns();
        const auto at = quintptr(&column);
        const auto first = quintptr(inModel.constData());
        if (at >= first && at < first + quintptr(inModel.size()) * sizeof(ViewTableColumn)) {
            const std::size_t i = (at - first) / sizeof(ViewTableColumn);
            if (i < shownColumns.size() && shownColumns[i].id.constData() == column.id.constData())
                return int(i);
        }
        return columnIndex.value(column.id, -1);
    }
    std::vector<int> shownSlots{}; // the rows' slots in the live list, in display order
    // The instrument rows' slots by live-quote key: the first row of each key, and all the rows of
    // a key that has more than one (seldom: the rows' first slots hold the value in the hash).
    StringSlotIndex firstSlotByQuoteKey{}; // by the rows' own keys
    // The same for the watched rows alone (below): a quote of a key met for the first time is
    // looked for among a few hundred rows, in the cache, not among every row held.
    StringSlotIndex firstWatchedSlotByQuoteKey{};
    const QString& quoteKeyAt(int slot) const {
        static const QString none;
        return slot < rows->rowCount() && rows->hasRow(slot) ? rows->row(slot).quoteKey : none;
    }
    QHash<QString, std::vector<int>> slotsByManyRowQuoteKey{};
    // The same by the place of the key in the state's quote store, found once per key: a frame
    // reaches the rows of its changed quotes without a look-up by key. Cleared with the rows.
    struct QuoteSlots {
        int first = -1;     // the key's one watched row, or its first; -1: none
        bool known = false; // looked up by key already
        bool many = false;  // the key has more rows (all of them in slotsByManyRowQuoteKey)
    };
    std::vector<QuoteSlots> slotsByQuotePlace{};
    quint64 quotePlacesStore = 0;
    // By slot of the live list, one bit each (a few kilobytes for 100,000 rows, so that a tick
    // finds them in the cache): whether the model was given the row's cells (it keeps them and
    // compares them on every change), whether the row is watched (built, or on screen at a
    // state's quotes: the rows whose quotes are followed one by one), and whether a watched row's
    // live values lag the state's quotes. A quote of a row that is neither on screen nor built is
    // not written into the row: a watched row is marked behind, any other is not even looked
    // for, and the row takes the state's quote when its cells or colour are read (an unwatched
    // row becoming watched then), so that a tick off screen touches none of the row's memory.
    class SlotBits {
    public:
        bool test(int slot) const {
            const std::size_t at = std::size_t(slot) / 64;
            return at < m_words.size() && (m_words[at] >> (slot % 64)) & 1u;
        }
        void set(int slot) {
            const std::size_t at = std::size_t(slot) / 64;
            if (at >= m_words.size())
                m_words.resize(at + 1, 0);
            m_words[at] |= quint64(1) << (slot % 64);
        }
        void reset(int slot) {
            const std::size_t at = std::size_t(slot) / 64;
            if (at < m_words.size())
                m_words[at] &= ~(quint64(1) << (slot % 64));
        }
        void clear() { m_words.clear(); }

    private:
        std::vector<quint64> m_words;
    };
    SlotBits builtRows{};
    SlotBits watchedRows{};
    SlotBits behindRows{};
    bool lagging(int slot) const { return !watchedRows.test(slot) || behindRows.test(slot); }
    // The watched rows in the order they became watched, each with its key's slot in the quote
    // store of `watchedPlacesStore` (-1: none found yet, looked for again at the next quotes).
    // Where a state's quotes wrote more keys than there are watched rows (a broker's size, with
    // the rows on screen a few dozen among 100,000), the watched rows are visited and asked
    // whether their own quotes changed, so that a frame costs the rows on screen, not its ticks.
    struct WatchedRow {
        int slot = -1;
        int place = -1;
    };
    std::vector<WatchedRow> watchedList{};
    quint64 watchedPlacesStore = 0;
    // Makes an instrument row watched, its live values taken from `quotes` first.
    void watchRow(int slot, const LiveQuoteMap& quotes);
    // The live values of the row in `slot` taken from `quotes`, no flash.
    void takeQuote(int slot, const LiveQuoteMap& quotes);
    QuoteTableDrag drag{};
    // The shown rows' ids and spacer counts as the drag reads them, made once per order shown (a
    // pointer move over 100,000 rows makes no list of them) and kept for the next drag while the
    // same rows show.
    struct DragOrder {
        QList<MarketItem> of{};
        QMap<QString, int> spacers{};
        QStringList ids{};
        QList<int> spans{};
    };
    DragOrder dragOrderNow{};
    const DragOrder& dragOrder();
    QWidget* dragPreview = nullptr;

    // A rebuild of every row is made a share per turn of the event loop (buildShare) beside the
    // rows shown, which stay as they are, follow their quotes and take input until the new set is
    // complete and taken in at once (finishBuild). A newer state that changes the rows starts it
    // again; one that brings quotes or only another order does not: the rows take the state's
    // quotes when they are read, and the order in force when the set is taken in.
    static constexpr int kRowsPerShare = 2048;
    static constexpr qint64 kShareBudgetNs = 4'000'000;
    // The widths of the columns fitted to their texts, measured a share of rows at a time.
    struct FitProgress {
        size_t key = 0; // fitKey() when it began: the font, columns and titles it measures with
        std::vector<ShownColumn> columns{};
        std::vector<double> widths{};
        std::vector<QSet<QString>> seen{};
    };
    // The finished set's display order without the drag's gap: the slots shown, the places of the
    // spacer rows among them, the instrument rows' slots and places among them, and the order
    // they were laid out in.
    struct BuiltLayout {
        QList<MarketItem> sorted{};
        std::vector<int> places{};
        std::vector<int> display{};
        std::vector<int> others{};
        std::vector<int> instrumentSlots{};
        std::vector<int> instrumentAt{};
    };
    struct PendingBuild {
        quint64 generation = 0;
        LiveTableRows<QuoteRow>::Staged staged{};
        QList<MarketItem> items{}; // the state's rows it builds (by identity)
        QList<SymbolSetting> symbols{};
        LiveQuoteMap before{}; // the quotes the lagging rows shown lag
        qsizetype next = 0;    // the place in `items` of the next row to build
        std::vector<int> slotOfPlace{};
        // The spacer rows' slots, row after row: those of the row in place i from spacersFrom[i]
        // to spacersFrom[i + 1] (empty when no row has spacer rows).
        std::vector<int> spacerSlots{};
        std::vector<int> spacersFrom{};
        std::vector<int> topSpacers{};
        int gapSlot = -1;
        StringSlotIndex firstSlotByQuoteKey{};
        QHash<QString, std::vector<int>> slotsByManyRowQuoteKey{};
        std::optional<FitProgress> fit{};    // none: the widths fitted hold
        std::optional<BuiltLayout> layout{}; // laid out once every row is built
    };
    std::optional<PendingBuild> pending{};
    quint64 buildGeneration = 0;
    int rowsPerShare() const { return options.rowsPerShare > 0 ? options.rowsPerShare : kRowsPerShare; }
    bool building() const { return pending.has_value(); }
    // A rebuild of every row: at once for a short list or during a drag, else in shares.
    void requestRebuild(const LiveQuoteMap* before = nullptr);
    void startBuild(const LiveQuoteMap* before, bool fitInShares);
    // Builds the next rows of the pending build: `count` at most, and within `budgetNs` of thread
    // time when positive. True once every row is built.
    bool buildShare(qsizetype count, qint64 budgetNs);
    void continueBuild();
    void shareOnNextTurn();
    // Runs `next` on the next turn of the event loop while `job` is the one under way now. A posted
    // call, not a timer: posted events are taken on every turn of the loop, while a timer due at
    // once can wait behind timers that are always overdue. Input and timers still come between
    // two turns' shares.
    template <class Job>
    void onNextTurn(std::optional<Job> Impl::*job, void (Impl::*next)()) {
        QMetaObject::invokeMethod(
            q,
            [this, job, next, generation = (this->*job)->generation] {
                if ((this->*job) && (this->*job)->generation == generation)
                    (this->*next)();
            },
            Qt::QueuedConnection);
    }
    BuiltLayout layOut(const PendingBuild& p);
    // Whether `layout` is still the order in force (no sort came back meanwhile).
    bool layoutHolds(const BuiltLayout& layout);
    // The display order of the rows built, without the gap (as BuiltLayout has it): a drag opens,
    // moves and closes its gap there, and folds its row, with no row built again.
    std::vector<int> baseDisplay{};
    std::vector<int> baseOthers{};
    std::vector<int> instrumentAt{};
    // Puts the rows shown in their order with the drag's gap where it stands now (none: no gap row);
    // `rowsTakenIn` after a build, whose rows are arranged whatever the gap.
    void arrangeShown(bool rowsTakenIn);
    // The same for a change of the gap; while a build is under way, its finished set takes it.
    void placeGap();
    void finishBuild();
    // The display rows that are not instrument rows (spacers, the gap), ascending: the stripes
    // count the instrument rows alone.
    std::vector<int> otherRowsAt{};
    bool rowsFolded = false; // a row's height is not the default one (the dragged row)
    int foldedAt = -1;       // the display row folded last, and its key
    QString foldedKey{};

    MarketWatchData state{};
    bool hasState = false;
    // The display order of the last build, read through `shown` alone: a write through a
    // shared list would copy every row on the UI thread (some 14 ms at 100,000 rows) and part it
    // from the lists it is compared with by identity.
    QList<MarketItem> shownRows{};
    const QList<MarketItem>& shown = shownRows;
    void showRows(const QList<MarketItem>& rows);
    std::vector<int> shownPlaces{}; // their places in the state's rows, empty when not known
    // What the rows were last built from: the state's rows and catalogue.
    QList<MarketItem> builtFrom{};
    QList<SymbolSetting> builtSymbols{};
    int gridRows = 0; // grid rows of the last build
    QList<ColumnItem> visible{};
    QString columnsKey{};
    int resetCount = 0;
    double fontSize = 16;
    double rowHeight = 32;
    QHash<QString, double> fitWidths{};
    std::optional<size_t> fitHash{}; // of what the widths were fitted with besides the rows
    QList<MarketItem> fittedRows{};  // the rows they were fitted to (by identity)
    QList<QuoteTablePosition> positions{};
    bool showPositionIndicators = false;
    QuoteTableTypeAhead* typeAhead = nullptr;
    std::optional<bool> forcedDark{};
    bool shownOnce = false;

    int selectedSubIndex = 0;
    std::optional<qint64> lastTapAt{};
    std::optional<QString> lastTapId{};
    int lastTapSubIndex = -1;
    qint64 lastLoadMoreAt = std::numeric_limits<qint64>::min() / 2;
    std::optional<QPoint> pressAt{};
    std::optional<QString> pressedKey{};
    QTimer scrollAfterFrame{};
    // The rows out of view take a state's quotes a share at a time over the next frames, so a
    // flush of every row's quotes costs its frame only the rows on screen.
    QTimer quotesLater{};
    std::size_t laterCursor = 0; // place in shownSlots where the next share starts
    std::size_t laterLeft = 0;   // slots still to visit for the current state

    qint64 now() const { return options.nowMs ? options.nowMs() : steady.elapsed(); }
    ThemePalette themePalette() const { return forcedDark ? ThemePalette(*forcedDark) : table->themePalette(); }
    bool connected() const { return !options.priceConnected || options.priceConnected(); }
    int spacers(const QString& id) const { return state.expandedRowCounts.value(id, 0); }

    void onArrangement();
    void onFont();
    void onState();
    void applyColumns(bool force);
    // `before`: the quotes that rows marked behind lag (the state's own when none), which the
    // flashes of a rebuilt row compare against.
    // At once (a short list, a drag).
    void rebuildRows(const LiveQuoteMap* before = nullptr);
    // Whether the rows keep the order they show while their new sort is made on a worker (the
    // rows are put in its order once it is back).
    bool keepsShownOrderMeanwhile();
    // For a sort that changed only the order: the rows built (their live values, flashes and
    // watch) are put in the new order as they are, none built again. False, and nothing done,
    // where they have to be built (other rows or titles, spacer rows, a drag, rows still taking
    // a state's quotes).
    bool rearrangeRows();
    // `before`: the quotes of the state shown until now.
    void refreshQuotes(const LiveQuoteMap& before);
    // The same through the watched rows alone, `seen` the slots on screen (slotsOnScreen): for
    // `before` a version of the state's quotes' store.
    void refreshWatchedQuotes(const LiveQuoteMap& before, const std::vector<int>& seen);
    // The rows in the visible range (and a few around them) take the state's quotes now; those on
    // screen flash when `flash`.
    void refreshShownQuotes(bool flash);
    bool refreshQuote(int slot, qint64 t, bool up, bool seen);
    // A row read for its cells or colour: a row marked behind takes the quote of `quotes` first
    // (no flash: it was not on screen when its quote changed).
    void catchUp(const QuoteRow& row, const LiveQuoteMap& quotes);
    // The same with the row's quote in the state at hand (null when none).
    bool refreshQuoteTo(int slot, const MarketQuoteTick* quote, qint64 t, bool up, bool seen);
    // The cells of `row` that its live values, quote and flashes may have changed since they
    // were `was`, `wasQuoted`, `flashesWere` and `hlWas`.
    quint64 quoteColumns(const QuoteRow& row, const QuoteLiveValues& was, bool wasQuoted,
                         const QList<QuoteRow::CellFlash>& flashesWere, int hlWas) const;
    // Tells the model of the quotes that changed the rows of `slots`, then the rows again report
    // every cell.
    void quotesChanged(const std::vector<int>& slots);
    // `keyHash`: the hash of the change's key in the rows' key index, for a place not looked up yet.
    const QuoteSlots& slotsOfQuote(const LiveQuoteMap::Change& change, quint32 keyHash);
    // Whether the row of a change's quote place was looked up already.
    bool quotePlaceKnown(const LiveQuoteMap::Change& change) const;
    // Asks the processor for the row of a change ahead of its turn (for a place not looked up
    // yet, the row its key most likely has).
    void prefetchRowOf(const LiveQuoteMap::Change& change, quint32 keyHash) const;
    bool rowsOnScreen(int& first, int& last) const;
    std::vector<int> slotsOnScreen() const; // the source slots of the rows on screen, in slot order
    void refreshLater();
    QuoteRow instrumentRow(const MarketItem& item) const;
    void prepareRow(QuoteRow& row, const QuoteRow* before);
    // Folds the dragged row and unfolds the one folded before; no other row is visited.
    void applyRowHeights();
    size_t fitKey() const;
    FitProgress fitStart() const;
    void fitRows(FitProgress& fit, const QList<MarketItem>& items, qsizetype from, qsizetype to) const;
    void fitEnd(const FitProgress& fit, const QList<MarketItem>& items);
    void computeFitWidths();
    // Fits the columns to the rows' texts again: at once for a short list, else a share per turn
    // of the event loop (the widths fitted before show meanwhile), exact once every row is
    // measured. Nothing to do when the widths fitted hold, or a build under way measures them.
    void refitColumns();
    void continueFit();
    void fitOnNextTurn();
    struct PendingFit {
        quint64 generation = 0;
        FitProgress fit{};
        QList<MarketItem> items{}; // the rows measured (by identity)
        qsizetype next = 0;        // the place of the next row to measure
    };
    std::optional<PendingFit> pendingFit{};
    quint64 fitGeneration = 0;
    bool fitHolds(const QList<MarketItem>& items) const {
        return fitHash && *fitHash == fitKey() && fittedRows.isSharedWith(items);
    }
    QList<ViewTableColumn> tableColumns() const;
    // `displayRow`: the row's place on screen, which gives its stripe.
    std::optional<QColor> background(const QuoteRow& row, int displayRow) const;
    std::optional<double> netQtyFor(const MarketItem& item) const;

    // Keys and selection.
    bool handleKey(QKeyEvent* e);
    bool clipboardShortcut(QKeyEvent* e);
    int selectedIndex() const;
    void select(const QString& id, int sub, int index);
    void selectNext();
    void selectPrevious();
    void selectFirst();
    void selectLast();
    void scrollToCurrentIndex(int index);
    void scrollHorizontal(int dx);
    void onVerticalScroll();
    bool typeAheadKey(QKeyEvent* e);
    void requestMenuFromKeys();

    // Mouse.
    void rowTap(const QuoteRow& row);
    void rowRightClick(const QuoteRow& row, const QPoint& global);
    const QuoteRow* rowAt(const QPoint& viewportPos) const;
    bool viewportEvent(QEvent* e);
    void startDrag(const QuoteRow& row);
    void moveDrag(const QPoint& viewportPos);
    void finishDrag(const QPoint& viewportPos);
    void endDrag();
    double viewportTopInArea() const;
};

} // namespace brakenvale
