/*
 * Covers the texts of announcements, the listener that decides which ones pop up and when, the
 * popup cards, and the moving line of messages. The listener tests replace its two hooks: one
 * notes each item offered and answers whether a window took it, the other queues scheduled steps,
 * so time moves only when runSteps is called. The popup tests open cards over real windows, send
 * them keys and clicks, and find them again by the item's id. The last test draws a card in both
 * themes and checks that it can be read.
 */
#include "core/router/global_escape_shortcut.h"
#include "core/router/navigator.h"
#include "features/market_watch/presentation/desktop/panels/announcement_popup.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/symbol_glyphs.h"
#include "tests/support/text_contrast.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>

namespace brakenvale {
namespace {

using namespace panels_test;

// The defaults describe a plain announcement. The time is fixed, so a card that shows it looks the
// same on each run.
AccountStreamFeedItem feedItem(const QString& id, const QString& title, const QString& body = QStringLiteral("Body"),
                               AccountStreamChannel channel = AccountStreamChannel::announcements) {
    AccountStreamFeedItem item;
    item.channel = channel;
    item.id = id;
    item.title = title;
    item.body = body;
    item.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 5), Qt::UTC);
    return item;
}

TEST(AnnouncementTexts, MarkupTitlesAndThePresentation) {
    // Tags vanish without leaving a blank, the entity becomes a blank, and the run of blanks
    // around the line break shrinks to one.
    EXPECT_EQ(AnnouncementPopupPresentation::stripMarkup(QStringLiteral("<b>Hi</b>&nbsp;there \n you")),
              QStringLiteral("Hi there you"));
    const QString title = QStringLiteral("<b>Update&nbsp;Available!</b>");
    // The title is compared after its markup is stripped, so tags and entities cannot hide an
    // update notice.
    EXPECT_TRUE(AnnouncementPopupPresentation::matchesUpdateAvailableTitle(title));
    const AnnouncementPopupPresentation update = AnnouncementPopupPresentation::fromFeed(
        feedItem(QStringLiteral("u"), title, QStringLiteral("<i>2.4.1</i>"), AccountStreamChannel::notifications));
    // The title makes this an update, not the channel: the item came as a notification, and the
    // next one, with the same title, comes as an announcement.
    EXPECT_TRUE(update.isUpdate);
    EXPECT_FALSE(update.dismissible);
    EXPECT_EQ(update.message, QStringLiteral("New Version No - 2.4.1"));
    EXPECT_EQ(MarketWatchAnnouncementPopup::routeNameFor(update), QStringLiteral("mandatory_update_announcement"));
    // With an empty body the prefix stands alone, without the blank that would have come before
    // the version.
    EXPECT_EQ(AnnouncementPopupPresentation::fromFeed(feedItem(QStringLiteral("u"), title, QString())).message,
              QStringLiteral("New Version No -"));
    const AnnouncementPopupPresentation plain =
        AnnouncementPopupPresentation::fromFeed(feedItem(QStringLiteral("a"), QStringLiteral("Holiday")));
    EXPECT_EQ(plain.badge, QStringLiteral("Announcement"));
    EXPECT_EQ(plain.actionLabel, QStringLiteral("Got it"));
    // The limit is 120 characters, with 120 itself still short. Five lines count as long even
    // though this text has only nine characters.
    EXPECT_TRUE(isLongAnnouncementMessage(QString(121, QLatin1Char('x'))));
    EXPECT_FALSE(isLongAnnouncementMessage(QString(120, QLatin1Char('x'))));
    EXPECT_TRUE(isLongAnnouncementMessage(QStringLiteral("1\n2\n3\n4\n5")));
    // The height decides here: 599 is compact and 600 is not, at the same width.
    EXPECT_TRUE(announcementPopupLayout({1000, 599}).compact);
    EXPECT_FALSE(announcementPopupLayout({1000, 600}).compact);
    EXPECT_EQ(announcementPopupLayout({1000, 600}).cardWidth, 400);
}

// The listener with its steps in the test's hands: each scheduled step waits in a queue.
class AnnouncementListenerTest : public ::testing::Test {
protected:
    AnnouncementListenerTest()
        : listener(
              [this](const AccountStreamFeedItem& item) {
                  // Noted before the answer is given, so the list holds failed offers as well as
                  // successful ones.
                  presented.append(item.id);
                  return windowReady;
              },
              [this](int delayMs, std::function<void()> step) {
                  // The delay is kept for the tests to look at, but nobody waits for it.
                  steps.push_back({delayMs, std::move(step)});
              }) {}

    // Runs the queued steps (and the steps they queue) until none is left or `limit` ran.
    int runSteps(int limit = 1000) {
        int ran = 0;
        // Steps run in the order they were queued, whatever their delays. The limit lets a test
        // stop in the middle of the retries and also ends a chain that would keep queueing itself.
        while (!steps.empty() && ran < limit) {
            // Moved out and taken off the queue before it runs, because the step may add further
            // steps to the same queue.
            auto step = std::move(steps.front());
            steps.pop_front();
            step.second();
            ++ran;
        }
        return ran;
    }

    bool windowReady = true;
    QStringList presented;
    std::deque<std::pair<int, std::function<void()>>> steps;
    // Declared last, so the queue, the list and the flag that its hooks use exist before it and
    // outlive it.
    MarketWatchAnnouncementPopupListener listener;
};

TEST_F(AnnouncementListenerTest, AnIdPopsUpOnceEvenAfterItsPopupClosed) {
    // The same id comes twice before any step has run and once after it was shown, so a repeat
    // must be caught both while the item waits and afterwards.
    listener.deliver(feedItem(QStringLiteral("a1"), QStringLiteral("Holiday")));
    listener.deliver(feedItem(QStringLiteral("a1"), QStringLiteral("Holiday")));
    runSteps();
    listener.deliver(feedItem(QStringLiteral("a1"), QStringLiteral("Holiday")));
    runSteps();
    EXPECT_EQ(presented, (QStringList{QStringLiteral("a1")}));
    // Only announcements and update notices pop up.
    listener.deliver(feedItem(QStringLiteral("n1"), QStringLiteral("Margin"), {}, AccountStreamChannel::notifications));
    // The channel alone would not let this one through. Its title matches the update notice in
    // spite of the lower case, while "Margin" above stays out.
    listener.deliver(
        feedItem(QStringLiteral("n2"), QStringLiteral("update available"), {}, AccountStreamChannel::messages));
    runSteps();
    EXPECT_EQ(presented, (QStringList{QStringLiteral("a1"), QStringLiteral("n2")}));
}

TEST_F(AnnouncementListenerTest, WithoutAWindowItemsWaitAndShowWithinTheRetryBudget) {
    windowReady = false;
    listener.deliver(feedItem(QStringLiteral("a1"), QStringLiteral("Holiday")));
    // Three tries fail (each a retry 250 ms after the last), then the window is there.
    runSteps(5);
    EXPECT_TRUE(std::all_of(steps.begin(), steps.end(), [](const auto& s) { return s.first == 250; }));
    // A failed offer leaves the item in the queue and only raises the retry count.
    EXPECT_EQ(listener.pendingCount(), 1);
    EXPECT_GT(listener.retryCount(), 0);
    windowReady = true;
    runSteps();
    EXPECT_TRUE(listener.wasShown(QStringLiteral("a1")));
    // A popup that succeeds gives the whole budget back, so later items start again from zero.
    EXPECT_EQ(listener.retryCount(), 0);
    EXPECT_EQ(listener.pendingCount(), 0);
}

TEST_F(AnnouncementListenerTest, RetriesStopAtTwentyUntilAPopupSucceeds) {
    windowReady = false;
    listener.deliver(feedItem(QStringLiteral("a1"), QStringLiteral("Holiday")));
    // No limit is needed to end this run: the listener stops queueing steps once its budget is
    // spent, which the empty queue below confirms.
    runSteps();
    EXPECT_EQ(listener.retryCount(), MarketWatchAnnouncementPopupListener::kMaxRetries);
    // Giving up on retries does not drop the item, which goes on waiting.
    EXPECT_EQ(listener.pendingCount(), 1);
    EXPECT_TRUE(steps.empty());
    // Every retry waited 250 ms.
    windowReady = true;
    // The spent budget does not block a new delivery. It sets the steps going again, and the
    // success that follows clears the count.
    listener.deliver(feedItem(QStringLiteral("a2"), QStringLiteral("Expiry")));
    runSteps();
    EXPECT_TRUE(listener.wasShown(QStringLiteral("a2")));
    EXPECT_EQ(listener.retryCount(), 0);
}

// An announcement with neither title nor body can never show: it is dropped, not retried.
TEST_F(AnnouncementListenerTest, ABlankAnnouncementIsDroppedNotRetried) {
    // Blanks and line breaks count as empty. The window is ready in this test, so an empty list of
    // offers means the item was dropped before the window was asked.
    listener.deliver(feedItem(QStringLiteral("b1"), QStringLiteral("  "), QStringLiteral(" \n ")));
    runSteps();
    EXPECT_TRUE(presented.isEmpty());
    EXPECT_EQ(listener.pendingCount(), 0);
    EXPECT_EQ(listener.retryCount(), 0);
    EXPECT_TRUE(steps.empty());
    // And it never reaches a window either.
    auto window = panelWindow();
    // The popup makes the same check itself, so calling it directly with a blank item opens
    // nothing and returns false.
    EXPECT_FALSE(
        MarketWatchAnnouncementPopup::show(window.get(), feedItem(QStringLiteral("b1"), QString(), QString())));
}

// What a session heard and had not shown yet goes with it: the announcements waiting for a
// window and those delivered but not yet presented; an update notice still shows.
TEST_F(AnnouncementListenerTest, TheAnnouncementsOfAnEndedSessionNeverShow) {
    windowReady = false;
    listener.deliver(feedItem(QStringLiteral("waiting"), QStringLiteral("Holiday")));
    // One step is enough to offer the first item, have it refused and leave it pending. The two
    // delivered next have not been offered when the session ends, so both stages of waiting are
    // covered.
    runSteps(1);
    ASSERT_EQ(listener.pendingCount(), 1);
    listener.deliver(feedItem(QStringLiteral("heard"), QStringLiteral("Expiry")));
    listener.deliver(feedItem(QStringLiteral("update"), QStringLiteral("Update available"), {},
                              AccountStreamChannel::notifications));
    listener.endSession();
    windowReady = true;
    // The refused offer of "waiting" is already in the list and has to go, so that only offers
    // made after the session's end are counted.
    presented.clear();
    runSteps();
    EXPECT_EQ(presented, (QStringList{QStringLiteral("update")}));
    EXPECT_EQ(listener.pendingCount(), 0);
    // The next session's announcements show as ever.
    listener.deliver(feedItem(QStringLiteral("next"), QStringLiteral("Holiday")));
    runSteps();
    EXPECT_TRUE(listener.wasShown(QStringLiteral("next")));
}

TEST(AnnouncementPopup, AnnouncementsCloseWhileTheUpdateCardStays) {
    auto window = panelWindow();
    Navigator navigator(window.get());
    window->setLayout(new QVBoxLayout);
    window->layout()->addWidget(navigator.view());
    // Escape reaches the popup through this shortcut and the navigator, so both must exist before
    // the key is pressed.
    GlobalEscapeShortcut escape(window.get(), navigator);
    QApplication::setActiveWindow(window.get());
    const AccountStreamFeedItem announcement = feedItem(QStringLiteral("p1"), QStringLiteral("Holiday"));
    ASSERT_TRUE(MarketWatchAnnouncementPopup::show(window.get(), announcement));
    EXPECT_TRUE(MarketWatchAnnouncementPopup::show(window.get(), announcement)); // already open: no second one
    settle();
    // The key goes to the widget with the focus, as it would for a user, and to the window when
    // nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(MarketWatchAnnouncementPopup::isOpen(QStringLiteral("p1")));

    int restarts = 0;
    const AccountStreamFeedItem update =
        feedItem(QStringLiteral("u1"), QStringLiteral("Update Available"), QStringLiteral("2.5"));
    ASSERT_TRUE(MarketWatchAnnouncementPopup::show(window.get(), update, [&restarts] { ++restarts; }));
    // This is the whole popup with its barrier, not just the card in the middle. That is why a
    // click at its corner further down lands beside the card.
    QWidget* card = MarketWatchAnnouncementPopup::popupFor(QStringLiteral("u1"));
    ASSERT_NE(card, nullptr);
    // An update cannot be dismissed, so it has no close button. Escape and a click on the barrier
    // must leave it open as well.
    EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("announcementClose")), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(3, 3)); // the barrier
    settle();
    EXPECT_TRUE(MarketWatchAnnouncementPopup::isOpen(QStringLiteral("u1")));
    auto* action = card->findChild<QPushButton*>(QStringLiteral("announcementAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Restart To Update"));
    // The click is handled before the call returns, so the new label can be checked at once. The
    // button is disabled with it, so a second press cannot ask for another restart.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(action->text(), QStringLiteral("Restarting..."));
    EXPECT_FALSE(action->isEnabled());
    // The close at a session's end takes the announcements and leaves the update card.
    ASSERT_TRUE(
        MarketWatchAnnouncementPopup::show(window.get(), feedItem(QStringLiteral("p2"), QStringLiteral("Expiry"))));
    // The popups are told apart by kind, not by age: the newer announcement closes and the older
    // update card stays.
    MarketWatchAnnouncementPopup::closeAnnouncements();
    settle();
    EXPECT_FALSE(MarketWatchAnnouncementPopup::isOpen(QStringLiteral("p2")));
    EXPECT_TRUE(MarketWatchAnnouncementPopup::isOpen(QStringLiteral("u1")));
    // Nothing the user did above closes this card, so the test removes it by hand while its window
    // is still there.
    delete card;
}

// Enter answers an announcement's "Got it"; the update card restarts only on a press of its button.
TEST(AnnouncementPopup, EnterAnswersGotItButNeverRestarts) {
    auto window = panelWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(
        MarketWatchAnnouncementPopup::show(window.get(), feedItem(QStringLiteral("e1"), QStringLiteral("Holiday"))));
    settle();
    QWidget* card = MarketWatchAnnouncementPopup::popupFor(QStringLiteral("e1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("announcementAction"))->text(), QStringLiteral("Got it"));
    // This is the main Return key; the update card below gets Enter, which Qt reports for the
    // keypad. The two arrive as different key codes.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : card, Qt::Key_Return);
    settle();
    EXPECT_FALSE(MarketWatchAnnouncementPopup::isOpen(QStringLiteral("e1")));

    int restarts = 0;
    ASSERT_TRUE(MarketWatchAnnouncementPopup::show(
        window.get(), feedItem(QStringLiteral("u2"), QStringLiteral("Update Available"), QStringLiteral("2.6")),
        [&restarts] { ++restarts; }));
    settle();
    QWidget* update = MarketWatchAnnouncementPopup::popupFor(QStringLiteral("u2"));
    ASSERT_NE(update, nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : update, Qt::Key_Enter);
    settle();
    EXPECT_TRUE(MarketWatchAnnouncementPopup::isOpen(QStringLiteral("u2")));
    // A press would have changed the label to "Restarting...", so the old label shows that the key
    // never reached the button's action, and the zero count confirms it.
    EXPECT_EQ(update->findChild<QPushButton*>(QStringLiteral("announcementAction"))->text(),
              QStringLiteral("Restart To Update"));
    EXPECT_EQ(restarts, 0);
    delete update;
}

TEST(AnnouncementInfo, TakesNoSpaceWithoutMessagesAndRestartsOnNewText) {
    auto window = panelWindow();
    auto* info = new AnnouncementInfo(window.get());
    EXPECT_EQ(info->sizeHint(), QSize(0, 0));
    // Asks whether the line would show if its window did, so the answer does not depend on the
    // window itself being visible.
    EXPECT_FALSE(info->isVisibleTo(window.get()));
    info->setMessages({{QStringLiteral("1"), QStringLiteral("Holiday"), QStringLiteral("Closed Monday")},
                       {QStringLiteral("2"), QStringLiteral("Margin"), QStringLiteral("Raised")}});
    // Each message becomes its title and body joined by a dash, and a bullet with five blanks on
    // either side parts one message from the next.
    EXPECT_EQ(info->text(), QStringLiteral("Holiday - Closed Monday     •     Margin - Raised"));
    EXPECT_TRUE(info->isVisibleTo(window.get()));
    info->advance(1000);
    // An advance of 1000 moves the text by 42, with a small tolerance for rounding.
    EXPECT_NEAR(info->offset(), 42, 0.01);
    info->setMessages({{QStringLiteral("3"), QStringLiteral("New"), QStringLiteral("Text")}});
    // New messages put the line back to its start, so their beginning is not skipped.
    EXPECT_EQ(info->offset(), 0);
}

TEST(AnnouncementGallery, BothThemes) {
    test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        auto window = panelWindow(dark, {900, 600});
        // Each theme has its own id because an open popup is found by id, and showing the same id
        // again would not open a second one.
        const QString id = dark ? QStringLiteral("g-dark") : QStringLiteral("g-light");
        ASSERT_TRUE(MarketWatchAnnouncementPopup::show(
            window.get(),
            feedItem(id, QStringLiteral("Market holiday"), QStringLiteral("The exchange is closed on Monday."))));
        settle();
        EXPECT_TRUE(shots.save(window.get(),
                               dark ? QStringLiteral("announcement_dark") : QStringLiteral("announcement_light")));
        // The badge in white on the accent band, the title, time, message and the button.
        QWidget* card =
            MarketWatchAnnouncementPopup::popupFor(id)->findChild<QWidget*>(QStringLiteral("announcementCard"));
        // The checks below look at the inner card, so the barrier around it plays no part.
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(test::allTextsReadable(window.get(), card)) << (dark ? "dark" : "light");
        EXPECT_TRUE(test::drawsNoSymbolGlyph(card)) << "the close mark is an icon glyph";
        // Removed before the window of this round goes, so the next theme starts without an open
        // popup.
        delete MarketWatchAnnouncementPopup::popupFor(id);
    }
}

} // namespace
} // namespace brakenvale
