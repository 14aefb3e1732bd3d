/*
 * Checks the notifications from the paging bloc up to the dialog that shows them. PageServer
 * stands in for the data source: it keeps each page request open until a test answers or fails it,
 * so tests decide the order of replies and can look at the states in between. The bloc tests send
 * load events and read the state; the dialog tests read the shown lines, in which entries in
 * square brackets mark placeholders. Live items from an AccountStreamRegistry are mixed in with
 * the fetched pages. Events run asynchronously, so tests wait for a request to arrive before they
 * answer it.
 */
#include "core/state/shared_outcome.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_dialog.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using namespace panels_test;

// Title and body are built from the id, so a test can tell from the text alone which notification
// it sees, such as "Title 0" and "Body 0" after a copy.
MarketWatchNotification note(const QString& id, const QDateTime& at) {
    MarketWatchNotification n;
    n.id = id;
    n.title = QStringLiteral("Title ") + id;
    n.body = QStringLiteral("Body ") + id;
    n.createdAt = at;
    return n;
}

// Pages answered by the test: each request waits until `answer`.
struct PageServer {
    using Reply = std::optional<Result<MarketWatchNotificationsPage>>;
    // The reply is shared by this entry and the coroutine waiting on it, so it stays alive
    // whichever of the two lets go first.
    struct Pending {
        int page;
        std::shared_ptr<SharedOutcome<Reply>> reply;
    };
    // Entries stay after they are answered, so the size is the number of requests made so far and
    // an index keeps meaning the same request.
    QList<Pending> requests;

    // The shared pointer is taken by value and so lives in the coroutine's own frame across the
    // suspension. Dereferencing the result relies on both answer and fail settling with a value.
    static QCoro::Task<Result<MarketWatchNotificationsPage>> wait(std::shared_ptr<SharedOutcome<Reply>> reply) {
        auto waiting = SharedOutcome<Reply>::wait(reply);
        Reply got = co_await waiting;
        co_return Result<MarketWatchNotificationsPage>(*got);
    }
    // The returned function holds a pointer to this object, which must stay in place while a bloc
    // uses it. The request is recorded as soon as the function is called, before anyone awaits the
    // task.
    GetMarketWatchNotificationsUseCase useCase() {
        return [this](GetMarketWatchNotificationsParams params) {
            auto reply = std::make_shared<SharedOutcome<Reply>>();
            requests.append({params.pageNumber, reply});
            return wait(reply);
        };
    }
    // The index is the request's place in arrival order, counted from 0, and not a page number: in
    // the paging test, request 2 is the retry and is answered with page 2.
    void answer(int index, QList<MarketWatchNotification> items, int page, bool hasNext) {
        requests[index].reply->settle(
            Result<MarketWatchNotificationsPage>(MarketWatchNotificationsPage{items, page, 15, 0, hasNext}));
    }
    void fail(int index) {
        requests[index].reply->settle(Result<MarketWatchNotificationsPage>(
            Failure(FailureKind::server, QStringLiteral("Failed to fetch notifications."))));
    }
};

// Request 0 brings page 1, request 1 fails for page 2, and request 2 is the retry that succeeds.
// The failure must keep the loaded status and the one notification already there.
TEST(MarketWatchNotificationBloc, PagesAppendAndAFailedFurtherPageOnlyStopsLoading) {
    PageServer server;
    MarketWatchNotificationBloc bloc(server.useCase());
    bloc.add(LoadMarketWatchNotifications{});
    ASSERT_TRUE(test::waitUntil([&] { return server.requests.size() == 1; }));
    const QDateTime t(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    server.answer(0, {note(QStringLiteral("1"), t)}, 1, true);
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    bloc.add(LoadMoreMarketWatchNotifications{});
    bloc.add(LoadMoreMarketWatchNotifications{}); // while page 2 loads: ignored
    // Gives a wrongly accepted second event the time to reach the server; without it the count of
    // 2 could pass too early.
    settle();
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].page, 2);
    server.fail(1);
    ASSERT_TRUE(test::waitUntil([&] { return !bloc.state().isLoadingMore; }));
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_EQ(bloc.state().notifications.size(), 1);
    bloc.add(LoadMoreMarketWatchNotifications{}); // the next scroll tries again
    ASSERT_TRUE(test::waitUntil([&] { return server.requests.size() == 3; }));
    server.answer(2, {note(QStringLiteral("2"), t)}, 2, false);
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().notifications.size() == 2; }));
    bloc.add(LoadMoreMarketWatchNotifications{}); // no next page
    // Nothing is expected to happen here, so there is no condition to wait for; settling lets an
    // unwanted fourth request show up before the count.
    settle();
    EXPECT_EQ(server.requests.size(), 3);
}

TEST(MarketWatchNotificationBloc, AFailedFirstPageIsAnErrorAndAReloadVoidsOlderReplies) {
    PageServer server;
    MarketWatchNotificationBloc bloc(server.useCase());
    bloc.add(LoadMarketWatchNotifications{});
    bloc.add(LoadMarketWatchNotifications{});
    ASSERT_TRUE(test::waitUntil([&] { return server.requests.size() == 2; }));
    // The first load was overtaken by the second, yet gets a successful reply. Were it accepted,
    // the bloc would show "old" as loaded; the state must come from the second request, which
    // fails.
    server.answer(0, {note(QStringLiteral("old"), QDateTime::currentDateTimeUtc())}, 1, false);
    server.fail(1);
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::failure; }));
    // Processes whatever is still pending, so that a late effect of the older reply would be seen
    // in the check below.
    settle();
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Failed to fetch notifications."));
}

// "a" is in both lists, so 2 + 2 entries merge into 3. The times are local but stored in UTC: in a
// zone 5:30 ahead, 00:30 on 2 March is 19:00 UTC on 1 March, and grouping by the UTC date would
// put it under Yesterday.
TEST(MarketWatchNotificationList, MergedOncePerIdAndGroupedByLocalDay) {
    const QDate today(2026, 3, 2);
    const QList<MarketWatchNotification> stored{
        note(QStringLiteral("a"), QDateTime(today, QTime(0, 30)).toUTC()),
        note(QStringLiteral("b"), QDateTime(today.addDays(-1), QTime(23, 59)).toUTC())};
    const QList<MarketWatchNotification> live{
        note(QStringLiteral("a"), QDateTime(today, QTime(0, 30)).toUTC()),
        note(QStringLiteral("c"), QDateTime(today.addDays(-2), QTime(12, 0)).toUTC())};
    const QList<MarketWatchNotification> merged = mergeNotificationLists(stored, live);
    ASSERT_EQ(merged.size(), 3);
    const auto groups = groupNotificationsByDay(merged, today);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, QStringLiteral("Today"));
    EXPECT_EQ(groups[1].first, QStringLiteral("Yesterday"));
    // Two days before 2 March 2026 is 28 February. Days older than yesterday are headed by the
    // date, day first.
    EXPECT_EQ(groups[2].first, QStringLiteral("28/02/26"));
}

class NotificationDialogTest : public ::testing::Test {
protected:
    NotificationDialogTest() {
        // Each call makes a new bloc, but all of them ask the same server, so requests are counted
        // across blocs.
        services.makeBloc = [this] { return std::make_unique<MarketWatchNotificationBloc>(server.useCase()); };
        services.live = &registry;
        // The real date is used because the tests stamp their notifications with the current time
        // and expect them under "Today".
        services.today = [] { return QDate::currentDate(); };
    }
    // Looked up on each call, since the dialog does not exist before it is shown; until then the
    // result is null.
    MarketWatchNotificationDialog* content() const { return window->findChild<MarketWatchNotificationDialog*>(); }

    std::unique_ptr<QWidget> window = panelWindow(false, {900, 760});
    PageServer server;
    AccountStreamRegistry registry;
    MarketWatchNotificationServices services;
};

TEST_F(NotificationDialogTest, LoadingErrorAndDataAndTheLiveOnesMeanwhile) {
    MarketWatchNotificationDialog::show(window.get(), services);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(content()->shownLines(), (QStringList{QStringLiteral("[skeleton]")}));
    AccountStreamFeedItem liveItem;
    liveItem.channel = AccountStreamChannel::notifications;
    liveItem.id = QStringLiteral("live");
    liveItem.title = QStringLiteral("Live one");
    liveItem.createdAt = QDateTime::currentDateTimeUtc();
    // The item arrives while page 1 is still open, and must replace the placeholder at once
    // without waiting for the server.
    registry.prepend(liveItem);
    settle();
    EXPECT_EQ(content()->shownLines(), (QStringList{QStringLiteral("Today"), QStringLiteral("Live one")}));
    server.fail(0);
    ASSERT_TRUE(test::waitUntil([&] { return content()->bloc()->state().status == LoadStatus::failure; }));
    // The load has failed, but there is something to show, so the live item stays and the error is
    // held back until the registry is emptied below.
    EXPECT_EQ(content()->shownLines(), (QStringList{QStringLiteral("Today"), QStringLiteral("Live one")}));
    registry.clear();
    settle();
    EXPECT_EQ(content()->shownLines(), (QStringList{QStringLiteral("Failed to fetch notifications.")}));
    // Shown again while open: page 1 again, in the same dialog.
    MarketWatchNotificationDialog::show(window.get(), services);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests.size() == 2; }));
    // Showing again must start a fresh request without stacking a second dialog over the first.
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    server.answer(1, {}, 1, false);
    ASSERT_TRUE(
        test::waitUntil([&] { return content()->shownLines() == QStringList{QStringLiteral("Nothing to show yet")}; }));
}

TEST_F(NotificationDialogTest, ScrollingToTheEndAsksForTheNextPageOnceAndCopyPutsTheText) {
    MarketWatchNotificationDialog::show(window.get(), services);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests.size() == 1; }));
    QList<MarketWatchNotification> page;
    // Each note is one second older than the one before, so note 0 is the newest and stands first,
    // which the copy check below relies on.
    for (int i = 0; i < 15; ++i)
        page.append(note(QString::number(i), QDateTime::currentDateTimeUtc().addSecs(-i)));
    server.answer(0, page, 1, true);
    ASSERT_TRUE(test::waitUntil([&] { return content()->shownLines().contains(QStringLiteral("[more]")); }));
    settle();
    // Two scrolls in a row with page 2 unanswered may cause one request: the first page plus this
    // one makes 2.
    content()->scrollToEnd();
    content()->scrollToEnd();
    settle();
    EXPECT_EQ(server.requests.size(), 2);
    // Every row has a button of this name and the first one found is used, here that of note 0.
    auto* copy = content()->findChild<QPushButton*>(QStringLiteral("copyNotification"));
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Title 0\nBody 0"));
    EXPECT_FALSE(copy->isEnabled());
    // An empty last page must still end the paging: both the marker for more and the one for
    // loading have to go.
    server.answer(1, {}, 2, false);
    ASSERT_TRUE(test::waitUntil([&] {
        return !content()->shownLines().contains(QStringLiteral("[more]")) &&
               !content()->shownLines().contains(QStringLiteral("[loading more]"));
    }));
}

// Code points that draw only with an emoji or symbol font: arrows, technical and geometric
// symbols, dingbats, the emoji planes and the emoji presentation selector.
bool isPictograph(char32_t c) {
    // The check mark U+2713 falls in the first range and is caught; the bullet U+2022 lies below
    // 0x2190 and is allowed, as are letters and digits.
    return (c >= 0x2190 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF) || c == 0xFE0F;
}

TEST_F(NotificationDialogTest, IconsAreGlyphsOfTheShippedIconFontAndNoTextHoldsAnEmoji) {
    ASSERT_TRUE(AppFonts::hasIconFont()) << "the icon font package is part of the set-up";
    MarketWatchNotificationDialog::show(window.get(), services);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests.size() == 1; }));
    server.answer(0, {note(QStringLiteral("1"), QDateTime::currentDateTimeUtc())}, 1, false);
    ASSERT_TRUE(
        test::waitUntil([&] { return content()->findChild<QPushButton*>(QStringLiteral("copyNotification")); }));
    auto* copy = content()->findChild<QPushButton*>(QStringLiteral("copyNotification"));
    // Two things are checked, since either alone can mislead: the font must contain the character,
    // and QFontInfo must report the icon family as the font really in use, not merely the one
    // requested. Size 12 plays no part, as just the family is compared.
    const auto inIconFont = [](const QWidget* widget, const QString& text) -> ::testing::AssertionResult {
        // Without this an empty text would skip the loop and count as a success.
        if (text.isEmpty())
            return ::testing::AssertionFailure() << widget->objectName().toStdString() << " shows nothing";
        const QFontMetrics metrics(widget->font());
        for (const char32_t c : text.toUcs4())
            if (!metrics.inFontUcs4(c) || QFontInfo(widget->font()).family() != AppFonts::iconFont(12).family())
                return ::testing::AssertionFailure() << widget->objectName().toStdString() << " U+" << std::hex
                                                     << unsigned(c) << " is not drawn by the icon font";
        return ::testing::AssertionSuccess();
    };
    for (const char* name : {"notificationIcon", "notificationTimeIcon"}) {
        auto* icon = content()->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(icon, nullptr) << name;
        EXPECT_TRUE(inIconFont(icon, icon->text()));
    }
    EXPECT_TRUE(inIconFont(copy, copy->text()));
    // The copy swaps the button's glyph, so its font is checked a second time on the new text.
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_TRUE(inIconFont(copy, copy->text())) << "the check mark after a copy";
    QStringList texts;
    for (const QLabel* label : content()->findChildren<QLabel*>())
        texts.append(label->text());
    for (const QAbstractButton* button : content()->findChildren<QAbstractButton*>())
        texts.append(button->text());
    // Walking code points matters: U+1F600 is stored as the two units D83D and DE00, and neither
    // alone falls in a pictograph range. The icon labels are among these texts, so their glyphs
    // have to lie outside the ranges as well.
    for (const QString& text : texts)
        for (const char32_t c : text.toUcs4())
            EXPECT_FALSE(isPictograph(c)) << "U+" << std::hex << unsigned(c) << " in \"" << text.toStdString() << "\"";
}

TEST(NotificationGallery, BothThemes) {
    test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        auto window = panelWindow(dark, {700, 760});
        PageServer server;
        // Just makeBloc is set, so the dialog has to work with the other services left at their
        // defaults.
        MarketWatchNotificationServices services;
        services.makeBloc = [&server] { return std::make_unique<MarketWatchNotificationBloc>(server.useCase()); };
        CommonDialog* dialog = MarketWatchNotificationDialog::show(window.get(), services);
        ASSERT_TRUE(test::waitUntil([&] { return server.requests.size() == 1; }));
        server.answer(0,
                      {note(QStringLiteral("1"), QDateTime::currentDateTimeUtc()),
                       note(QStringLiteral("2"), QDateTime::currentDateTimeUtc().addDays(-1))},
                      1, false);
        auto* content = window->findChild<MarketWatchNotificationDialog*>();
        // Two notifications on two days give four lines: a heading and a title for Today and the
        // same for Yesterday.
        ASSERT_TRUE(test::waitUntil([content] { return content->shownLines().size() == 4; }));
        // Ends the opening animation, so that contrast and picture are taken of the final look and
        // not of a frame in between.
        dialog->finishEntrance();
        settle();
        EXPECT_TRUE(test::allTextsReadable(window.get(), dialog)) << (dark ? "dark" : "light");
        EXPECT_TRUE(shots.save(window.get(),
                               dark ? QStringLiteral("notifications_dark") : QStringLiteral("notifications_light"),
                               {dialog->geometry()}));
        // Closes the dialog while this pass's server still exists.
        CommonDialog::closeAll(window.get());
        settle();
    }
}

} // namespace
} // namespace brakenvale
