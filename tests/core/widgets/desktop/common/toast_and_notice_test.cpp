#include "core/network/acting_form.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/dialog_connectivity.h"
#include "core/widgets/desktop/common/no_internet_desktop_dialog.h"
#include "core/widgets/desktop/common/tool_tip_look.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"
#include "tests/support/run_task.h"
#include "widget_test_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <QtMath>

#include <gtest/gtest.h>

using namespace brakenvale;
using brakenvale::test::makeWindow;
using brakenvale::test::waitUntil;

namespace {

ModernToastCard* card(QWidget* w) {
    return qobject_cast<ModernToastCard*>(AppToast::current(w));
}

class FakeConnectivity : public DialogConnectivity {
public:
    bool checking = false;
    int rechecks = 0;
    bool isChecking() const override { return checking; }
    void requestRecheck() override {
        ++rechecks;
        set(true);
    }
    void set(bool value) {
        checking = value;
        Q_EMIT checkingChanged();
    }
};

// A plain coroutine function: a lambda coroutine's captures die with the temporary lambda.
QCoro::Task<> showAndMark(QWidget* window, DialogConnectivity* connectivity, bool* done) {
    co_await NoInternetDesktopDialog::show(window, connectivity);
    *done = true;
}

} // namespace

TEST(Toast, TitlesFollowToneAndLabel) {
    struct Case {
        ToastOptions options;
        QString title, message;
    };
    const Case cases[] = {
        {{.message = "Saved", .tone = SnackBarTone::success}, "Success", "Saved"},
        {{.message = "Hello"}, "Hello", ""},
        {{}, "Notice", ""},
        {{.tone = SnackBarTone::error, .actionLabel = "Nothing to update."}, "Nothing to update.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const auto t = toastTexts(c.options);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.message, c.message);
    }
    EXPECT_EQ(toastKindFor(SnackBarTone::neutral), ModernToastKind::info);
}

TEST(Toast, WidthClamps) {
    EXPECT_EQ(toastCardWidth(1280, 16, 16, {"Success", "Ok"}, false), 220);
    EXPECT_EQ(toastCardWidth(1280, 16, 16, {"Error", QString(400, 'x')}, false), 560);
    // Never wider than the window less the margins.
    EXPECT_LE(toastCardWidth(300, 16, 16, {"Error", QString(400, 'x')}, false), 280);
}

TEST(Toast, ReplacesCurrentAndExpires) {
    auto win = makeWindow();
    auto* ctx = WindowContext::of(win.get());
    AppToast::showNow(win.get(), {.message = "first", .tone = SnackBarTone::success});
    QPointer<QWidget> first = AppToast::current(win.get());
    AppToast::showNow(win.get(), {.message = "second", .tone = SnackBarTone::warning});
    ASSERT_TRUE(card(win.get()));
    EXPECT_EQ(card(win.get())->options().message, "second");
    EXPECT_TRUE(first.isNull() || first->isHidden());
    EXPECT_TRUE(ctx->toastTimer.isActive());
    // Bottom-right on a large window.
    EXPECT_EQ(card(win.get())->geometry().right(), 1280 - 16 - 1);

    ctx->toastDuration = std::chrono::milliseconds(1);
    AppToast::showNow(win.get(), {.message = "short"});
    EXPECT_TRUE(waitUntil([&] { return AppToast::current(win.get()) == nullptr; }));
}

// A toast shown from a page outlives the page (a tool's "not available" note, raised on a page
// that the next navigation replaces): it still expires and its close button still closes it.
TEST(Toast, ExpiresAndClosesAfterThePageThatShowedItIsGone) {
    auto win = makeWindow();
    auto* ctx = WindowContext::of(win.get());
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "close button" : "expiry");
        ctx->toastDuration = byButton ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(1);
        auto* page = new QWidget(win.get());
        AppToast::showNow(page, {.message = "This tool is not available yet."});
        ModernToastCard* shown = card(win.get());
        ASSERT_TRUE(shown);
        delete page;
        if (byButton)
            Q_EMIT shown->closeRequested();
        EXPECT_TRUE(waitUntil([&] { return AppToast::current(win.get()) == nullptr; }));
    }
}

// Leaving a page takes the toast one of its widgets raised, also once that widget is gone; a toast
// raised by the window, by another page or by the chrome a page holds (the session's top bar)
// stays, and a notice that stays until closed comes back from under a page's toast.
TEST(Toast, LeavingAPageTakesOnlyTheToastsOfItsOwnWidgets) {
    auto win = makeWindow();
    WindowContext::of(win.get())->toastDuration = std::chrono::hours(1);
    constexpr const char* kChrome = "pageChrome";
    struct Case {
        const char* name;
        bool dismissed;
    };
    for (const Case& c : {Case{"page", true}, Case{"field", true}, Case{"field gone", true}, Case{"chrome", false},
                          Case{"window", false}, Case{"other page", false}}) {
        SCOPED_TRACE(c.name);
        auto* page = new QWidget(win.get());
        auto* field = new QWidget(new QWidget(page));
        auto* chrome = new QWidget(page);
        chrome->setProperty(kChrome, true);
        auto* rail = new QWidget(chrome);
        auto* other = new QWidget(win.get());
        const QString name = QString::fromLatin1(c.name);
        QWidget* raiser = name == u"page"             ? page
                          : name.startsWith(u"field") ? field
                          : name == u"chrome"         ? rail
                          : name == u"window"         ? win.get()
                                                      : other;
        AppToast::showNow(raiser, {.message = "Access denied.", .tone = SnackBarTone::error});
        ASSERT_TRUE(AppToast::current(win.get()));
        if (name == u"field gone")
            delete field;
        AppToast::dismissRaisedWithin(page, kChrome);
        EXPECT_EQ(AppToast::current(win.get()) == nullptr, c.dismissed);
        AppToast::dismiss(win.get());
        delete page;
        delete other;
    }

    auto* page = new QWidget(win.get());
    AppToast::showNow(win.get(), {.message = "Brakenvale could not save its settings.",
                                  .tone = SnackBarTone::warning,
                                  .staysUntilClosed = true});
    AppToast::showNow(page, {.message = "Access denied.", .tone = SnackBarTone::error});
    AppToast::dismissRaisedWithin(page, kChrome);
    ModernToastCard* back = card(win.get());
    ASSERT_TRUE(back) << "the notice did not come back";
    EXPECT_TRUE(back->options().message.contains(QStringLiteral("could not save its settings")));
}

// A notice the person must read (a damaged or unwritable local store) stays past the toast time,
// while another window's toast of the same time comes and goes, comes back after a toast shown
// over it, and goes once it is closed.
TEST(Toast, ANoticeThatStaysGoesOnlyWhenClosed) {
    auto win = makeWindow();
    auto other = makeWindow();
    WindowContext::of(win.get())->toastDuration = std::chrono::milliseconds(1);
    WindowContext::of(other.get())->toastDuration = std::chrono::milliseconds(1);
    AppToast::showNow(win.get(), {.message = "Brakenvale could not save its settings.",
                                  .tone = SnackBarTone::warning,
                                  .staysUntilClosed = true});
    ModernToastCard* notice = card(win.get());
    ASSERT_TRUE(notice);
    AppToast::showNow(other.get(), {.message = "short"});
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(other.get()) == nullptr; }));
    EXPECT_EQ(AppToast::current(win.get()), notice) << "the notice went by itself";

    // A passing toast over it: the notice comes back once it has gone.
    const auto shown = [&] {
        ModernToastCard* now = card(win.get());
        return now ? now->options().title + u' ' + now->options().message : QString();
    };
    AppToast::showNow(win.get(), {.message = "Order placed."});
    EXPECT_TRUE(shown().contains(QStringLiteral("Order placed.")));
    ASSERT_TRUE(waitUntil([&] { return shown().contains(QStringLiteral("could not save its settings")); }))
        << "the notice did not come back: " << shown().toStdString();
    notice = card(win.get());
    Q_EMIT notice->closeRequested();
    EXPECT_TRUE(waitUntil([&] { return AppToast::current(win.get()) == nullptr; }));
}

TEST(Toast, ErrorsPassTheSuppressionFilterOthersDoNot) {
    auto win = makeWindow();
    WindowContext::of(win.get())->toastSuppression = [](const QString& m) { return m.contains("revoked"); };
    AppToast::showNow(win.get(), {.message = "token revoked", .tone = SnackBarTone::error});
    EXPECT_EQ(AppToast::current(win.get()), nullptr);
    AppToast::showNow(win.get(), {.message = "token revoked", .tone = SnackBarTone::success});
    EXPECT_NE(AppToast::current(win.get()), nullptr);
    // The deferred path shows after the event turn, unless the context is gone by then.
    AppToast::dismiss(win.get());
    AppToast::show(win.get(), {.message = "later"});
    EXPECT_EQ(AppToast::current(win.get()), nullptr);
    EXPECT_TRUE(waitUntil([&] { return AppToast::current(win.get()) != nullptr; }));
}

// A long message, as a titled toast or as a neutral one (whose message is its title), is shown
// whole: the card is as tall as its wrapped text at the width it is given.
TEST(Toast, ALongMessageIsShownWhole) {
    const QString text =
        QStringLiteral("The price file could not be imported because the column CLOSE is missing on line 14; add the "
                       "column to the file and import it again, or pick another file of the same trade date.");
    for (const SnackBarTone tone : {SnackBarTone::error, SnackBarTone::neutral}) {
        auto win = makeWindow({700, 600});
        AppToast::showNow(win.get(), {.message = text, .tone = tone});
        ModernToastCard* shown = card(win.get());
        ASSERT_TRUE(shown);
        const ModernToastCard::Options& o = shown->options();
        const double room = shown->width() - 98;
        const QFontMetricsF title(widget_tokens::openSans({.fontSize = 13.5, .fontWeight = 700}).font);
        const QFontMetricsF message(widget_tokens::openSans({.fontSize = 12}).font);
        double needed = 25 + title.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, o.title).height();
        if (!o.message.isEmpty())
            needed += 3 + message.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, o.message).height();
        EXPECT_GE(shown->height(), qFloor(needed)) << int(tone);
        EXPECT_GT(shown->height(), 3 * message.lineSpacing() + 25) << "more than two lines";
    }
}

TEST(Toast, SmallWindowPutsItCentredAtTheTop) {
    auto win = makeWindow({500, 500});
    AppToast::showNow(win.get(), {.message = "hi"});
    ASSERT_TRUE(card(win.get()));
    EXPECT_EQ(card(win.get())->y(), 64);
    EXPECT_NEAR(card(win.get())->geometry().center().x(), 250, 1);
}

TEST(ConfirmActionDialog, OneAtATimeAndYesRunsAfterClose) {
    auto win = makeWindow();
    int ran = 0;
    bool openWhenRan = true;
    ConfirmActionDialog::confirmSave(win.get(), [&] {
        ++ran;
        openWhenRan = ConfirmActionDialog::isOpen(win.get());
    });
    ConfirmActionDialog::confirmSave(win.get(), [&] { ran += 100; });
    ASSERT_EQ(CommonDialog::openDialogs(win.get()).size(), 1);
    auto* yes = CommonDialog::openDialogs(win.get()).first()->findChild<QAbstractButton*>("dialog_save");
    yes->click();
    EXPECT_FALSE(ConfirmActionDialog::isOpen(win.get()));
    EXPECT_EQ(ran, 0); // not inside the button's handler
    EXPECT_TRUE(waitUntil([&] { return ran == 1; }));
    EXPECT_FALSE(openWhenRan);
}

// A confirmation's Yes is a press of the form that asked it (the page its Update is on): pressed
// twice, both go as that page's presses, so the second asks again under the first's key. A new
// confirmation is no new form.
TEST(ConfirmActionDialog, YesActsForTheFormWhosePressAskedIt) {
    installActingFormWatch();
    auto win = makeWindow();
    auto* stack = new QStackedWidget(win.get());
    stack->setGeometry(win->rect());
    auto* page = new QWidget;
    stack->addWidget(page);
    auto* update = new QPushButton(QStringLiteral("Update"), page);
    update->setGeometry(20, 20, 120, 32);
    std::vector<std::shared_ptr<ActingForm::Keys>> actedFor;
    QObject::connect(update, &QPushButton::clicked, update, [&] {
        ConfirmActionDialog::confirmUpdate(win.get(), [&] { actedFor.push_back(ActingForm::current().lock()); });
    });
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    for (std::size_t press = 1; press <= 2; ++press) {
        QTest::mouseClick(update, Qt::LeftButton);
        ASSERT_EQ(CommonDialog::openDialogs(win.get()).size(), 1);
        auto* yes = CommonDialog::openDialogs(win.get()).first()->findChild<QAbstractButton*>("dialog_save");
        ASSERT_TRUE(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return actedFor.size() == press; }));
    }
    ASSERT_TRUE(actedFor[0]) << "Yes acted for no form";
    EXPECT_EQ(actedFor[0], actedFor[1]);
    EXPECT_EQ(actedFor[0], actingFormOf(update)->weak().lock()) << "not the page's form";
}

// A question asked from a card inside the window opens on its Yes, and goes with the card: hidden
// or deleted under it, it closes unanswered and the next question may be asked.
TEST(ConfirmActionDialog, AQuestionAskedFromACardGoesWithTheCard) {
    auto win = makeWindow();
    QApplication::setActiveWindow(win.get());
    int ran = 0;
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "card deleted" : "card hidden");
        auto* card = new QWidget(win.get());
        card->setGeometry(20, 20, 200, 100);
        card->show();
        ConfirmActionDialog::confirmUpdate(card, [&] { ++ran; });
        ASSERT_EQ(CommonDialog::openDialogs(win.get()).size(), 1);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "dialog_save");
        if (deleted)
            delete card;
        else
            card->hide();
        EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(win.get()).isEmpty(); }));
        EXPECT_FALSE(ConfirmActionDialog::isOpen(win.get()));
        if (!deleted)
            delete card;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}

// Enter answers "Yes" (the square-off's confirmation among others), or the button the keyboard
// is on ("No", the close cross).
TEST(ConfirmActionDialog, EnterAnswersYesUnlessTheKeyboardIsOnAnotherButton) {
    auto win = makeWindow();
    QApplication::setActiveWindow(win.get());
    int ran = 0;
    ConfirmActionDialog::show(
        win.get(), "Are you sure you want to square off selected positions?", [&] { ++ran; },
        "Square off Selected Positions");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "dialog_save")
        << "it opens on its Yes, not on the close cross";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(ConfirmActionDialog::isOpen(win.get()));
    EXPECT_TRUE(waitUntil([&] { return ran == 1; }));

    ConfirmActionDialog::confirmSave(win.get(), [&] { ++ran; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier); // the keypad's Enter
    EXPECT_FALSE(ConfirmActionDialog::isOpen(win.get()));
    EXPECT_TRUE(waitUntil([&] { return ran == 2; }));

    ConfirmActionDialog::confirmAdd(win.get(), [&] { ++ran; });
    auto* no = CommonDialog::openDialogs(win.get()).first()->findChild<QAbstractButton*>("dialog_cancel");
    ASSERT_NE(no, nullptr);
    no->setFocus(Qt::TabFocusReason);
    QTest::keyClick(no, Qt::Key_Return);
    EXPECT_FALSE(ConfirmActionDialog::isOpen(win.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2);

    // The close cross with the keyboard on it closes the question: Enter never answers Yes there.
    ConfirmActionDialog::confirmUpdate(win.get(), [&] { ++ran; });
    auto* cross = CommonDialog::openDialogs(win.get()).first()->findChild<QAbstractButton*>("dialog_close");
    ASSERT_NE(cross, nullptr);
    cross->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cross, Qt::Key_Return);
    EXPECT_FALSE(ConfirmActionDialog::isOpen(win.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2);
}

// A question opened by a click shows where the keyboard is: Enter presses the "Yes" it is on.
TEST(ConfirmActionDialog, OpenedByAClickItsYesWearsTheFocusRing) {
    auto win = makeWindow();
    QApplication::setActiveWindow(win.get());
    QTest::mouseClick(win.get(), Qt::LeftButton, {}, QPoint(5, 5)); // the press on what asks
    ConfirmActionDialog::confirmUpdate(win.get(), [] {});
    auto* yes = CommonDialog::openDialogs(win.get()).first()->findChild<QAbstractButton*>("dialog_save");
    ASSERT_NE(yes, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), yes);
    EXPECT_TRUE(widget_tokens::showsFocusRing(yes));
    CommonDialog::closeAll(win.get());
}

TEST(ConfirmActionDialog, RegistryClosesClearTheFlag) {
    auto win = makeWindow();
    ConfirmActionDialog::confirmAdd(win.get(), [] {});
    CommonDialog::closeAll(win.get()); // as on every page change
    EXPECT_FALSE(ConfirmActionDialog::isOpen(win.get()));
    ConfirmActionDialog::confirmUpdate(win.get(), [] {});
    EXPECT_EQ(CommonDialog::openDialogs(win.get()).size(), 1);
    EXPECT_TRUE(CommonDialog::closeRecent(win.get()));
    EXPECT_FALSE(ConfirmActionDialog::isOpen(win.get()));
}

TEST(NoInternetDesktopDialog, SingleBlockingNoticeClosedOnlyByDismiss) {
    auto win = makeWindow();
    FakeConnectivity connectivity;
    bool firstDone = false;
    auto first = showAndMark(win.get(), &connectivity, &firstDone);
    EXPECT_TRUE(NoInternetDesktopDialog::isShowing(win.get()));
    EXPECT_TRUE(brakenvale::test::runTask(NoInternetDesktopDialog::show(win.get(), &connectivity),
                                          std::chrono::milliseconds(500)));
    auto* notice = win->findChild<QWidget*>("no_internet_desktop_dialog");
    ASSERT_TRUE(notice);
    QTest::keyClick(notice, Qt::Key_Escape);
    QTest::mouseClick(notice, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(notice->isVisible());

    // Retry asks for a check and shows "Checking..." until it ends.
    auto* retry = win->findChild<CustomActionButton*>("no_internet_retry_desktop");
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(connectivity.rechecks, 1);
    EXPECT_EQ(retry->displayText(), "Checking...");
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(connectivity.rechecks, 1);
    connectivity.set(false);
    EXPECT_EQ(retry->displayText(), "Retry");

    // A dialog opened above it is left alone by dismiss.
    CommonDialog::show(win.get(), {.title = "Above"});
    NoInternetDesktopDialog::dismiss(win.get());
    EXPECT_FALSE(NoInternetDesktopDialog::isShowing(win.get()));
    EXPECT_EQ(CommonDialog::openDialogs(win.get()).size(), 1);
    EXPECT_TRUE(waitUntil([&] { return firstDone; }));
}

// The wait on the notice ends however the notice goes: with its window, or deleted before its
// close reached the wait.
TEST(NoInternetDesktopDialog, TheWaitEndsWhenTheNoticeGoesWithoutAClose) {
    for (const bool windowCloses : {true, false}) {
        SCOPED_TRACE(windowCloses ? "the window closes" : "deleted before the close came");
        auto win = makeWindow();
        FakeConnectivity connectivity;
        bool done = false;
        auto showing = showAndMark(win.get(), &connectivity, &done);
        ASSERT_TRUE(NoInternetDesktopDialog::isShowing(win.get()));
        if (windowCloses) {
            win.reset();
        } else {
            NoInternetDesktopDialog::dismiss(win.get());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(waitUntil([&] { return done; }, std::chrono::seconds(2)));
    }
}

// A tooltip is drawn by its own rule (its opaque dark ground) and the application keeps its
// style: no style sheet goes on the application, which would replace the style of every window.
TEST(ToolTipLook, DrawsTheTipByItsRuleAndLeavesTheApplicationsStyle) {
    auto host = makeWindow();
    host->resize(240, 120);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // The style as a themed window leaves it (its focus ring wraps the platform's style).
    const QStyle* style = QApplication::style();
    installToolTipLook();
    installToolTipLook();
    QToolTip::showText(host->mapToGlobal(QPoint(20, 20)), QStringLiteral("Cancel the order"), host.get());
    QWidget* tip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible())
                tip = top;
        return tip != nullptr;
    }));
    const QImage drawn = tip->grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(3, 3)), QColor(0x1F, 0x29, 0x37));
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    QToolTip::hideText();
}
