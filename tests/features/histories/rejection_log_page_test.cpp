/*
 * Opens the rejection log page against the fixture's test server and checks what reaches its
 * screen: the first load, live rejections, column sets with their exports, and the days a view may
 * read. The fixture lends its source, registry and broadcasts to the page by pointer, so two pages
 * open in one test hear the same live messages. Loading is asynchronous, so a test waits for rows
 * before it sends live rejections or takes a count.
 */
#include "features/histories/presentation/desktop/rejection_log_page.h"

#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/histories/data/rejection_log_data_source.h"
#include "features/histories/presentation/desktop/rejection_log_columns.h"

#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The pages point into this fixture. They are locals of the test bodies, so they are gone before
// the members here are destroyed.
class RejectionLogPageTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        test::RequestLayerFixture::SetUp();
        signIn();
        // Comes after the base set-up and the sign-in, as it is built from the layer they prepare.
        source = std::make_unique<RejectionLogRemoteSource>(layer().apiType(), layer().api());
    }

    std::unique_ptr<RejectionLogPage> open(std::optional<qint64> chosenProfile = std::nullopt) {
        RejectionLogPageContext context;
        context.source = source.get();
        context.pages = &pages;
        context.broadcasts = &broadcasts;
        context.isAdministrator = true;
        // Any user name resolves to the one profile the test chose, or to none, so a test needs no
        // profile list.
        context.profileOf = [chosenProfile](const QString&) { return chosenProfile; };
        // The day is copied, so the page and the expectations agree even when midnight passes
        // during the run.
        context.today = [day = m_day] { return day; };
        auto page = std::make_unique<RejectionLogPage>(std::move(context));
        return page;
    }

    // Has the server make the rejections itself, so that a later load finds them. No reply counts
    // as false, just like a status other than 200.
    bool burst(int count) {
        auto request = layer().apiType().postApi(
            url(QStringLiteral("/api/v1/test/rejections/burst?count=%1").arg(count)), ApiBody(QJsonValue()));
        const auto reply = test::runTask(std::move(request));
        return reply && reply->status() == 200;
    }

    // One rejection as the stream delivers it: the registry slot first, then the broadcast.
    void arrive(const QString& id, qint64 profileId) {
        RejectionLogStreamMessage message;
        message.profileId = profileId;
        message.rejection.id = id;
        // The step is stored back, so the first arrival is at 12:00:00.001 and the thousandth at
        // 12:00:01.
        message.rejection.time = m_clock = m_clock.addMSecs(1); // each a moment after the last
        message.rejection.userName = QStringLiteral("client");
        message.rejection.comment = QStringLiteral("Insufficient margin");
        pages.dispatchRejectionLog(message);
        Q_EMIT broadcasts.rejectionLogMessages(message);
    }

    // Zero while the rows are still null, so it can be polled during a load. It cannot tell an
    // unfinished load from an empty one; a test that needs the difference waits on rows() itself.
    static int shown(RejectionLogPage& page) { return page.screen()->rows() ? page.screen()->rows()->size() : 0; }

    std::unique_ptr<RejectionLogRemoteSource> source;
    // The page's today, and the live rejections stamped from its noon on: a run near midnight
    // does not see the later ones fall on the next day.
    const QDate m_day = QDate::currentDate();
    // Has to stay below m_day: members are initialised in the order they are declared, and this
    // one reads it.
    QDateTime m_clock = QDateTime(m_day, QTime(12, 0));
    OrdersStreamPageRegistry pages;
    AccountStreamBroadcasts broadcasts;
};

TEST_F(RejectionLogPageTest, TodaysRejectionsLoadNewestFirstWithTheirDeviceAndLocation) {
    // Made before the page opens, so these three can reach it through the load alone.
    ASSERT_TRUE(burst(3));
    auto page = open();
    ASSERT_TRUE(test::waitUntil([&] { return shown(*page) == 3; }));
    const RejectionLogModel& top = page->screen()->shownRows()[0];
    EXPECT_EQ(top.comment, QStringLiteral("Insufficient margin"));
    EXPECT_EQ(top.location, QStringLiteral("Loopback, Sandbox"));
    EXPECT_EQ(top.ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(top.userName, QStringLiteral("client"));
    // A freshly opened page asks for today alone, so both ends of the range carry the same day.
    const QUrlQuery asked = server().captured(QStringLiteral("/api/v1/orders/rejections")).last().query;
    const QString today = m_day.toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("date_from")), today);
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("date_to")), today);
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("100"));
}

// Every rejection arrives twice (slot and broadcast); a burst shows each once and counts each
// once, and a rejection of another profile than the chosen one is dropped.
TEST_F(RejectionLogPageTest, ABurstThroughBothPathsShowsEachRejectionOnce) {
    auto page = open();
    ASSERT_TRUE(test::waitUntil([&] { return page->screen()->rows() != nullptr; }));
    // The load may have brought rows of its own, so the burst is measured as growth from here.
    const int before = shown(*page);
    for (int i = 0; i < 1000; ++i)
        arrive(QStringLiteral("live-%1").arg(i), 5);
    EXPECT_EQ(shown(*page), before + 1000);
    // The record count is read only after a flush; the row count above needs none.
    page->screen()->flushFigures();
    EXPECT_EQ(page->screen()->recordCount(), before + 1000);
    // Each arrival is stamped later than the one before, so the last of the thousand is on top.
    EXPECT_EQ(page->screen()->shownRows()[0].id, QStringLiteral("live-999"));

    auto chosen = open(5);
    ASSERT_TRUE(test::waitUntil([&] { return chosen->screen()->rows() != nullptr; }));
    // The profile takes effect through a view: the user goes into the filter bar, profileOf
    // answers 5 for it, and the view runs to its end before anything arrives. A view that times
    // out fails the test through value_or(false).
    chosen->screen()->filterBar()->setValue(QString::fromLatin1(book_filter::kUser), QStringLiteral("client"));
    auto viewing = chosen->screen()->view();
    ASSERT_TRUE(test::runTask(std::move(viewing)).value_or(false));
    const int held = shown(*chosen);
    // Both messages carry the user "client", which fits the filter, so only the profile can part
    // them: 7 is dropped and 5 adds one row.
    arrive(QStringLiteral("other-1"), 7);
    arrive(QStringLiteral("mine-1"), 5);
    EXPECT_EQ(shown(*chosen), held + 1);
}

TEST_F(RejectionLogPageTest, ColumnsExportsAndTheDaysAViewReads) {
    const auto labels = [](const QList<ViewTableColumn>& columns) {
        QStringList out;
        for (const ViewTableColumn& c : columns)
            out << c.label;
        return out;
    };
    // The first argument picks between the two sets: true gives the seven columns here, false the
    // longer staff set. The second adds LOCATION to the latter for an administrator.
    EXPECT_EQ(labels(rejectionLogColumns(true, false).columns()),
              (QStringList{"REJECTED ORDER D/T", "EXCHANGE", "SYMBOL", "B/S", "QTY", "PRICE", "COMMENT"}));
    const TableColumnDescriptions<RejectionLogModel> staff = rejectionLogColumns(false, false);
    EXPECT_EQ(labels(staff.columns()),
              (QStringList{"REJECTED ORDER D/T", "STATUS", "U.NAME", "EXCHANGE", "SYMBOL", "TYPE", "QTY", "PRICE",
                           "COMMENT", "DEVICE ID", "DEVICE", "IP ADDRESS"}));
    const TableColumnDescriptions<RejectionLogModel> administrator = rejectionLogColumns(false, true);
    EXPECT_TRUE(labels(administrator.columns()).contains(QStringLiteral("LOCATION")));
    // An export writes what the cells show; a blank status, user or device writes "-".
    RejectionLogModel row;
    // A quantity gets two decimals, a price of zero becomes a dash, and the symbol's title wins
    // over its bare name.
    row.quantity = 2.5;
    row.price = 0;
    row.symbol = "GOLD";
    row.symbolTitle = "GOLD 25APR";
    // Takes the column's id, not its label (userName is headed U.NAME). The id must exist in the
    // set passed in, as the result of find is dereferenced at once.
    const auto text = [&row](const TableColumnDescriptions<RejectionLogModel>& entries, const char* id) {
        return entries.exportText(row, entries.find(id)->column);
    };
    EXPECT_EQ(text(staff, "qty"), QStringLiteral("2.50"));
    EXPECT_EQ(text(staff, "price"), QStringLiteral("-"));
    EXPECT_EQ(text(staff, "symbol"), QStringLiteral("GOLD 25APR"));
    EXPECT_EQ(text(staff, "userName"), QStringLiteral("-"));
    EXPECT_EQ(text(staff, "deviceId"), QStringLiteral("-"));
    EXPECT_EQ(text(administrator, "city"), QStringLiteral("-"));
    // The table's order: the user by name (blank first), the device's id nowhere.
    std::vector<RejectionLogModel> rows(4);
    rows[0].userName = "zed";
    rows[1].userName = "amy";
    rows[3].userName = "bob";
    // The ids run 3, 2, 1, 0 against the row order, so a table that did sort by them would differ
    // from the constant key expected below. rows[2] keeps its blank user, the one that sorts
    // first.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].deviceId = QString::number(3 - i);
    test::expectTableOrderByColumn<RejectionLogModel, QString>(staff, rows, "userName",
                                                               [](const RejectionLogModel& r) { return r.userName; });
    test::expectTableOrderByColumn<RejectionLogModel, QString>(staff, rows, "deviceId",
                                                               [](const RejectionLogModel&) { return QString(); });

    const QDate wednesday(2026, 12, 16);
    // The week of Wednesday the 16th began on Sunday the 13th, and one week further back is the
    // limit. So 1 November moves up to 6 December, and 20 December comes back to today.
    const DateRange clamped = RejectionLogPage::clampedDays(QDate(2026, 11, 1), QDate(2026, 12, 20), wednesday);
    EXPECT_EQ(clamped.start, QDate(2026, 12, 6)); // Sunday of the previous week
    EXPECT_EQ(clamped.end, wednesday);
}

} // namespace
} // namespace brakenvale
