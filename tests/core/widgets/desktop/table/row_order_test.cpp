// The table's blocked display order against a plain vector over long random runs: small blocks
// so that every run splits, joins and empties blocks many times over.
#include "core/widgets/desktop/table/row_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace brakenvale;

namespace {

// Reads the order through the forEach callback, a way of reading that is compared on its own
// beside toVector, at and the index operator.
std::vector<int> visited(const RowOrder& order) {
    std::vector<int> out;
    order.forEach([&](int slot) { out.push_back(slot); });
    return out;
}

} // namespace

TEST(RowOrderTest, RandomEditsMatchAPlainVector) {
    for (const int blockSize : {4, 16, 128}) {
        SCOPED_TRACE(blockSize);
        // Seeded by the block size, so a failing run repeats with the same edits each time.
        std::mt19937 rng{unsigned(blockSize)};
        RowOrder order(blockSize);
        std::vector<int> plain;
        // The next unused slot number. It only rises, so no two rows share a value and a row put
        // in the wrong place cannot pass for another.
        int next = 0;
        // A random row, or with orEnd also the place after the last one, where an insert may go.
        // Without orEnd the vector must hold a row, or the remainder is taken by zero; the callers
        // make sure of that.
        const auto place = [&](bool orEnd) { return int(rng() % (plain.size() + (orEnd ? 1 : 0))); };
        for (int step = 0; step < 20000; ++step) {
            // Stretches that thin the order out, so that short blocks join their neighbours.
            const bool thinning = step / 2500 % 2 == 1;
            // While thinning, 5 rolls in 100 insert one row and 75 erase up to four, so the order
            // shrinks fast. An empty order takes the insert whatever the roll.
            const int op = int(rng() % 100);
            if ((op < 30 && (!thinning || op < 5)) || plain.empty()) {
                const int at = place(true);
                order.insert(at, next);
                // The number is raised only here, after the order has received it, so both sides
                // store the same one.
                plain.insert(plain.begin() + at, next++);
            } else if (op < 36 && !thinning && int(plain.size()) < 40 * blockSize) {
                // A run of rows at once, up to a few blocks long.
                std::vector<int> run(rng() % std::size_t(3 * blockSize + 1));
                for (int& v : run)
                    v = next++;
                const int at = place(true);
                order.insert(at, run.data(), int(run.size()));
                plain.insert(plain.begin() + at, run.begin(), run.end());
            } else if (op < 70 || (thinning && op < 80)) {
                for (int n = thinning ? 4 : 1; n > 0 && !plain.empty(); --n) {
                    const int at = place(false);
                    order.erase(at);
                    plain.erase(plain.begin() + at);
                }
            } else if (op < 85) {
                const int from = place(false);
                // Half of the moves go anywhere, half at most three rows away and clamped to the
                // ends.
                const int to =
                    rng() % 2 ? place(false) : std::clamp(from + int(rng() % 7) - 3, 0, int(plain.size()) - 1);
                // The target counts places after the row has been taken out: moving row 1 to 3 in
                // a b c d gives a c d b.
                order.move(from, to);
                const int value = plain[std::size_t(from)];
                plain.erase(plain.begin() + from);
                plain.insert(plain.begin() + to, value);
            } else if (op < 87 && !thinning) {
                // A new sort: the whole order replaced.
                std::shuffle(plain.begin(), plain.end(), rng);
                order.assign(plain);
            } else if (op == 87 && rng() % 20 == 0) {
                // About one step in 2000 gets here; the step after it refills from nothing.
                order.clear();
                plain.clear();
            } else {
                for (int k = 0; k < 8 && !plain.empty(); ++k) {
                    const int at = place(false);
                    ASSERT_EQ(order.at(at), plain[std::size_t(at)]) << "step " << step << " row " << at;
                }
                if (!plain.empty()) {
                    ASSERT_EQ(order[int(plain.size()) - 1], plain.back());
                }
            }
            ASSERT_EQ(order.size(), int(plain.size())) << "step " << step;
            // Comparing everything costs a full pass, so it is done at intervals, while the size
            // is compared at each step.
            if (step % 97 == 0) {
                ASSERT_EQ(order.toVector(), plain) << "step " << step;
                ASSERT_EQ(visited(order), plain) << "step " << step;
            }
        }
        EXPECT_EQ(order.toVector(), plain);
        for (int at = 0; at < int(plain.size()); ++at)
            ASSERT_EQ(order[at], plain[std::size_t(at)]);
        order.assign({});
        EXPECT_TRUE(order.empty());
        EXPECT_TRUE(order.toVector().empty());
    }
}

// Kept sorted, as a sorted table is: rows go in where a search puts them and leave from where a
// search finds them; searches over the whole order and over parts of it, as a row's move makes.
TEST(RowOrderTest, SearchesOverASortedOrderMatchTheVectorsAndKeepItSorted) {
    for (const int blockSize : {4, 32}) {
        SCOPED_TRACE(blockSize);
        std::mt19937 rng{unsigned(100 + blockSize)};
        // Forty blocks' worth of rows to begin with, so the searches have many blocks to cross.
        std::vector<int> plain(std::size_t(40 * blockSize));
        for (int& v : plain)
            v = int(rng() % 5000);
        std::sort(plain.begin(), plain.end());
        RowOrder order(blockSize);
        order.assign(plain);
        for (int step = 0; step < 20000; ++step) {
            const int value = int(rng() % 5000);
            // False for equal values, so the search stops at the first of them: 5 in 3 5 5 8 is
            // found at 1.
            const auto below = [value](int v) { return v < value; };
            const int found = order.partitionPoint(0, order.size(), below);
            ASSERT_EQ(found, int(std::partition_point(plain.begin(), plain.end(), below) - plain.begin()));
            const int lo = plain.empty() ? 0 : int(rng() % plain.size());
            // The end may equal lo, an empty part, or the size of the order. The answer is a place
            // in the whole order, not one counted from lo.
            const int hi = lo + int(rng() % (plain.size() - std::size_t(lo) + 1));
            ASSERT_EQ(order.partitionPoint(lo, hi, below),
                      int(std::partition_point(plain.begin() + lo, plain.begin() + hi, below) - plain.begin()));
            // Inserting at the found place keeps the order sorted, which the next search relies
            // on; erasing cannot unsort it.
            if (rng() % 2 == 0) {
                order.insert(found, value);
                plain.insert(plain.begin() + found, value);
            } else if (found < int(plain.size()) && plain[std::size_t(found)] == value) {
                order.erase(found);
                plain.erase(plain.begin() + found);
            } else if (!plain.empty()) {
                const int at = int(rng() % plain.size());
                order.erase(at);
                plain.erase(plain.begin() + at);
            }
            ASSERT_EQ(order.size(), int(plain.size()));
        }
        EXPECT_EQ(order.toVector(), plain);
        EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
    }
}
