#include "core/utils/worker_pool.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/view_data_table_model.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>

using namespace brakenvale;

namespace {

struct LiveQuote {
    QString symbol;
    double ltp = 0;
    qint64 qty = 1;
};

using Rows = LiveTableRows<LiveQuote>;

QList<ViewTableColumn> liveColumns() {
    return {ViewTableColumn{.id = "symbol", .label = "SYMBOL", .width = 120},
            ViewTableColumn{.id = "ltp", .label = "LTP", .width = 90, .numeric = true},
            ViewTableColumn{.id = "qty", .label = "QTY", .width = 90, .numeric = true}};
}

Rows::Functions liveFunctions(bool onlyHeld = false) {
    Rows::Functions fn;
    fn.rowKey = [](const LiveQuote& q) { return q.symbol; };
    fn.cellBuilder = [](const LiveQuote& q, const ViewTableColumn& c) {
        if (c.id == "symbol")
            return CellContent::textCell(q.symbol);
        return CellContent::numberCell(c.id == "ltp" ? q.ltp : double(q.qty));
    };
    fn.sortValue = [](const LiveQuote& q, const QString& id) -> SortValue {
        return id == "symbol" ? SortValue(q.symbol) : SortValue(q.ltp);
    };
    if (onlyHeld)
        fn.filter = [](const LiveQuote& q) { return q.qty > 0; };
    return fn;
}

// The model's signals as short texts, in the order they came.
struct SignalLog {
    QStringList lines;
    explicit SignalLog(ViewDataTableModel& m) {
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeInserted, [this](const QModelIndex&, int a, int b) {
            lines << QStringLiteral("ins %1-%2").arg(a).arg(b);
        });
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, [this](const QModelIndex&, int a, int b) {
            lines << QStringLiteral("rem %1-%2").arg(a).arg(b);
        });
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeMoved,
                         [this](const QModelIndex&, int a, int, const QModelIndex&, int to) {
                             lines << QStringLiteral("mov %1>%2").arg(a).arg(to);
                         });
        QObject::connect(&m, &QAbstractItemModel::modelAboutToBeReset, [this] { lines << "reset"; });
        QObject::connect(&m, &QAbstractItemModel::layoutAboutToBeChanged, [this] { lines << "layout"; });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            const QString rows = a.row() == b.row() ? QString::number(a.row())
                                                    : QStringLiteral("%1-%2").arg(a.row()).arg(b.row());
            lines << QStringLiteral("chg %1:%2-%3").arg(rows).arg(a.column()).arg(b.column());
        });
        QObject::connect(&m, &ViewDataTableModel::rowsAppended,
                         [this](int a, int b) { lines << QStringLiteral("page %1>%2").arg(a).arg(b); });
    }
};

QStringList keys(const ViewDataTableModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.rowKey(r);
    return out;
}

void paintAll(const ViewDataTableModel& m) {
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            (void)m.cellAt(r, c);
}

// Keyed rows shown by a model under the model tester, every cell painted once.
struct PaintedRows {
    explicit PaintedRows(std::vector<LiveQuote> initial)
        : rows(std::make_shared<Rows>(std::move(initial), liveFunctions())) {
        model.setColumns(liveColumns());
        model.setRows(rows, 1);
        paintAll(model);
    }
    std::shared_ptr<Rows> rows;
    ViewDataTableModel model{};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// One step of a case: an upsert ("+KEY ltp qty"), a removal ("-KEY"), a page ("page"
// with `page`), a new filter ("filter"), or the frame ("flush").
struct Step {
    QString op;
    LiveQuote quote{};
    std::vector<LiveQuote> page{};
};

// Rows A0.. (offset 0) or P0.. (offset 5) with prices 10, 20, ... plus the offset.
std::vector<LiveQuote> spread(int offset, int n) {
    std::vector<LiveQuote> out;
    for (int i = 0; i < n; ++i)
        out.push_back({QStringLiteral("%1%2").arg(offset ? "P" : "A").arg(i), 10.0 * (i + 1) + offset});
    return out;
}

QStringList interleaved(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("A%1").arg(i) << QStringLiteral("P%1").arg(i);
    return out;
}

struct Case {
    const char* name;
    std::optional<QString> sortColumn;
    bool ascending;
    bool onlyHeld;
    std::vector<LiveQuote> initial;
    std::vector<Step> steps;
    QStringList signalLines;
    QStringList finalKeys;
};

} // namespace

TEST(LiveTableRowsTest, KeyedChangesGiveExactRangesInTheCurrentOrder) {
    const std::vector<LiveQuote> abc{{"A", 10}, {"B", 20}, {"C", 30}};
    const Case cases[] = {
        {"unsorted: insert appends, remove by key, a repeated message is silent",
         std::nullopt, true, false, abc,
         {{"+", {"D", 5}}, {"-", {"A"}}, {"+", {"B", 20}}, {"+", {"B", 21}}, {"flush"}},
         {"ins 3-3", "rem 0-0", "chg 0:1-1"}, {"B", "C", "D"}},
        {"ascending: inserts land in place; rows that a new sort value shifted repaint at the frame",
         QString("ltp"), true, false, abc,
         {{"+", {"D", 25}}, {"+", {"A", 35}}, {"+", {"C", 15}}, {"-", {"B"}}, {"flush"}},
         {"ins 2-2", "rem 1-1", "chg 0-2:0-2", "chg 0:1-1", "chg 2:1-1"}, {"C", "D", "A"}},
        {"descending page: one insert per run, then one page signal",
         QString("ltp"), false, false, abc,
         {{"page", {}, {{"F", 40}, {"G", 15}, {"H", 12}, {"E", 5}, {"B", 22}}}, {"flush"}},
         {"ins 0-0", "ins 3-4", "ins 6-6", "page 3>7", "chg 2:1-1"}, {"F", "C", "B", "G", "H", "A", "E"}},
        {"unsorted page: one range at the end; a known key is replaced in place",
         std::nullopt, true, false, abc,
         {{"page", {}, {{"D", 1}, {"B", 2}, {"E", 3}}}, {"flush"}},
         {"ins 3-4", "page 3>5", "chg 1:1-1"}, {"A", "B", "C", "D", "E"}},
        {"a page spread over many places: one range at the end, then a layout change",
         QString("ltp"), true, false, spread(0, 10),
         {{"page", {}, spread(5, 10)}},
         {"ins 10-19", "layout", "page 10>20"}, interleaved(10)},
        {"equal sort values keep arrival order",
         QString("ltp"), true, false, {{"A", 10}, {"B", 10}},
         {{"+", {"C", 10}}, {"+", {"D", 5}}, {"+", {"A", 10}}},
         {"ins 2-2", "ins 0-0"}, {"D", "A", "B", "C"}},
        {"filter: a row that stops passing leaves, and comes back to its place",
         std::nullopt, true, true, abc,
         {{"+", {"B", 20, 0}}, {"+", {"X", 1, 0}}, {"+", {"B", 20, 3}}, {"-", {"X"}}},
         {"rem 1-1", "ins 1-1"}, {"A", "B", "C"}},
        {"removing an unknown key does nothing", std::nullopt, true, false, abc,
         {{"-", {"Z"}}, {"flush"}}, {}, {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = std::make_shared<Rows>(c.initial, liveFunctions(c.onlyHeld));
        ViewDataTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setColumns(liveColumns());
        model.setSort(c.sortColumn, c.ascending);
        model.setRows(rows, 1);
        paintAll(model);
        SignalLog log(model);
        for (const auto& step : c.steps) {
            if (step.op == "+")
                rows->upsert(step.quote);
            else if (step.op == "-")
                rows->remove(step.quote.symbol);
            else if (step.op == "page")
                rows->appendPage(step.page);
            else if (step.op == "flush")
                model.flushPendingChanges();
        }
        EXPECT_EQ(log.lines, c.signalLines);
        EXPECT_EQ(keys(model), c.finalKeys);
    }
}

// Random upserts, removals and pages against a reference order, with the model tester
// checking every signal: the order is always the sort order, ties in arrival order.
TEST(LiveTableRowsTest, RandomChangesKeepTheSortedOrderWithoutAReset) {
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        std::mt19937 rng(ascending ? 11 : 12);
        auto rows = std::make_shared<Rows>(std::vector<LiveQuote>{}, liveFunctions(true));
        ViewDataTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setColumns(liveColumns());
        model.setSort(QString("ltp"), ascending);
        model.setRows(rows, 1);
        SignalLog log(model);
        std::map<QString, std::pair<LiveQuote, qint64>> reference; // key -> row, arrival
        qint64 arrival = 0;
        const auto key = [&] { return QStringLiteral("K%1").arg(rng() % 60); };
        for (int i = 0; i < 600; ++i) {
            const int op = int(rng() % 10);
            if (op < 6) {
                LiveQuote q{key(), double(rng() % 20), qint64(rng() % 4)};
                if (!reference.contains(q.symbol))
                    reference[q.symbol].second = arrival++;
                reference[q.symbol].first = q;
                rows->upsert(q);
            } else if (op < 8) {
                const QString k = key();
                EXPECT_EQ(rows->remove(k), reference.erase(k) == 1);
            } else {
                std::vector<LiveQuote> page;
                for (int n = 0; n < 5; ++n) {
                    LiveQuote q{key(), double(rng() % 20), 1};
                    if (!reference.contains(q.symbol))
                        reference[q.symbol].second = arrival++;
                    reference[q.symbol].first = q;
                    page.push_back(q);
                }
                rows->appendPage(page);
            }
            if (i % 7 == 0)
                paintAll(model);
        }
        model.flushPendingChanges();
        std::vector<std::pair<LiveQuote, qint64>> shown;
        for (const auto& [k, v] : reference)
            if (v.first.qty > 0)
                shown.push_back(v);
        std::sort(shown.begin(), shown.end(), [&](const auto& a, const auto& b) {
            if (a.first.ltp != b.first.ltp)
                return ascending ? a.first.ltp < b.first.ltp : a.first.ltp > b.first.ltp;
            return a.second < b.second;
        });
        QStringList expected;
        for (const auto& s : shown)
            expected << s.first.symbol;
        EXPECT_EQ(keys(model), expected);
        EXPECT_FALSE(log.lines.contains("reset"));
        for (int r = 0; r < model.rowCount(); ++r)
            EXPECT_EQ(model.data(model.index(r, 1)).toDouble(), rows->find(model.rowKey(r))->ltp);
        EXPECT_EQ(model.displayRowOfKey("nope"), -1);
    }
}

TEST(LiveTableRowsTest, ANewSortIsALayoutChangeAndANewFilterANewList) {
    auto rows = std::make_shared<Rows>(std::vector<LiveQuote>{{"A", 10}, {"B", 30}, {"C", 20}}, liveFunctions());
    ViewDataTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setColumns(liveColumns());
    model.setRows(rows, 1);
    const QPersistentModelIndex b = model.index(1, 0);
    SignalLog log(model);
    model.setSort(QString("ltp"), false);
    EXPECT_EQ(keys(model), QStringList({"B", "C", "A"}));
    EXPECT_EQ(b.row(), 0) << "persistent indexes follow their rows";
    rows->setFilter([](const LiveQuote& q) { return q.ltp < 25; });
    EXPECT_EQ(keys(model), QStringList({"C", "A"}));
    EXPECT_EQ(log.lines, QStringList({"layout", "reset"}));
}

// A screen's own order: one moved row is a row move, a wider change one layout change, never a
// reset; a batch of in-place edits is one report at the frame.
TEST(LiveTableRowsTest, ArrangedOrderMovesRowsByKeyAndEditsReportOnce) {
    PaintedRows shown(spread(0, 5));
    auto& rows = shown.rows;
    ViewDataTableModel& model = shown.model;
    const QPersistentModelIndex a3 = model.index(3, 0);
    SignalLog log(model);
    struct Arrangement {
        const char* name;
        QStringList order;
        QStringList signalLines;
    };
    const Arrangement cases[] = {
        {"one row down", {"A1", "A2", "A0", "A3", "A4"}, {"mov 0>3"}},
        {"one row up", {"A3", "A1", "A2", "A0", "A4"}, {"mov 3>0"}},
        {"the same order: silent", {"A3", "A1", "A2", "A0", "A4"}, {}},
        {"two rows swapped apart: a layout change", {"A4", "A1", "A2", "A0", "A3"}, {"layout"}},
        {"unknown keys skipped, rows not named follow", {"Z9", "A0", "A1"}, {"layout"}},
    };
    for (const Arrangement& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        rows->arrange(c.order);
        EXPECT_EQ(log.lines, c.signalLines);
    }
    EXPECT_EQ(keys(model), QStringList({"A0", "A1", "A4", "A2", "A3"}));
    EXPECT_EQ(model.rowKey(a3.row()), QStringLiteral("A3")) << "persistent indexes follow their rows";
    rows->upsert({"A9", 1});
    EXPECT_EQ(keys(model).back(), QStringLiteral("A9")) << "a row added later comes last";

    log.lines.clear();
    std::vector<int> edited;
    for (const char* key : {"A1", "A2"}) {
        const int slot = rows->slotOfKey(QString::fromLatin1(key));
        rows->edit(slot).ltp += 1;
        edited.push_back(slot);
    }
    rows->changed(edited);
    rows->upsertMany({{"A0", 99}, {"B7", 3}});
    model.flushPendingChanges();
    EXPECT_EQ(log.lines, QStringList({"ins 6-6", "chg 0:1-1", "chg 1:1-1", "chg 3:1-1"}));
}

// An arrangement puts the shown rows in its order whether their numbers lie close together (every
// row shown) or far apart (most rows filtered out, keeping numbers between those shown).
TEST(LiveTableRowsTest, AnArrangementOrdersTheShownRowsWhetherFewOrAllAreShown) {
    for (const bool fewShown : {false, true}) {
        SCOPED_TRACE(fewShown ? "three of twenty shown" : "every row shown");
        std::vector<LiveQuote> initial = spread(0, 20);
        for (int i = 0; i < 20; ++i)
            initial[std::size_t(i)].qty = !fewShown || i % 7 == 0 ? 1 : 0;
        auto rows = std::make_shared<Rows>(std::move(initial), liveFunctions(true));
        ViewDataTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setColumns(liveColumns());
        model.setRows(rows, 1);
        QStringList reversed;
        for (int i = 19; i >= 0; --i)
            reversed << QStringLiteral("A%1").arg(i);
        rows->arrange(reversed);
        const QStringList expected = fewShown ? QStringList{"A14", "A7", "A0"} : reversed;
        EXPECT_EQ(keys(model), expected);
        rows->arrange({"A7"});
        EXPECT_EQ(keys(model).front(), QStringLiteral("A7")) << "the rows not named follow in their order";
        QStringList rest = expected;
        rest.removeAll(QStringLiteral("A7"));
        EXPECT_EQ(keys(model).mid(1), rest);
    }
}

// A read of rows opened before live changes hands back rows that may predate them: a row removed
// live stays removed and a newer live row is not overwritten; rows the live path did not touch
// are taken. The memory ends with the last open read.
TEST(LiveTableRowsTest, AReadAnsweredAfterLiveChangesLeavesThemStanding) {
    struct Case {
        const char* name;
        std::vector<std::string> live; // "-K" a removal, "+K price" an upsert, in order
        bool asPage;
        QStringList keys;              // the rows held afterwards, by key, sorted
        std::map<QString, double> ltp; // prices expected
    };
    const Case cases[] = {
        {"a removal is not revived", {"-A1"}, true, {"A0", "A2", "P0"}, {{"A0", 1}, {"A2", 3}}},
        {"a newer live row is not overwritten", {"+A1 77"}, false, {"A0", "A1", "A2", "P0"}, {{"A1", 77}, {"A2", 3}}},
        {"a row removed and added again keeps its live copy",
         {"-A2", "+A2 55"},
         true,
         {"A0", "A1", "A2", "P0"},
         {{"A2", 55}, {"A0", 1}}},
        {"a live row the read lacks stays", {"+Z9 9"}, false, {"A0", "A1", "A2", "P0", "Z9"}, {{"Z9", 9}}},
        {"nothing live: the read is taken", {}, true, {"A0", "A1", "A2", "P0"}, {{"A0", 1}, {"A1", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shared =
            std::make_shared<Rows>(std::vector<LiveQuote>{{"A0", 10}, {"A1", 20}, {"A2", 30}}, liveFunctions());
        ViewDataTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setColumns(liveColumns());
        model.setRows(shared, 1);
        LiveRead read = shared->openRead();
        for (const std::string& step : c.live) {
            const QString text = QString::fromStdString(step);
            if (text.startsWith('-'))
                shared->remove(text.mid(1));
            else
                shared->upsert({text.mid(1).section(' ', 0, 0), text.section(' ', 1).toDouble()});
        }
        shared->takeRead(read, {{"A0", 1}, {"A1", 2}, {"A2", 3}, {"P0", 4}}, c.asPage);
        EXPECT_FALSE(read.isOpen());
        QStringList held = keys(model);
        held.sort();
        EXPECT_EQ(held, c.keys);
        for (const auto& [key, price] : c.ltp) {
            ASSERT_NE(shared->find(key), nullptr) << key.toStdString();
            EXPECT_EQ(shared->find(key)->ltp, price) << key.toStdString();
        }
        // The read is over: a later read takes what the server says.
        LiveRead next = shared->openRead();
        shared->takeRead(next, {{"A1", 5}}, true);
        EXPECT_EQ(shared->find("A1")->ltp, 5);
    }
}

// Overlapping reads each judge by their own start; a read opened on other rows filters nothing;
// changes while no read is open are not remembered. 200 rounds of random interleavings.
TEST(LiveTableRowsTest, OverlappingReadsJudgeByTheirOwnStart) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Rows rows(spread(0, 6), liveFunctions());
        Rows other({}, liveFunctions());
        rows.remove("A5"); // no read open: forgotten at once
        LiveRead early = rows.openRead();
        const int before = int(rng() % 3);
        for (int i = 0; i < before; ++i)
            rows.remove(QStringLiteral("A%1").arg(i));
        LiveRead late = rows.openRead();
        rows.remove("A4");
        LiveRead foreign = other.openRead();
        // The early read may hold everything; the late one was read after the first removals.
        const std::vector<LiveQuote> earlyReply = spread(0, 6);
        std::vector<LiveQuote> lateReply(earlyReply.begin() + before, earlyReply.end());
        if (rng() % 2) {
            rows.takeRead(late, lateReply, true);
            rows.takeRead(early, earlyReply, true);
        } else {
            rows.takeRead(early, earlyReply, true);
            rows.takeRead(late, lateReply, true);
        }
        // Both reads predate the removal of A4; only the early one predates A0..A(before-1).
        EXPECT_EQ(rows.find("A4"), nullptr);
        for (int i = 0; i < before; ++i)
            EXPECT_EQ(rows.find(QStringLiteral("A%1").arg(i)), nullptr) << i;
        EXPECT_NE(rows.find("A5"), nullptr) << "removed before any read: the server's row is taken";
        rows.takeRead(foreign, {{"F0", 1}}, true);
        EXPECT_NE(rows.find("F0"), nullptr) << "another list's read filters nothing";
    }
}

// Thousands of shown rows (the order spans several of its blocks), grown by upserts and pages,
// then thinned out by removals, with sort changes on the way. A view's copy of the keys kept
// from the signals alone matches the model after every frame, which holds only when every
// reported insert, removal and move position is exact; the model tester checks each signal.
TEST(LiveTableRowsTest, ManyRowsKeepExactPositionsThroughGrowthAndRemovals) {
    std::mt19937 rng(23);
    std::vector<LiveQuote> initial;
    for (int i = 0; i < 3000; ++i)
        initial.push_back({QStringLiteral("K%1").arg(i), double(rng() % 1000), qint64(rng() % 4)});
    auto rows = std::make_shared<Rows>(initial, liveFunctions(true));
    ViewDataTableModel model;
    model.setColumns(liveColumns());
    model.setSort(QString("ltp"), true);
    model.setRows(rows, 1);

    QStringList shadow = keys(model);
    const auto reread = [&](int first, int last) {
        for (int r = first; r <= last; ++r)
            shadow[r] = model.rowKey(r);
    };
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&](const QModelIndex&, int a, int b) { shadow.remove(a, b - a + 1); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) {
        for (int r = a; r <= b; ++r)
            shadow.insert(r, model.rowKey(r));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                     [&](const QModelIndex&, int a, int b, const QModelIndex&, int to) {
                         const QStringList moved = shadow.mid(a, b - a + 1);
                         shadow.remove(a, b - a + 1);
                         const int at = to > a ? to - int(moved.size()) : to;
                         for (int i = 0; i < moved.size(); ++i)
                             shadow.insert(at + i, moved[i]);
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { reread(a.row(), b.row()); });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { shadow = keys(model); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { shadow = keys(model); });

    std::map<QString, std::pair<LiveQuote, qint64>> reference; // key -> row, arrival
    std::vector<QString> held;
    qint64 arrival = 0;
    for (const LiveQuote& q : initial) {
        reference[q.symbol] = {q, arrival++};
        held.push_back(q.symbol);
    }
    int fresh = 3000;
    std::optional<QString> sortColumn = QString("ltp");
    bool ascending = true;
    const auto store = [&](const LiveQuote& q) {
        if (!reference.contains(q.symbol)) {
            reference[q.symbol].second = arrival++;
            held.push_back(q.symbol);
        }
        reference[q.symbol].first = q;
    };
    const auto expected = [&] {
        std::vector<std::pair<LiveQuote, qint64>> shown;
        for (const auto& [k, v] : reference)
            if (v.first.qty > 0)
                shown.push_back(v);
        std::sort(shown.begin(), shown.end(), [&](const auto& a, const auto& b) {
            if (sortColumn == "ltp" && a.first.ltp != b.first.ltp)
                return (a.first.ltp < b.first.ltp) == ascending;
            if (sortColumn == "symbol" && a.first.symbol != b.first.symbol)
                return (a.first.symbol < b.first.symbol) == ascending;
            return a.second < b.second;
        });
        QStringList out;
        for (const auto& s : shown)
            out << s.first.symbol;
        return out;
    };
    const auto newQuote = [&] {
        return LiveQuote{QStringLiteral("N%1").arg(fresh++), double(rng() % 1000), qint64(1 + rng() % 3)};
    };
    // The tester walks every index on each signal: it watches the first steps, where rows cross
    // from block to block, and the last ones, where thinned-out blocks join.
    std::optional<QAbstractItemModelTester> tester;
    tester.emplace(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int largest = 0;
    bool growing = true;
    int step = 0;
    for (; step < 8000 && (growing || model.rowCount() >= RowOrder::kBlockSize / 4); ++step) {
        growing = growing && model.rowCount() < 3 * RowOrder::kBlockSize + 500;
        if (step == 300)
            tester.reset();
        if (!growing && !tester && model.rowCount() < RowOrder::kBlockSize / 2)
            tester.emplace(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const int op = int(rng() % 100);
        if (op < 40 && !held.empty()) {
            // A tick on a held row: it moves a little (now and then far), and now and then leaves
            // or comes back by the filter.
            LiveQuote q = reference[held[rng() % held.size()]].first;
            q.ltp = rng() % 10 == 0 ? double(rng() % 1000) : std::clamp(q.ltp + double(rng() % 11) - 5, 0.0, 999.0);
            if (rng() % 8 == 0)
                q.qty = q.qty > 0 ? 0 : 2;
            store(q);
            rows->upsert(q);
        } else if (op < (growing ? 70 : 42)) {
            const LiveQuote q = newQuote();
            store(q);
            rows->upsert(q);
        } else if (op < (growing ? 95 : 99)) {
            for (int n = growing ? 1 : 5; n > 0 && !held.empty(); --n) {
                const std::size_t at = rng() % held.size();
                EXPECT_TRUE(rows->remove(held[at]));
                reference.erase(held[at]);
                held[at] = held.back();
                held.pop_back();
            }
        } else if (op < 99) {
            std::vector<LiveQuote> page;
            for (int n = 0; n < 40; ++n)
                page.push_back(rng() % 4 || held.empty() ? newQuote() : reference[held[rng() % held.size()]].first);
            for (const LiveQuote& q : page)
                store(q);
            rows->appendPage(page);
        } else {
            const int pick = int(rng() % 4);
            sortColumn = pick == 0 ? std::nullopt : std::optional<QString>(pick == 3 ? "symbol" : "ltp");
            ascending = pick != 2;
            model.setSort(sortColumn, ascending);
        }
        if (step % 5 == 0) {
            const int from = model.rowCount() > 0 ? int(rng() % std::size_t(model.rowCount())) : 0;
            for (int r = from; r < std::min(model.rowCount(), from + 30); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    (void)model.cellAt(r, c);
            model.flushPendingChanges();
        }
        if (step % 10 == 0) {
            const QStringList now = keys(model);
            const auto wrong = std::mismatch(shadow.begin(), shadow.end(), now.begin(), now.end()).first;
            ASSERT_TRUE(shadow == now) << "step " << step << ": the view's copy differs from row "
                                       << (wrong - shadow.begin()) << " of " << now.size();
        }
        if (step % 250 == 0) {
            ASSERT_TRUE(keys(model) == expected()) << "step " << step << ": not in the sort order";
        }
        largest = std::max(largest, model.rowCount());
    }
    model.flushPendingChanges();
    EXPECT_TRUE(shadow == keys(model));
    EXPECT_TRUE(keys(model) == expected());
    EXPECT_GT(largest, 3 * RowOrder::kBlockSize) << "the order spanned several blocks";
    EXPECT_LT(model.rowCount(), RowOrder::kBlockSize / 4) << "and was thinned out again, step " << step;
    for (int r = 0; r < model.rowCount(); ++r) {
        ASSERT_EQ(model.displayRowOfKey(model.rowKey(r)), r);
        EXPECT_EQ(model.data(model.index(r, 1)).toDouble(), rows->find(model.rowKey(r))->ltp);
    }
}

// A list that grows one live row at a time never moves the rows it holds: a row's address stays
// while its key does, so growing never copies every row in one frame.
TEST(LiveTableRowsTest, GrowingNeverMovesTheRowsHeld) {
    auto rows = std::make_shared<Rows>(spread(0, 3), liveFunctions());
    ViewDataTableModel model;
    model.setColumns(liveColumns());
    model.setRows(rows, 1);
    const LiveQuote* first = rows->find("A0");
    ASSERT_NE(first, nullptr);
    for (int i = 3; i < 20000; ++i)
        rows->upsert({QStringLiteral("S%1").arg(i), double(i)});
    EXPECT_EQ(rows->find("A0"), first);
    EXPECT_EQ(rows->find("A0")->symbol, "A0");
    EXPECT_EQ(model.rowCount(), 20000);
}

namespace {

// Notes the thread on which the last row holding it let it go.
struct ReleaseNote {
    std::atomic<QThread*>* where;
    ~ReleaseNote() { where->store(QThread::currentThread()); }
};

struct NotedRow {
    QString key;
    std::shared_ptr<ReleaseNote> note;
};

} // namespace

// A screen of 50,000 rows closing would hold the UI thread while they are freed: a long list's
// rows, and the model's record of them, go on a worker; a short one's where it is.
TEST(LiveTableRowsTest, ALongListIsFreedOnAWorkerAndAShortOneInPlace) {
    for (const int count : {10, 5000}) {
        SCOPED_TRACE(count);
        std::atomic<QThread*> where{nullptr};
        {
            auto note = std::make_shared<ReleaseNote>(ReleaseNote{&where});
            std::vector<NotedRow> rows;
            for (int i = 0; i < count; ++i)
                rows.push_back({QString::number(i), note});
            note.reset();
            LiveTableRows<NotedRow>::Functions fn;
            fn.rowKey = [](const NotedRow& r) { return r.key; };
            fn.cellBuilder = [](const NotedRow& r, const ViewTableColumn&) { return CellContent::textCell(r.key); };
            auto model = std::make_unique<ViewDataTableModel>();
            model->setColumns(liveColumns());
            model->setRows(std::make_shared<LiveTableRows<NotedRow>>(std::move(rows), fn), 1);
            ASSERT_EQ(model->rowCount(), count);
            (void)model->cellAt(0, 0);
        }
        QCoreApplication::processEvents(); // what this thread hands over goes at its next turn
        workerPool()->waitForDone();
        ASSERT_NE(where.load(), nullptr);
        EXPECT_EQ(where.load() == QThread::currentThread(), count < 100);
    }
}

// A whole list made aside while the held rows stay shown, then taken in at once: held keys keep
// their slots and change in place, new keys take the free slots first, keys not named go, and the
// model hears of it without a reset. A set begun before a key came or went is refused whole.
TEST(LiveTableRowsTest, AStagedSetReplacesTheRowsAtOnceAndKeepsTheSlotsOfItsKeys) {
    PaintedRows shown(spread(0, 5));
    auto& rows = shown.rows;
    ViewDataTableModel& model = shown.model;
    rows->remove("A4"); // a free slot for the first new key
    const int a1 = rows->slotOfKey("A1"), a3 = rows->slotOfKey("A3"), freed = 4;

    Rows::Staged staged = rows->stage();
    bool held = false;
    const int s3 = staged.slotFor("A3", &held);
    EXPECT_TRUE(held);
    EXPECT_EQ(s3, a3);
    staged.put(s3, {"A3", 333});
    const int sb = staged.slotFor("B0", &held);
    EXPECT_FALSE(held);
    EXPECT_EQ(sb, freed) << "a new key takes the free slot first";
    staged.put(sb, {"B0", 1});
    const int sc = staged.slotFor("C0");
    EXPECT_EQ(sc, 5) << "then the slots after the last";
    staged.put(sc, {"C0", 2});
    staged.put(staged.slotFor("A1"), {"A1", 1});
    staged.put(staged.slotFor("A1"), {"A1", 111}); // staged again: the later row holds
    EXPECT_EQ(staged.slotFor("B0"), sb);
    EXPECT_EQ(keys(model), QStringList({"A0", "A1", "A2", "A3"})) << "the held rows show until it is taken in";
    EXPECT_EQ(rows->row(a3).ltp, 40);

    SignalLog log(model);
    ASSERT_TRUE(rows->takeStaged(std::move(staged)));
    model.flushPendingChanges();
    EXPECT_FALSE(log.lines.contains("reset"));
    EXPECT_EQ(keys(model), QStringList({"A1", "A3", "B0", "C0"}));
    EXPECT_EQ(rows->slotOfKey("A1"), a1);
    EXPECT_EQ(rows->slotOfKey("A3"), a3);
    EXPECT_EQ(rows->slotOfKey("A0"), -1);
    EXPECT_EQ(rows->row(a1).ltp, 111);
    EXPECT_EQ(model.cellAt(1, 1), CellContent::numberCell(333)) << "a painted row's cells are built again";
    EXPECT_EQ(rows->row(rows->slotOfKey("C0")).ltp, 2);

    // Begun, then a key comes: refused, nothing changes.
    Rows::Staged late = rows->stage();
    late.put(late.slotFor("A1"), {"A1", 5});
    rows->upsert({"D0", 4});
    EXPECT_FALSE(rows->takeStaged(std::move(late)));
    EXPECT_EQ(keys(model), QStringList({"A1", "A3", "B0", "C0", "D0"}));
    EXPECT_EQ(rows->row(a1).ltp, 111);
    // Staged for other rows: refused.
    Rows other(spread(0, 1), liveFunctions());
    EXPECT_FALSE(rows->takeStaged(other.stage()));
}
