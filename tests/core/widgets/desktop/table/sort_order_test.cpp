// The table's orders of many rows against a plain stable sort by sortValueLess: random rows of
// every kind with ties, blanks and mixed kinds, both directions, straight and through the model.
#include "core/widgets/desktop/table/sort_order.h"
#include "core/widgets/desktop/table/view_data_table_model.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

using namespace brakenvale;

namespace {

// A pool small enough that values repeat: ties in every kind.
SortValue randomValue(std::mt19937& rng, const std::vector<int>& kinds) {
    // Several texts are the beginning of others or differ only in the fifth character, so
    // comparing just the first few characters cannot settle their order. One starts with a NUL
    // character, which must not end the text.
    static const QStringList texts{QString(),
                                   QStringLiteral(""),
                                   QStringLiteral("A"),
                                   QStringLiteral("a"),
                                   QStringLiteral("AB"),
                                   QStringLiteral("ABC"),
                                   QStringLiteral("ABCD"),
                                   QStringLiteral("ABCDE"),
                                   QStringLiteral("ABCDF"),
                                   QStringLiteral("ABCD\u00e9"),
                                   QString(QChar(0)) + QStringLiteral("Z"),
                                   QStringLiteral("SYM10"),
                                   QStringLiteral("SYM9"),
                                   QStringLiteral("\u00e9t\u00e9"),
                                   QStringLiteral("Zed")};
    // Negative and positive zero compare equal, and NaN is neither below nor above anything by the
    // plain operator, so both need a rule of their own in the sort.
    static const std::vector<double> numbers{-1e300,
                                             -2.5,
                                             -0.0,
                                             0.0,
                                             0.5,
                                             2.5,
                                             3,
                                             1e300,
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<double>::quiet_NaN()};
    // Both ends of the range are here, where comparing by subtraction would overflow.
    static const std::vector<qint64> integers{std::numeric_limits<qint64>::min(), -7, -1, 0, 1, 7, 1LL << 40,
                                              std::numeric_limits<qint64>::max()};
    const QDateTime base(QDate(2026, 3, 1), QTime(9, 15), Qt::UTC);
    // Picks one of the allowed kinds, then a value of it. Kind 0 has no case of its own and falls
    // to the default, a blank.
    switch (kinds[rng() % kinds.size()]) {
    case 1:
        return integers[rng() % integers.size()];
    case 2:
        return numbers[rng() % numbers.size()];
    case 3:
        return texts[qsizetype(rng() % texts.size())];
    case 4:
        // One in six is an invalid time; the others are five whole-hour steps from 07:15 to 11:15,
        // so many rows share a time.
        return rng() % 6 == 0 ? QDateTime() : base.addSecs(qint64(rng() % 5) * 3600 - 7200);
    default:
        return SortValue{};
    }
}

// The order as it is defined: by value (reversed when descending), equal values by tie, then
// by place.
std::vector<int> referenceOrder(const std::vector<SortValue>& values, const std::vector<qint64>& ties, bool ascending) {
    // Holds places in the values, not the values themselves, as the sorts under test return ids.
    std::vector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const SortValue& x = values[std::size_t(a)];
        const SortValue& y = values[std::size_t(b)];
        // Descending swaps the operands instead of reversing the finished order, so ties still
        // rise. Values 2, 5, 5 with ties 0, 1, 2 give 1, 2, 0 descending; a reversed ascending
        // order would give 2, 1, 0.
        if (ascending ? sortValueLess(x, y) : sortValueLess(y, x))
            return true;
        if (ascending ? sortValueLess(y, x) : sortValueLess(x, y))
            return false;
        // When the ties are equal too, neither row is less and the stable sort keeps the earlier
        // place first.
        return ties[std::size_t(a)] < ties[std::size_t(b)];
    });
    return order;
}

// One mix of rows to sort; the name appears in the message of a failed comparison.
struct OrderCase {
    const char* name;
    std::vector<int> kinds; // 0 none, 1 integer, 2 number, 3 text, 4 date-time
    int rows;
    // True gives row i the tie i. False draws from 50 ties, so in 3000 rows about 60 share each
    // one and the place often decides.
    bool tiesInOrder;
};

const std::vector<OrderCase>& orderCases() {
    static const std::vector<OrderCase> cases{
        {"numbers", {2}, 3000, true},
        {"numbers with blanks, ties shuffled", {0, 2}, 3000, false},
        {"integers", {1}, 2000, false},
        {"texts with blanks", {0, 3}, 3000, true},
        {"texts, ties shuffled", {3}, 2000, false},
        {"date-times", {4, 0}, 1500, false},
        {"every kind mixed", {0, 1, 2, 3, 4}, 4000, false},
        {"blanks only", {0}, 500, false},
        {"one row", {2}, 1, true},
        {"no rows", {2}, 0, true},
    };
    return cases;
}

} // namespace

TEST(SortOrder, SameOrderAsAStableSortBySortValueLess) {
    // One generator runs through all cases and rounds, so adding or resizing a case changes the
    // values of those after it.
    std::mt19937 rng(11);
    for (const OrderCase& c : orderCases()) {
        for (int round = 0; round < 3; ++round) {
            std::vector<SortValue> values;
            std::vector<qint64> ties;
            for (int i = 0; i < c.rows; ++i) {
                values.push_back(randomValue(rng, c.kinds));
                ties.push_back(c.tiesInOrder ? i : qint64(rng() % 50)); // repeated ties too
            }
            for (const bool ascending : {true, false}) {
                // The items point into values, so that vector must be full before they are made;
                // growing it afterwards could leave the pointers dangling.
                std::vector<SortItem> items;
                for (int i = 0; i < c.rows; ++i)
                    items.push_back(SortItem{&values[std::size_t(i)], ties[std::size_t(i)], i});
                EXPECT_EQ(sortedItemIds(items, ascending), referenceOrder(values, ties, ascending))
                    << c.name << (ascending ? " ascending" : " descending") << ", round " << round;
            }
        }
    }
}

// The keys are unsigned, yet must rise with the values: -1 has to come below 0, though a plain
// cast would make it the largest key. Values the reference holds equal, such as the two zeros,
// need one key, or their ties would never be compared.
TEST(SortOrder, KeyedNumbersSortAsTheirValuesDo) {
    std::mt19937 rng(5);
    for (const bool integers : {false, true}) {
        std::vector<SortValue> values;
        std::vector<qint64> ties;
        std::vector<KeyedSortItem> keyed;
        for (int i = 0; i < 3000; ++i) {
            // A single kind is asked for, so the std::get below finds the type it names and does
            // not throw.
            values.push_back(randomValue(rng, {integers ? 1 : 2}));
            ties.push_back(qint64(rng() % 100));
            const quint64 key = integers ? orderedSortKey(std::get<qint64>(values.back()))
                                         : orderedSortKey(std::get<double>(values.back()));
            keyed.push_back(KeyedSortItem{key, ties.back(), i});
        }
        for (const bool ascending : {true, false})
            EXPECT_EQ(sortedKeyedIds(keyed, ascending), referenceOrder(values, ties, ascending))
                << (integers ? "integers " : "numbers ") << (ascending ? "ascending" : "descending");
    }
}

TEST(SortOrder, NumbersHaveAPlaceEach) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Not less in either direction is what makes two values equal, and only then does the tie
    // count.
    EXPECT_FALSE(sortValueLess(-0.0, 0.0));
    EXPECT_FALSE(sortValueLess(0.0, -0.0)) << "-0 equals 0";
    // With the plain operator NaN would seem equal to every number, and the sort would lose the
    // consistent ordering it requires.
    EXPECT_TRUE(sortValueLess(inf, nan)) << "NaN after every number";
    EXPECT_FALSE(sortValueLess(nan, inf));
    EXPECT_FALSE(sortValueLess(nan, nan));
    EXPECT_TRUE(sortValueLess(SortValue{}, -inf)) << "blanks first";
    // The kind is compared before the value: the integer 5 comes before the number 1.0.
    EXPECT_TRUE(sortValueLess(qint64(5), 1.0)) << "kinds in their order";
    EXPECT_TRUE(sortValueLess(QDateTime(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)))) << "an invalid time first";
}

// The model's display order is the same order, and each row is found where it is shown (the
// binary search of live changes agrees with the order made in one go).
TEST(SortOrder, ModelShowsTheReferenceOrderAndFindsEveryRow) {
    struct Row {
        QString key;
        SortValue value;
    };
    std::mt19937 rng(3);
    std::vector<Row> list;
    std::vector<SortValue> values;
    std::vector<qint64> ties;
    for (int i = 0; i < 2000; ++i) {
        list.push_back({QString::number(i), randomValue(rng, {0, 1, 2, 3, 4})});
        values.push_back(list.back().value);
        // The tie is the row's place in the list, so equal values are expected in source order in
        // both directions.
        ties.push_back(i);
    }
    TableRows<Row>::Functions fn;
    fn.rowKey = [](const Row& r) { return r.key; };
    fn.cellBuilder = [](const Row& r, const ViewTableColumn&) { return CellContent::textCell(r.key); };
    fn.sortValue = [](const Row& r, const QString&) { return r.value; };
    ViewDataTableModel model;
    // Attached before the columns and rows are set, so it watches those changes and every sort
    // too; a broken model rule ends the run at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setColumns({ViewTableColumn{.id = "v", .label = "V", .width = 80}});
    model.setRows(std::make_shared<TableRows<Row>>(list, fn), 1);
    // Going back to ascending must give the first order again, with nothing left over from the
    // descending one.
    for (const bool ascending : {true, false, true}) {
        model.setSort(QStringLiteral("v"), ascending);
        const std::vector<int> expected = referenceOrder(values, ties, ascending);
        std::vector<int> shown;
        for (int r = 0; r < model.rowCount(); ++r)
            shown.push_back(model.sourceRow(r));
        ASSERT_EQ(shown, expected) << (ascending ? "ascending" : "descending");
        // The way back from slot to display row. Many rows have equal values here, so the search
        // must land on this very row and not on one of its equals.
        for (int slot = 0; slot < int(list.size()); ++slot)
            ASSERT_EQ(model.sourceRow(model.displayRowOfSlot(slot)), slot) << "slot " << slot;
    }
}
