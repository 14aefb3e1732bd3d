// The wizard's dialogs over a real holder on the sandbox, driven through their buttons.
#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/wizard_frame.h"
#include "features/user_directory/create_user_dialog_header.h"
#include "features/user_wizard/presentation/desktop/create_user_page.h"
#include "features/user_wizard/presentation/desktop/user_create_success_dialog.h"
#include "features/user_wizard/presentation/desktop/user_form_dialogs.h"
#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"
#include "features/user_wizard/presentation/desktop/user_form_wizard.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/users_module.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/users/user_form_fixtures.h"
#include "tests/features/users/users_module_fixture.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

class UserFormWizardScreensTest : public test::UsersModuleSandboxTest {
protected:
    void SetUp() override { UsersModuleSandboxTest::SetUp(); }
    void TearDown() override {
        CommonDialog::closeAll(window.get());
        QCoreApplication::processEvents();
        UsersModuleSandboxTest::TearDown();
    }

    UserFormDialogDeps deps(const QString& role = QStringLiteral("SUPER_ADMIN")) {
        UserFormDialogDeps d;
        d.makeBloc = [this] { return registry.get<UserFormBloc>(); };
        d.session = [role] {
            CreateUserStartContext c;
            c.role = role;
            c.sessionParentProfileId = QStringLiteral("1");
            c.sessionServerId = QStringLiteral("1");
            return c;
        };
        d.downloadUrl = [] { return QStringLiteral(" https://downloads.example/brakenvale "); };
        return d;
    }
    static QString labelOf(QAbstractButton* button) { return button->text(); }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    std::unique_ptr<QWidget> window = test::makeWindow({1280, 900});
};

// The Admin of a super administrator: personal details, triggers, the inline review and Submit,
// then the success dialog copies the exact welcome text, reads "Copied" for 2 s, and closing it
// by Escape still refreshes the list that opened the wizard.
TEST_F(UserFormWizardScreensTest, AnAdminIsCreatedThroughTheDialogAndItsSuccessDialogCopiesTheMessage) {
    int completed = 0;
    CommonDialog* dialog = UserFormDialogs::showCreate(window.get(), "Admin", deps(), [&] { ++completed; });
    UserFormWizard* wizard = UserFormDialogs::wizardOf(dialog);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(dialog->frameRect().size().toSize(), QSize(700, 600));
    WizardFrame* frame = wizard->frame();
    UserFormBloc& bloc = wizard->driver()->bloc();
    ASSERT_TRUE(waitUntil([&] { return bloc.state().draftId && !isNavigationBusy(bloc.state()); }));

    WizardStepper* stepper = frame->indicator();
    ASSERT_EQ(stepper->count(), 3);
    EXPECT_EQ(stepper->title(0), "Personal Details");
    EXPECT_EQ(stepper->title(2), "Review");
    EXPECT_FALSE(stepper->isTappable(1)) << "a new user's stepper takes no jumps";
    EXPECT_FALSE(frame->backButton()->isVisible());
    EXPECT_EQ(labelOf(frame->nextButton()), QStringLiteral("Next  \u2192"));

    static int runs = 0;
    const QString username = QStringLiteral("dialogadmin%1").arg(++runs);
    const auto type = [&](const char* field, const QString& text) {
        bloc.add(UpdateFormFieldEvent{QLatin1String(field), text});
    };
    type("name", "Dialog Admin");
    type("username", username);
    type("password", "Admin#12");
    type("confirmPassword", "Admin#12");
    type("mobile", "9876543210");
    type("allowedDevice", "2");
    QCoreApplication::processEvents();
    click(frame->nextButton());
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == 1 || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    ASSERT_TRUE(waitUntil([&] { return !isNavigationBusy(bloc.state()); }));
    EXPECT_EQ(frame->body()->property("pageKey").toString(), "Triggers");
    EXPECT_EQ(stepper->currentStep(), 1);
    EXPECT_TRUE(frame->backButton()->isVisible());

    click(frame->nextButton());
    ASSERT_TRUE(waitUntil([&] { return wizard->driver()->reviewOpen() || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(stepper->currentStep(), 2);
    EXPECT_EQ(frame->body()->property("pageKey").toString(), "review");
    auto* reviewTitle = frame->body()->findChild<QLabel*>("wizard_page_title");
    ASSERT_NE(reviewTitle, nullptr);
    EXPECT_EQ(reviewTitle->text(), "Review & Submit");
    EXPECT_EQ(labelOf(frame->nextButton()), "Submit");

    click(frame->nextButton());
    UserCreateSuccessBody* success = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        success = window->findChild<UserCreateSuccessBody*>();
        return success != nullptr || bloc.state().error;
    }));
    ASSERT_NE(success, nullptr) << bloc.state().error.value_or("").toStdString();
    EXPECT_EQ(success->findChild<QLabel*>("success_title")->text(), "Admin Created Successfully!");
    click(success->copyButton());
    const QString expected =
        QStringLiteral("Username: %1\nPassword: Admin#12\nDownload: https://downloads.example/brakenvale")
            .arg(username);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_EQ(success->copyButton()->text(), "Copied");
    QTest::qWait(UserCreateSuccessBody::kCopiedMs - 400);
    EXPECT_EQ(success->copyButton()->text(), "Copied");
    ASSERT_TRUE(waitUntil([&] { return success->copyButton()->text() == "Copy"; }, std::chrono::seconds(2)));

    // Escape closes the newest dialog: the success dialog, without its button.
    EXPECT_EQ(completed, 0);
    ASSERT_TRUE(CommonDialog::closeRecent(window.get()));
    ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty()) << "the wizard closed with its success";
    EXPECT_EQ(completed, 1);
}

// An edit of an Admin reads "Update" on its triggers page, its stepper jumps, and a second
// request for the same user brings the open dialog back.
TEST_F(UserFormWizardScreensTest, AnAdminEditReadsUpdateAndASecondRequestBringsItsDialogBack) {
    User admin;
    admin.id = "2";
    admin.userName = "admin";
    admin.type = "Admin";
    admin.name = "Admin";
    CommonDialog* dialog = UserFormDialogs::showEdit(window.get(), admin, deps(), {});
    UserFormWizard* wizard = UserFormDialogs::wizardOf(dialog);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->header()->title(), "Edit Admin - admin");
    EXPECT_EQ(wizard->minimizeButton(), nullptr);
    EXPECT_EQ(UserFormDialogs::showEdit(window.get(), admin, deps(), {}), dialog);
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    UserFormBloc& bloc = wizard->driver()->bloc();
    WizardFrame* frame = wizard->frame();
    // The first page is built once the details are read, and a page built while the dialog's
    // entrance plays ends it (the card is not drawn again for every change of the new page).
    ASSERT_TRUE(bloc.state().isLoadingEditDetails);
    ASSERT_NE(frame->body(), nullptr);
    EXPECT_EQ(frame->body()->findChild<UserFormStepView*>(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().isLoadingEditDetails && !isNavigationBusy(bloc.state()); }));
    EXPECT_NE(frame->body()->findChild<UserFormStepView*>(), nullptr);
    EXPECT_EQ(dialog->entranceProgress(), 1.0);
    ASSERT_GE(frame->indicator()->count(), 2);
    EXPECT_NE(frame->indicator()->title(frame->indicator()->count() - 1), "Review") << "no review node in an edit";
    const int triggers = frame->indicator()->count() - 1;
    ASSERT_TRUE(frame->indicator()->isTappable(triggers));
    QTest::mouseClick(frame->indicator(), Qt::LeftButton, {},
                      frame->indicator()->nodeRect(triggers).center().toPoint());
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == bloc.state().totalSteps - 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(labelOf(frame->nextButton()), "Update");
}

// An edit whose Update stopped at a refusal after its first step was written has saved that
// step: the screen it was opened from reads the user again once the wizard is closed, and only
// once when the Update then goes through.
TEST_F(UserFormWizardScreensTest, AnEditClosedAfterAPartSaveTellsTheScreenBehindOnce) {
    User admin;
    admin.id = "2";
    admin.userName = "admin";
    admin.type = "Admin";
    admin.name = "Admin";
    struct Case {
        const char* name;
        bool refused;
        bool edited;
    };
    for (const Case c : {Case{"part saved, then closed", true, true}, Case{"saved whole", false, true},
                         Case{"closed without a change", false, false}}) {
        SCOPED_TRACE(c.name);
        int completed = 0;
        QPointer<CommonDialog> open = UserFormDialogs::showEdit(window.get(), admin, deps(), [&] { ++completed; });
        UserFormWizard* wizard = UserFormDialogs::wizardOf(open);
        ASSERT_NE(wizard, nullptr);
        UserFormBloc& bloc = wizard->driver()->bloc();
        // A whole save closes the dialog, and its holder with it: the wait reads the holder only
        // while the dialog stands.
        const auto quiet = [&] {
            return open && !bloc.state().isLoadingEditDetails && !isNavigationBusy(bloc.state());
        };
        ASSERT_TRUE(waitUntil(quiet));
        if (c.edited) {
            bloc.add(UpdateFormFieldEvent{QStringLiteral("mobile"), QStringLiteral("9876543219")});
            bloc.add(NextStepEvent{});
            ASSERT_TRUE(waitUntil([&] { return quiet() && bloc.state().currentStep == 1; }));
            server().clearScripts();
            if (c.refused)
                server().script(QStringLiteral("PATCH"), QStringLiteral("/api/v1/users/2/sections/trigger_settings"),
                                sandbox::SandboxReply::error(422, QStringLiteral("Refused.")), 1);
            bloc.add(NextStepEvent{});
            ASSERT_TRUE(
                waitUntil([&] { return !open || (quiet() && (bloc.state().error || bloc.state().isSuccess)); }));
            if (c.refused) {
                ASSERT_TRUE(open) << "a refused step closed the dialog";
                EXPECT_TRUE(bloc.state().error && bloc.state().error->contains(u"Personal Details. Not saved"))
                    << bloc.state().error.value_or(QString()).toStdString();
            }
            QCoreApplication::processEvents();
        }
        if (open)
            open->closeFromFrame();
        ASSERT_TRUE(waitUntil([&] { return !open; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(completed, c.edited ? 1 : 0);
    }
}

// Tab goes round the wizard drawn over a page: its page's body, its Back and Next, then its
// close and minimise, then its body again, and never to the page behind it (a field of which stands beside it here).
TEST_F(UserFormWizardScreensTest, TabGoesRoundTheWizardWithItsHeaderLast) {
    auto* behind = new QLineEdit(window.get());
    behind->setObjectName("page_behind");
    behind->show();
    auto* wizard = new UserFormWizard(registry.get<UserFormBloc>(),
                                      {.title = "Create", .onMinimize = [] {}, .onClose = [] {}}, window.get());
    wizard->setGeometry(100, 40, 900, 700);
    wizard->show();
    QApplication::setActiveWindow(window.get());
    QAbstractButton* next = wizard->frame()->nextButton();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(waitUntil([&] { return next->isVisible() && next->isEnabled(); }));
    next->setFocus(Qt::MouseFocusReason);
    QList<QWidget*> ring{next};
    for (int press = 0; press < 100; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* stop = QApplication::focusWidget();
        ASSERT_NE(stop, nullptr);
        ASSERT_NE(stop, behind) << "Tab left the wizard after " << ring.size() << " stops";
        if (stop == ring.first())
            break;
        ASSERT_FALSE(ring.contains(stop));
        ring << stop;
    }
    // Next ends the page's stops: the header's two controls follow it, and the page's body them.
    ASSERT_GE(ring.size(), 4);
    EXPECT_TRUE(wizard->header()->isAncestorOf(ring.at(1)));
    EXPECT_TRUE(wizard->header()->isAncestorOf(ring.at(2)));
    EXPECT_TRUE(ring.mid(1, 2).contains(wizard->minimizeButton()));
    EXPECT_FALSE(wizard->header()->isAncestorOf(ring.at(3)));
    delete wizard;
}

// A leverage read that failed is told in the wizard's strip on the first page, which offers the leverage,
// and still after the start's later loads have copied the form; an Admin chooses none and is
// told nothing of it.
TEST_F(UserFormWizardScreensTest, AFailedLeverageReadIsToldOnThePageThatOffersTheLeverage) {
    const QString told = QStringLiteral(
        "The leverage choices could not be checked against the trade settings: Trade settings are resting.");
    const struct {
        const char* kind;
        QString shown;
    } cases[] = {{"Client", told}, {"Master", told}, {"Admin", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto fakes = std::make_shared<test::UserFormFakes>();
        fakes->tradeSettingsPage = [](int) -> Result<QList<TradeSetting>> {
            return ServerFailure(QStringLiteral("Trade settings are resting."));
        };
        UserFormDialogDeps d = deps();
        d.makeBloc = [fakes] { return std::make_shared<UserFormBloc>(fakes->services()); };
        CommonDialog* dialog = UserFormDialogs::showCreate(window.get(), c.kind, d, {});
        UserFormWizard* wizard = UserFormDialogs::wizardOf(dialog);
        ASSERT_NE(wizard, nullptr);
        const UserFormBloc& bloc = wizard->driver()->bloc();
        ASSERT_TRUE(waitUntil([&] {
            return bloc.state().rentalQuota.loaded && !isNavigationBusy(bloc.state()) &&
                   bloc.state().loadProblem(UserFormLoad::leverage);
        })) << fakes->log.join(u' ').toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(wizard->frame()->validationMessage(), c.shown);
        CommonDialog::closeAll(window.get());
        QCoreApplication::processEvents();
    }
}

// Dialog sizes at a small and a large window, and the kind picker's tiles and preselection.
TEST_F(UserFormWizardScreensTest, DialogsAreSizedByKindStepAndWindowAndThePickerOffersTheSessionsKinds) {
    window->resize(1000, 700);
    CommonDialog* master = UserFormDialogs::showCreate(window.get(), "Master", deps(), {});
    EXPECT_EQ(UserFormDialogs::sizeFor("Master", window->size(), true), QSize(920, 652));
    EXPECT_EQ(master->frameRect().width(), 920) << "a Master's first page is wide";
    EXPECT_LE(master->frameRect().height(), 652);
    CommonDialog::closeAll(window.get());
    window->resize(500, 400);
    CommonDialog* admin = UserFormDialogs::showCreate(window.get(), "Admin", deps(), {});
    EXPECT_EQ(UserFormDialogs::sizeFor("Admin", window->size(), true), QSize(700, 600));
    EXPECT_EQ(UserFormDialogs::sizeFor("Client", window->size(), false), QSize(480, 420));
    (void)admin;
    CommonDialog::closeAll(window.get());
    window->resize(1280, 900);

    UserTypeChoices choices{{"Master", "Master's Client"}, QString("Master")};
    QString created;
    UserTypeSelection::show(
        window.get(), [&] { return choices; }, [&](const QString& kind) { created = kind; },
        [&](QObject*, std::function<void()>) {});
    auto* picker = window->findChild<UserTypeSelection*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->columns(), 2);
    EXPECT_EQ(picker->selected(), QString("Master"));
    click(picker->tile("Master's Client"));
    EXPECT_EQ(picker->selected(), QString("Master's Client"));
    // Withdrawn while chosen: let go after the frame, and the default applies again.
    picker->setChoices({{"Master"}, QString("Master")});
    EXPECT_EQ(picker->selected(), QString("Master's Client"));
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->selected(), QString("Master"));
    EXPECT_EQ(picker->columns(), 1);
    click(picker->createButton());
    ASSERT_TRUE(waitUntil([&] { return !created.isEmpty(); }));
    EXPECT_EQ(created, "Master");
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty()) << "the picker closes before the dialog opens";

    UserTypeSelection::show(window.get(),
                            [] {
                                return UserTypeChoices{{"Admin", "Master", "Master's Client"}, {}};
                            },
                            {}, {});
    picker = window->findChild<UserTypeSelection*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selected(), std::nullopt);
    click(picker->createButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1) << "Create does nothing without a kind";
}

// The chosen user type stands out from the options beside it, read from the pixels: at some point
// of its edge or ground it differs from each neighbour at 3:1 at least, in both themes.
TEST_F(UserFormWizardScreensTest, TheChosenUserTypeStandsOutFromItsNeighboursInBothThemes) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::unique_ptr<QWidget> themed = test::makeWindow({1280, 900}, dark);
        CommonDialog* dialog = UserTypeSelection::show(
            themed.get(),
            [] {
                return UserTypeChoices{{"Admin", "Master", "Master's Client"}, QString("Master")};
            },
            {}, {});
        ASSERT_NE(dialog, nullptr);
        dialog->finishEntrance();
        QCoreApplication::processEvents();
        auto* picker = themed->findChild<UserTypeSelection*>();
        ASSERT_NE(picker, nullptr);
        const QImage shown = themed->grab().toImage();
        const auto pixelsOf = [&](const QString& kind) {
            QAbstractButton* tile = picker->tile(kind);
            const QPoint at = tile->mapTo(themed.get(), QPoint(0, 0));
            QList<QColor> out;
            for (const QPoint p : {QPoint(0, tile->height() / 2), QPoint(1, tile->height() / 2),
                                   QPoint(2, tile->height() / 2), QPoint(tile->width() / 2, 1),
                                   QPoint(tile->width() / 2, 2), QPoint(6, 6), QPoint(tile->width() - 8, 8)})
                out.append(shown.pixelColor(at + p));
            return out;
        };
        const QList<QColor> chosen = pixelsOf("Master");
        for (const char* neighbour : {"Admin", "Master's Client"}) {
            const QList<QColor> other = pixelsOf(neighbour);
            double best = 1;
            for (qsizetype i = 0; i < chosen.size(); ++i)
                best = std::max(best, test::contrastRatio(chosen[i], other[i]));
            EXPECT_GE(best, 3.0) << "Master beside " << neighbour;
        }
        CommonDialog::closeAll(themed.get());
        QCoreApplication::processEvents();
    }
}

// A user type tile that Tab brings the keyboard to shows it, chosen or not: its edge as drawn
// while it holds the keyboard stands at 3:1 against the same edge once Tab has moved on, along
// every side, in both themes.
TEST_F(UserFormWizardScreensTest, AUserTypeTileReachedByTabWearsAFocusRingInBothThemes) {
    for (const bool dark : {false, true}) {
        std::unique_ptr<QWidget> themed = test::makeWindow({1280, 900}, dark);
        CommonDialog* dialog = UserTypeSelection::show(
            themed.get(),
            [] {
                return UserTypeChoices{{"Admin", "Master", "Master's Client"}, QString("Master")};
            },
            {}, {});
        ASSERT_NE(dialog, nullptr);
        dialog->finishEntrance();
        QApplication::setActiveWindow(themed.get());
        QCoreApplication::processEvents();
        auto* picker = themed->findChild<UserTypeSelection*>();
        ASSERT_NE(picker, nullptr);
        for (const char* kind : {"Admin", "Master"}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + kind);
            QAbstractButton* tile = picker->tile(kind);
            ASSERT_NE(tile, nullptr);
            picker->createButton()->setFocus(Qt::OtherFocusReason);
            for (int press = 0; press < 16 && !tile->hasFocus(); ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCoreApplication::processEvents();
            }
            ASSERT_TRUE(tile->hasFocus());
            const QRect box(tile->mapTo(themed.get(), QPoint(0, 0)), tile->size());
            const QImage focused = themed->grab().toImage();
            QTest::keyClick(tile, Qt::Key_Tab);
            QCoreApplication::processEvents();
            ASSERT_FALSE(tile->hasFocus());
            EXPECT_EQ(test::focusRingShortfall(focused, themed->grab().toImage(), box), QString());
        }
        CommonDialog::closeAll(themed.get());
        QCoreApplication::processEvents();
    }
}

// A tile chosen from the keyboard keeps the keyboard: Space on the tile Tab reached chooses its
// kind, the tile goes on wearing its ring, and the next Tab goes on from it.
TEST_F(UserFormWizardScreensTest, ATileChosenBySpaceKeepsTheKeyboardAndItsRing) {
    std::unique_ptr<QWidget> themed = test::makeWindow({1280, 900});
    CommonDialog* dialog =
        UserTypeSelection::show(themed.get(),
                                [] {
                                    return UserTypeChoices{{"Admin", "Master", "Master's Client"}, QString("Master")};
                                },
                                {}, {});
    ASSERT_NE(dialog, nullptr);
    dialog->finishEntrance();
    QApplication::setActiveWindow(themed.get());
    QCoreApplication::processEvents();
    auto* picker = themed->findChild<UserTypeSelection*>();
    ASSERT_NE(picker, nullptr);
    picker->createButton()->setFocus(Qt::OtherFocusReason);
    for (int press = 0; press < 16 && !picker->tile("Admin")->hasFocus(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(picker->tile("Admin")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->selected(), QString("Admin"));
    QAbstractButton* chosen = picker->tile("Admin");
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), chosen);
    const QRect box(chosen->mapTo(themed.get(), QPoint(0, 0)), chosen->size());
    const QImage focused = themed->grab().toImage();
    QTest::keyClick(chosen, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), picker->tile("Master"));
    EXPECT_EQ(test::focusRingShortfall(focused, themed->grab().toImage(), box), QString());
}

// The wizard frame of a new Admin in both themes: header, stepper, the personal details page and
// the footer each draw something.
TEST_F(UserFormWizardScreensTest, GalleryShotsOfTheWizardFrameInBothThemes) {
    test::GalleryShots shots;
    ASSERT_TRUE(shots.isValid());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::unique_ptr<QWidget> themed = test::makeWindow({1280, 900}, dark);
        CommonDialog* dialog = UserFormDialogs::showCreate(themed.get(), "Admin", deps(), {});
        UserFormWizard* wizard = UserFormDialogs::wizardOf(dialog);
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(waitUntil([&] { return wizard->driver()->bloc().state().draftId.has_value(); }));
        dialog->finishEntrance();
        QCoreApplication::processEvents();
        WizardFrame* frame = wizard->frame();
        const auto areaOf = [&](QWidget* w) { return QRect(w->mapTo(wizard, QPoint()), w->size()); };
        EXPECT_TRUE(shots.save(wizard, dark ? "user_wizard_frame_dark" : "user_wizard_frame_light",
                               {areaOf(wizard->header()), areaOf(frame->indicator()), areaOf(frame->nextButton())}));
        CommonDialog::closeAll(themed.get());
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace brakenvale
