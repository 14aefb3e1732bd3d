/*
 * Drives the offline prompt through fakes: a connectivity source whose state the tests set by hand
 * and a notice that counts its calls. A state change travels by signal to the listener, which
 * waits for the event loop before it shows or dismisses the notice of its chosen style. Tests
 * therefore call settle() after a change and before checking its result. The real bottom sheet and
 * its body are tested against the same fake source.
 */
#include "core/widgets/common/no_internet_bottom_sheet.h"
#include "core/widgets/common/no_internet_connectivity_listener.h"
#include "core/widgets/common/no_internet_sheet_body.h"
#include "core/widgets/mobile/bv_button.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

class FakeConnectivity : public ConnectivityStateSource {
public:
    ConnectivityState state() const override { return m_state; }
    void requestRecheck() override { ++rechecks; }

    void set(ConnectivityStatus status, bool checking = false) {
        // The state is stored before the signal goes out, so a receiver that calls state() from
        // its slot sees the same value as the argument.
        m_state = {status, checking};
        Q_EMIT stateChanged(m_state);
    }

    int rechecks = 0;

private:
    ConnectivityState m_state;
};

// Counts calls; stands in for the centred desktop dialog.
class FakeNotice : public NoInternetNotice {
public:
    bool isShowing() const override { return showing; }
    bool show(QWidget*) override {
        ++shows;
        showing = true;
        return true;
    }
    void dismiss() override {
        ++dismissals;
        showing = false;
    }

    bool showing = false;
    int shows = 0;
    int dismissals = 0;
};

// The first pass runs queued work such as a pending prompt. processEvents() does not by itself
// carry out deleteLater() when called outside a running event loop, so those deletions are sent
// explicitly, and the last pass handles whatever they queued.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

struct ListenerFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the window and the listener inside it go before
    // the source and the notice they refer to.
    FakeConnectivity connectivity;
    FakeNotice dialog;
    QWidget window;

    void SetUp() override { window.resize(480, 640); }
};

TEST_F(ListenerFixture, ShowsOnceWhileOfflineAndClosesWhenBackOnline) {
    NoInternetBottomSheet sheet(connectivity);
    new NoInternetConnectivityListener(new QWidget, NoInternetPromptStyle::centeredDialog, connectivity, &dialog,
                                       &sheet, &window);
    window.show();
    settle();
    EXPECT_EQ(dialog.shows, 0); // unknown: the first check has not finished

    connectivity.set(ConnectivityStatus::offline);
    EXPECT_EQ(dialog.shows, 0); // only after the frame
    settle();
    EXPECT_EQ(dialog.shows, 1);
    // The status stays offline and just the checking flag flips, so these two signals must not
    // produce a second prompt.
    connectivity.set(ConnectivityStatus::offline, true); // checking alone: not passed on
    connectivity.set(ConnectivityStatus::offline);
    settle();
    EXPECT_EQ(dialog.shows, 1);

    connectivity.set(ConnectivityStatus::online);
    settle();
    EXPECT_EQ(dialog.dismissals, 1);
    // A dismissal must leave the listener ready to prompt again, so a second loss of connection
    // counts as a new one.
    connectivity.set(ConnectivityStatus::offline);
    settle();
    EXPECT_EQ(dialog.shows, 2);
    EXPECT_FALSE(sheet.isShowing()); // the other style's notice is never touched
}

TEST_F(ListenerFixture, ReadsTheCurrentStateAfterTheFirstFrameAndNotWhenHidden) {
    // Set before the listener exists, so no signal reaches it; it has to read the state itself
    // once the window is up.
    connectivity.set(ConnectivityStatus::offline);
    auto* listener = new NoInternetConnectivityListener(nullptr, NoInternetPromptStyle::centeredDialog, connectivity,
                                                        &dialog, nullptr, &window);
    window.show();
    settle();
    EXPECT_EQ(dialog.shows, 1);

    // A hidden listener does not act on changes: going online leaves the dialog undismissed.
    listener->hide();
    connectivity.set(ConnectivityStatus::online);
    settle();
    EXPECT_EQ(dialog.dismissals, 0);
}

TEST_F(ListenerFixture, BottomSheetIsModalSingleAndFollowsTheConnection) {
    NoInternetBottomSheet sheet(connectivity);
    QSignalSpy closed(&sheet, &NoInternetBottomSheet::closed);
    auto* content = new QWidget;
    new NoInternetConnectivityListener(content, NoInternetPromptStyle::bottomSheet, connectivity, &dialog, &sheet,
                                       &window);
    window.show();
    connectivity.set(ConnectivityStatus::offline);
    settle();
    ASSERT_TRUE(sheet.isShowing());
    QWidget* overlay = sheet.sheet();
    EXPECT_EQ(overlay->objectName(), QStringLiteral("no_internet_bottom_sheet"));
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_FALSE(sheet.show(&window)); // a second show stacks nothing
    // The search covers the whole window, so a second sheet stacked by the refused call would be
    // counted here.
    EXPECT_EQ(window.findChildren<NoInternetSheetBody*>().size(), 1);

    // Presses outside the sheet and Escape leave it open.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(overlay, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(sheet.isShowing());

    // Presses and Escape had no effect, so regaining the connection is what closes the sheet, and
    // closed is emitted once for it.
    connectivity.set(ConnectivityStatus::online);
    settle();
    EXPECT_FALSE(sheet.isShowing());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(dialog.shows, 0);

    sheet.dismiss(); // nothing showing: nothing happens
    settle();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(sheet.show(nullptr)); // no window yet: nothing shown, flag stays clear
    EXPECT_FALSE(sheet.isShowing());
}

TEST_F(ListenerFixture, RetryAsksForARecheckAndIsDisabledWhileItRuns) {
    connectivity.set(ConnectivityStatus::offline);
    // The body is used without a sheet or listener here, so it must follow the source's signals on
    // its own.
    NoInternetSheetBody body(connectivity);
    body.resize(400, 360);
    body.show();
    EXPECT_EQ(body.findChild<QLabel*>(QStringLiteral("noInternetMessage"))->text(),
              QStringLiteral("Please check your Wi\u2011Fi or mobile data and try again."));
    BvButton* retry = body.retryButton();
    EXPECT_EQ(retry->objectName(), QStringLiteral("no_internet_retry"));
    // The fake just counts the request and changes no state, so the test plays the running and the
    // failed check itself through set().
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(connectivity.rechecks, 1);

    connectivity.set(ConnectivityStatus::offline, true);
    EXPECT_FALSE(retry->isActionable());
    EXPECT_FALSE(retry->showsProgress()); // disabled wins over loading
    // The click on the disabled button must not get through: the count stays at 1 while a check is
    // running.
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(connectivity.rechecks, 1);

    connectivity.set(ConnectivityStatus::offline, false); // the check failed: enabled again
    EXPECT_TRUE(retry->isActionable());
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(connectivity.rechecks, 2);
}

} // namespace
} // namespace brakenvale
