// A list screen on a route's page keeps the filters it applied in the session's page choices:
// built again on the page, it shows them and loads them once; the user of the shared filter,
// what was chosen without View and a screen off a page keep nothing.
#include "core/state/page_choices.h"
#include "core/widgets/desktop/screens/page_choices_scope.h"
#include "screen_test_rows.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

using TradeBook = BookScreen<TradeRow>;

const QString kExchange = QString::fromLatin1(book_filter::kExchange);
const QString kUser = QString::fromLatin1(book_filter::kUser);

// Lets the screens built so far start (their kept filters are read once the event loop runs).
void letStart() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(PageChoicesScopeTest, AScreenBuiltAgainOnItsPageLoadsWhatItAppliedOnce) {
    ScreenPagesDrain drain{std::make_shared<ScreenFakePages>()};
    const std::shared_ptr<ScreenFakePages>& pages = drain.pages;
    std::unique_ptr<QWidget> window = makeWindow();
    auto* page = new QWidget(window.get());
    auto choices = std::make_shared<PageChoices>();
    new PageChoicesScope(QStringLiteral("/trades"), choices, page);
    const auto build = [&](QWidget* parent) {
        auto* book = new TradeBook(tradeBookOptions(pages), parent);
        letStart();
        return book;
    };

    TradeBook* first = build(page);
    EXPECT_TRUE(pages->calls.empty()) << "a book that loads on View loads nothing on start";
    ScreenFilters applied = first->filterBar()->filters();
    applied.from = QDate(2025, 4, 1);
    applied.to = QDate(2025, 4, 10);
    applied.set(kExchange, QStringLiteral("MCX"));
    applied.set(kUser, QStringLiteral("client1"));
    first->filterBar()->setFilters(applied);
    pages->script.push_back(tradePage(1, 2));
    ASSERT_TRUE(runTask(first->view()));
    first->filterBar()->setValue(kExchange, QStringLiteral("NSE")); // chosen, not applied
    delete first;

    pages->script.push_back(tradePage(1, 2));
    TradeBook* again = build(page);
    ASSERT_EQ(pages->calls.size(), 2u) << "one load of the kept filters";
    ScreenFilters expected = applied;
    expected.set(kUser, QString());
    EXPECT_EQ(pages->calls.back()->query, expected) << "the applied dates and exchange, no user";
    EXPECT_EQ(again->filterBar()->filters(), expected) << "and the bar shows them";
    EXPECT_TRUE(waitUntil([&] { return again->table()->model().rowCount() == 2; }));
    letStart();
    EXPECT_EQ(pages->calls.size(), 2u) << "loaded once";
    delete again;

    // Off a route's page (a dialog is an entry of the window's overlay) nothing is kept.
    TradeBook* elsewhere = build(window.get());
    EXPECT_EQ(pages->calls.size(), 2u);
    EXPECT_TRUE(elsewhere->filterBar()->filters().value(kExchange).isEmpty());
    delete elsewhere;

    // A kept text that is not filters leaves the screen at its defaults.
    choices->remember(QStringLiteral("/trades/filters/Trades"), QStringLiteral("{\"from\":\"the 5th\"}"));
    TradeBook* unread = build(page);
    EXPECT_EQ(pages->calls.size(), 2u);
    EXPECT_TRUE(unread->filterBar()->filters().value(kExchange).isEmpty());
}
