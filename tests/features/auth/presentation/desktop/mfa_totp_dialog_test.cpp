/*
 * Drives the authenticator content widget and its dialog with simulated clicks and key presses,
 * finding the controls by object name. The widget's bloc is built on an in-memory repository that
 * the tests also hold, so a test can change the next answer and read which codes were sent. View
 * changes arrive through the event loop, so each step waits for the view's name before it touches
 * that view's controls. One gallery test saves pictures when an environment variable names a
 * folder. The last test checks tab order, focus rings and size inside a real window.
 */
#include "features/auth/presentation/desktop/mfa_totp_dialog.h"

#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/auth/domain/mfa_totp_repository.h"
#include "features/auth/presentation/mfa_totp_bloc.h"
#include "tests/support/focus_chain.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <iostream>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Builds a real PNG in memory, because the decoder under test must succeed in loading it as an
// image and not merely in undoing the base64. The result has no data URL prefix; callers add one
// where they need it.
QString pngBase64() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Every answer is a coroutine that finishes without waiting on anything. The public fields are
// read when a call runs, so a test must set them before the press that leads to the call.
struct FakeMfaRepository : MfaTotpRepository {
    bool enabled = false;
    QString qrCode = QStringLiteral("data:image/png;base64,") + pngBase64();
    bool rejectCodes = false;
    // Holds the codes passed to both confirm and disable, in call order. A code is added before
    // the rejection check, so refused codes are listed too.
    QStringList confirmed;

    QCoro::Task<Result<bool>> getStatus() override { co_return Result<bool>(enabled); }
    QCoro::Task<Result<MfaTotpEnrollment>> enroll() override {
        co_return Result<MfaTotpEnrollment>(
            MfaTotpEnrollment{QStringLiteral("otpauth://totp/x"), qrCode, QStringLiteral("JBSWY3DPEHPK3PXP")});
    }
    QCoro::Task<Result<QString>> confirm(QString code) override {
        confirmed.append(code);
        // A refusal returns before enabled is set, so a later getStatus still reports off.
        if (rejectCodes)
            co_return Result<QString>(ServerFailure(QStringLiteral("Invalid code")));
        enabled = true;
        co_return Result<QString>(QStringLiteral("Authenticator enabled."));
    }
    // Does not look at rejectCodes: turning off succeeds with whatever code arrives, and the code
    // is still recorded.
    QCoro::Task<Result<QString>> disable(QString code) override {
        confirmed.append(code);
        enabled = false;
        co_return Result<QString>(QStringLiteral("Authenticator disabled."));
    }
};

class MfaTotpDialogTest : public ::testing::Test {
protected:
    // Must run before click, toast, waitForView or inlineError, since content is null until then.
    // The widget has no parent and belongs to the fixture.
    void open() {
        content = std::make_unique<MfaTotpContent>(new MfaTotpBloc(repository));
        content->resize(480, 600);
        content->show();
    }
    // A failed assertion here leaves only this helper, not the calling test. Callers therefore
    // follow a press with a check of its effect.
    void click(const char* name) {
        QWidget* target = content->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(target) << name;
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // What the toast over the dialog's window says now; empty when none shows.
    QString toast() const {
        // The cast yields null both for no toast and for a widget of another class, so either case
        // reads as an empty string.
        const auto* card = qobject_cast<ModernToastCard*>(AppToast::current(content.get()));
        return card ? card->options().message : QString();
    }
    // Compares names repeatedly until they match or the wait gives up. The result must be
    // asserted, because going on after a false would press controls of the wrong view.
    bool waitForView(const char* view) {
        return waitUntil([&] { return content->viewName() == QLatin1String(view); });
    }
    // Gives the message only while its label is not hidden, so text left in a hidden label does
    // not count. isHidden looks at the label's own state, which keeps the answer independent of
    // whether its parents are on screen.
    QString inlineError() const {
        auto* label = content->findChild<QLabel*>(QStringLiteral("mfa_totp_error"));
        return label && !label->isHidden() ? label->text() : QString();
    }

    // Shared with the bloc, so a field changed here in the middle of a test affects the next call
    // the open widget makes.
    std::shared_ptr<FakeMfaRepository> repository = std::make_shared<FakeMfaRepository>();
    // Declared after repository and so destroyed before it.
    std::unique_ptr<MfaTotpContent> content;
};

TEST_F(MfaTotpDialogTest, EnrolsWithAConfirmedCodeKeepingTheCodeOnARejection) {
    // Without a bloc no status can ever arrive, which pins down the view shown at the very start.
    EXPECT_EQ(MfaTotpContent(nullptr).viewName(), QStringLiteral("loading")) << "before any status";
    open();
    ASSERT_TRUE(waitForView("off"));
    click("mfa_setup_button");
    ASSERT_TRUE(waitForView("enrolment"));
    EXPECT_TRUE(content->findChild<QLabel*>(QStringLiteral("mfa_qr_image")));
    click("mfa_copy_secret");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("JBSWY3DPEHPK3PXP"));

    // The same field object is used for the rest of the test, in the enrolment view and again in
    // the view named on, so the pointer is fetched once.
    QLineEdit* code = content->codeField();
    code->setFocus();
    // The letter and the space are dropped as they are typed: seven key presses leave the five
    // digits 12345.
    QTest::keyClicks(code, QStringLiteral("12a34 5"));
    EXPECT_EQ(code->text(), QStringLiteral("12345"));
    click("mfa_confirm_button");
    // Lets queued work run first, so that an empty list means nothing was sent and not that the
    // sending was still pending.
    QCoreApplication::processEvents();
    EXPECT_TRUE(repository->confirmed.isEmpty()) << "five digits send nothing";

    repository->rejectCodes = true;
    // The field holds 12345; the 6 completes it and the 7 is refused, giving 123456.
    QTest::keyClicks(code, QStringLiteral("67"));
    EXPECT_EQ(code->text(), QStringLiteral("123456"));
    click("mfa_confirm_button");
    ASSERT_TRUE(waitUntil([&] { return inlineError() == QStringLiteral("Invalid code"); }));
    EXPECT_EQ(content->viewName(), QStringLiteral("enrolment"));
    // The code and the QR image must survive a refusal, so the user can correct or resend without
    // enrolling again.
    EXPECT_EQ(code->text(), QStringLiteral("123456"));
    EXPECT_TRUE(content->findChild<QLabel*>(QStringLiteral("mfa_qr_image")));

    repository->rejectCodes = false;
    click("mfa_confirm_button");
    ASSERT_TRUE(waitForView("on"));
    EXPECT_TRUE(code->text().isEmpty()) << "cleared after a success";
    // The refused attempt and the accepted one both appear, which proves the second press sent the
    // kept text without retyping.
    EXPECT_EQ(repository->confirmed, (QStringList{QStringLiteral("123456"), QStringLiteral("123456")}));
    EXPECT_TRUE(toast().isEmpty()) << "a switch of this press is told by its view alone";

    QTest::keyClicks(code, QStringLiteral("654321"));
    click("mfa_disable_button");
    ASSERT_TRUE(waitForView("off"));
    EXPECT_TRUE(toast().isEmpty());
}

// Visible text names no third-party product: the off and enrolment views speak of "an
// authenticator app".
TEST_F(MfaTotpDialogTest, ViewsNameNoAuthenticatorBrand) {
    // Collects the text of labels that would be visible if content itself were, so labels
    // belonging to a hidden view are left out and each snapshot describes one view.
    const auto shownTexts = [&] {
        QCoreApplication::processEvents(); // a new view's labels are shown by a queued call
        QStringList texts;
        for (const QLabel* label : content->findChildren<QLabel*>()) {
            if (label->isVisibleTo(content.get()))
                texts << label->text();
        }
        return texts.join(QLatin1Char('\n'));
    };
    open();
    ASSERT_TRUE(waitForView("off"));
    const QString off = shownTexts();
    EXPECT_TRUE(off.contains(QStringLiteral("Add an extra layer of security using an authenticator app.")))
        << off.toStdString();
    click("mfa_setup_button");
    ASSERT_TRUE(waitForView("enrolment"));
    const QString enrolment = shownTexts();
    EXPECT_TRUE(enrolment.contains(
        QStringLiteral("Scan the QR code with an authenticator app, then enter the 6-digit code to confirm.")))
        << enrolment.toStdString();
    // Both snapshots are searched without regard to case, so a differently capitalised name would
    // also fail.
    for (const QString& text : {off, enrolment}) {
        for (const char* brand : {"Google", "Microsoft", "Authy"})
            EXPECT_FALSE(text.contains(QLatin1String(brand), Qt::CaseInsensitive)) << brand;
    }
}

TEST_F(MfaTotpDialogTest, AQrCodeThatIsNotBase64ShowsAProgressIndicatorAndTheKeyStillCopies) {
    // Set before the setup press because enroll copies the field into its answer at that moment.
    // Spaces and the exclamation mark are outside the base64 alphabet, so decoding has to fail.
    repository->qrCode = QStringLiteral("not base64 at all!");
    open();
    ASSERT_TRUE(waitForView("off"));
    click("mfa_setup_button");
    ASSERT_TRUE(waitForView("enrolment"));
    // The image label must be absent altogether and not just blank, with the indicator in its
    // place. Enrolment stays usable, because the key can be copied instead of scanned.
    EXPECT_FALSE(content->findChild<QLabel*>(QStringLiteral("mfa_qr_image")));
    EXPECT_TRUE(content->findChild<QWidget*>(QStringLiteral("mfa_qr_loading")));
    click("mfa_copy_secret");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("JBSWY3DPEHPK3PXP"));
    click("mfa_cancel_button");
    ASSERT_TRUE(waitForView("off"));
}

TEST(MfaTotpCodeTest, DecodesWithAndWithoutADataUrlPrefix) {
    // Receives the decoded picture; the return value alone tells success from failure.
    QPixmap image;
    EXPECT_TRUE(MfaTotpContent::decodeQrCode(pngBase64(), image));
    EXPECT_TRUE(MfaTotpContent::decodeQrCode(QStringLiteral("data:image/png;base64,") + pngBase64(), image));
    EXPECT_FALSE(MfaTotpContent::decodeQrCode(QStringLiteral("data:image/png;base64,%%%"), image));
    EXPECT_FALSE(MfaTotpContent::decodeQrCode(QStringLiteral("aGVsbG8="), image)) << "base64 but no image";
    // The code is judged as text, so a leading zero counts as a digit.
    EXPECT_TRUE(MfaTotpContent::isValidCode(QStringLiteral("012345")));
    EXPECT_FALSE(MfaTotpContent::isValidCode(QStringLiteral("12345")));
    // Six characters long but one is a space, so a check of length alone would wrongly pass it.
    EXPECT_FALSE(MfaTotpContent::isValidCode(QStringLiteral("12 345")));
}

} // namespace
} // namespace brakenvale::test

namespace brakenvale::test {
namespace {

// Draws the authenticator dialog's enrolment view into BRAKENVALE_SHOTS_DIR in both themes.
TEST(MfaTotpGallery, DrawsTheEnrolmentView) {
    const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BRAKENVALE_SHOTS_DIR not set";
    for (const bool dark : {false, true}) {
        // A new window for each theme, so no dialog or palette carries over from the light picture
        // to the dark one.
        QWidget window;
        window.resize(760, 760);
        (new ThemeController(dark))->attachTo(&window);
        window.show();
        auto repository = std::make_shared<FakeMfaRepository>();
        QImage qr(21, 21, QImage::Format_RGB32);
        // Fills a fixed pattern with a solid 7 by 7 corner, the same on each run. Pixel (8, 0)
        // gives 56 % 5 = 1 and is black; (7, 0) gives 49 % 5 = 4 and is white; (0, 1) gives 3 but
        // lies in the corner, so it is black.
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                qr.setPixel(x, y, ((x * 7 + y * 13) % 5 < 2 || (x < 7 && y < 7)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        qr.save(&buffer, "PNG");
        repository->qrCode = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
        // The factory captures the shared pointer by value, so it keeps the repository alive
        // however late it is called.
        CommonDialog* dialog = MfaTotpDialog::show(&window, [repository] { return new MfaTotpBloc(repository); });
        ASSERT_TRUE(dialog);
        auto* content = dialog->findChild<MfaTotpContent*>();
        ASSERT_TRUE(content);
        ASSERT_TRUE(waitUntil([&] { return content->viewName() == QLatin1String("off"); }));
        QTest::mouseClick(content->findChild<QWidget*>(QStringLiteral("mfa_setup_button")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return content->viewName() == QLatin1String("enrolment"); }));
        // The view's name changes before its labels are shown, so queued calls must run before the
        // grab.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.grab().save(
            folder + (dark ? QStringLiteral("/mfa_dialog_dark.png") : QStringLiteral("/mfa_dialog_light.png"))));
    }
}

// Each view: the header's close button, then the view's controls top to bottom; the content's
// scroll area is no stop; the dialog is as tall as the view and no wider than it needs.
TEST_F(MfaTotpDialogTest, TabFollowsEachViewAndEveryStopDrawsItsRing) {
    QWidget window;
    window.resize(1280, 800);
    (new ThemeController(false))->attachTo(&window);
    window.show();
    // Tab moves the focus only within an active window, so the window is activated before the
    // chain is walked.
    QApplication::setActiveWindow(&window);
    CommonDialog* dialog = MfaTotpDialog::show(&window, [this] { return new MfaTotpBloc(repository); });
    ASSERT_TRUE(dialog);
    auto* shown = dialog->findChild<MfaTotpContent*>();
    ASSERT_TRUE(waitUntil([&] { return shown->viewName() == QLatin1String("off"); }));
    QCoreApplication::processEvents();
    QWidget* close = dialog->findChild<QWidget*>(QStringLiteral("dialog_close"));
    ASSERT_TRUE(close);

    // As tall as the view: no more than the content and the dialog's own header and margins.
    const int offHeight = dialog->height();
    EXPECT_LE(offHeight, shown->sizeHint().height() + 110) << "the dialog fits its content";
    EXPECT_LE(dialog->width(), 540);
    const QStringList off{"dialog_close", "mfa_setup_button"};
    // The expected list repeats its first stop at the end: two Tab presses from the close button
    // give three names, proving that the focus wraps round with no extra stop.
    EXPECT_EQ(tabChain(close, 2).join(", ").toStdString(), (off + QStringList{off[0]}).join(", ").toStdString());
    // Joining the names turns an expected empty list into an empty string, and a failure then
    // prints which stops draw no ring.
    EXPECT_EQ(stopsWithoutRing(dialog, off).join(", ").toStdString(), "");

    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("mfa_setup_button")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown->viewName() == QLatin1String("enrolment"); }));
    QCoreApplication::processEvents();
    // The dialog is resized after the view changes, so the new height is waited for and not read
    // at once.
    ASSERT_TRUE(waitUntil([&] { return dialog->height() > offHeight; })) << "and grows with a taller view";
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("mfa_cancel_button"))->height(),
              dialog->findChild<QWidget*>(QStringLiteral("mfa_confirm_button"))->height())
        << "paired buttons have one height";
    const QStringList enrolment{"dialog_close", "mfa_copy_secret", "mfa_totp_code_input", "mfa_cancel_button",
                                "mfa_confirm_button"};
    EXPECT_EQ(tabChain(close, 5).join(", ").toStdString(),
              (enrolment + QStringList{enrolment[0]}).join(", ").toStdString());
    EXPECT_EQ(stopsWithoutRing(dialog, enrolment).join(", ").toStdString(), "");
    // Closes the dialog while the window it was opened on still exists.
    CommonDialog::closeAll(&window);
}

} // namespace
} // namespace brakenvale::test
