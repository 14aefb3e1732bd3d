// The reds where the app-wide contrast sweep never brings them up, each state reached as a person
// reaches it and measured from the drawn window in the light and the dark theme: the settlement
// wizard's readiness rows and the reasons of the symbols an exchange lacks, master sharing's message
// when its list does not come, and the sign-in fields' errors. Each check fails when a red these
// texts once drew in the dark theme is put back: the light theme's on the dark wizard and page
// (about 2.8:1), the dark theme's on the sign-in card, which stays white in either theme (3:1).
#include "tests/journeys/journey_harness.h"

#include "core/themes/theme_palette.h"
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/painted_text_contrast.h"
#include "tests/support/run_task.h"

#include <QLabel>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kNse = 1;
const QString kNoPrice = QStringLiteral("no closing price");
const QString kSharingPath = QStringLiteral("/api/v1/root-introducers");
const QString kSharingRefusal = QStringLiteral("Root introducers are being rebuilt.");

// The red the dark theme once drew on the dark wizard and page: the light theme's.
QColor oldRed() {
    return ThemePalette(false).role(VisualRole::negative);
}
// The red the sign-in fields once drew in the dark theme, on their white card: the dark theme's.
QColor oldSignInRed() {
    return ThemePalette(true).role(VisualRole::negative);
}

// Each text `window` paints that reads one of `texts` (its spacing aside), measured from the drawn
// window: fails when one is not painted there, and names each below its minimum with its widget
// and the two colours measured.
::testing::AssertionResult paintedTextsRead(QWidget* window, const QStringList& texts) {
    const GalleryShots::Drawing drawing;
    QStringList unpainted = texts;
    for (const PaintedText& painted : paintedTexts(window))
        unpainted.removeAll(painted.text);
    if (!unpainted.isEmpty())
        return ::testing::AssertionFailure() << "not painted: " << unpainted.join(QStringLiteral(", ")).toStdString();
    QStringList low;
    for (const ContrastShortfall& shortfall : contrastShortfalls(window))
        if (texts.contains(shortfall.text.text))
            low << describe(shortfall);
    if (!low.isEmpty())
        return ::testing::AssertionFailure() << low.join(QStringLiteral("\n  ")).toStdString();
    return ::testing::AssertionSuccess() << texts.size() << " texts read";
}

// While it lives, `widgets` draw their text in `ink`, over whatever role the program gives them.
class PutBackInk {
public:
    PutBackInk(const QList<QWidget*>& widgets, const QColor& ink) {
        for (QWidget* widget : widgets) {
            m_widgets << widget;
            widget->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
        }
    }
    ~PutBackInk() {
        for (const QPointer<QWidget>& widget : m_widgets)
            if (widget)
                widget->setStyleSheet(QString());
    }
    PutBackInk(const PutBackInk&) = delete;
    PutBackInk& operator=(const PutBackInk&) = delete;

private:
    QList<QPointer<QWidget>> m_widgets;
};

// Success when `failed` names `widget` once for each of `texts`, each with an ink within a
// smoothed glyph edge of `ink` and the ratio below 4.5.
::testing::AssertionResult namesThePutBackInk(const ::testing::AssertionResult& failed, const QString& widget,
                                              const QStringList& texts, const QColor& ink) {
    if (failed)
        return ::testing::AssertionFailure() << "read with the old red put back: " << failed.message();
    const QString message = QString::fromStdString(failed.message());
    for (const QString& text : texts) {
        const QRegularExpression line(QStringLiteral("%1 \"%2\" at \\d+,\\d+: (#[0-9a-f]{6}) on (#[0-9a-f]{6}) is "
                                                     "([0-9.]+):1 \\(needs 4.5\\)")
                                          .arg(QRegularExpression::escape(widget), QRegularExpression::escape(text)));
        const QRegularExpressionMatch found = line.match(message);
        if (!found.hasMatch())
            return ::testing::AssertionFailure() << widget.toStdString() << " \"" << text.toStdString()
                                                 << "\" not named in:\n  " << message.toStdString();
        const QColor measured(found.captured(1));
        const int off = std::max({std::abs(measured.red() - ink.red()), std::abs(measured.green() - ink.green()),
                                  std::abs(measured.blue() - ink.blue())});
        if (off > 24 || found.captured(3).toDouble() >= 4.5)
            return ::testing::AssertionFailure()
                   << "measured " << found.captured(0).toStdString() << " for the ink " << ink.name().toStdString();
    }
    std::cout << "[ contrast ] with the old red put back:\n  " << message.toStdString() << std::endl;
    return ::testing::AssertionSuccess();
}

class RedTextScreens : public JourneyTest {
protected:
    void seedSandbox(sandbox::SandboxServer& server) override {
        // NSE lacks NIFTY's closing price for the open period; MCX's prices were loaded in it.
        sandbox::setSettlementMissingSymbols(server, kNse, {QStringLiteral("NIFTY")});
        sandbox::loadBhavCopyPrices(server, QStringLiteral("MCX"), sandbox::settlementDeskPeriods(server).last().start);
    }

    // The rail's theme switch, as a person presses it, until the window is in the dark theme.
    ::testing::AssertionResult turnDark() {
        QWidget* toggle = waitForNamed(QStringLiteral("theme_toggle_button"));
        if (!toggle)
            return ::testing::AssertionFailure() << "no theme switch on the rail";
        if (auto clicked = clickAt(toggle, toggle->rect().center()); !clicked)
            return clicked;
        settle();
        if (!ThemePalette::of(&window()).isDark())
            return ::testing::AssertionFailure() << "the window did not turn dark";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult signInInTheme(const QString& account, bool dark) {
        if (auto signedIn = signIn(account); !signedIn)
            return signedIn;
        return dark ? turnDark() : ::testing::AssertionSuccess();
    }

    QWidget* wizard() const { return dialogTitled(QStringLiteral("Settlement Process")); }

    ::testing::AssertionResult pressInWizard(const QString& objectName) {
        QWidget* widget = waitForNamed(objectName, wizard());
        if (!widget)
            return ::testing::AssertionFailure() << "no " << objectName.toStdString();
        if (auto clicked = clickAt(widget, widget->rect().center()); !clicked)
            return clicked;
        settle();
        return ::testing::AssertionSuccess();
    }

    // The readiness statuses of the wizard's rows, once none is being checked.
    QList<QLabel*> readinessStatuses() const {
        QList<QLabel*> out;
        if (QWidget* shown = wizard())
            for (QLabel* status : shown->findChildren<QLabel*>(QStringLiteral("settlementReadinessStatus")))
                if (status->isVisible())
                    out << status;
        return out;
    }
    static QStringList textsOf(const QList<QLabel*>& labels) {
        QStringList out;
        for (const QLabel* label : labels)
            out << label->text();
        return out;
    }

    // From Operations → Settlement Progress, Start Settlement with every exchange: the markets
    // closed, past the price file to the readiness check, whose rows are all answered.
    ::testing::AssertionResult openReadiness() {
        if (auto opened = openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Progress")}); !opened)
            return opened;
        if (auto started = clickButton(QStringLiteral("Start Settlement")); !started)
            return started;
        if (auto shown = waitForDialog(QStringLiteral("Settlement Process")); !shown)
            return shown;
        if (!waitForNamed(QStringLiteral("settlementWizardExchange-NSE"), wizard(), 15s))
            return ::testing::AssertionFailure() << "the wizard's exchanges never came";
        if (auto closed = pressInWizard(QStringLiteral("settlementWizardCloseMarket")); !closed)
            return closed;
        if (!waitForNamed(QStringLiteral("settlementHaltResult"), wizard()))
            return ::testing::AssertionFailure() << "the markets were not closed";
        for (int step = 0; step < 2; ++step)
            if (auto next = pressInWizard(QStringLiteral("wizard_next")); !next)
                return next;
        if (!waitUntil(
                [&] {
                    const QStringList shown = textsOf(readinessStatuses());
                    return shown.contains(QStringLiteral("1 missing")) &&
                           std::any_of(shown.cbegin(), shown.cend(),
                                       [](const QString& s) { return s.startsWith(u"Ready ("); }) &&
                           std::none_of(shown.cbegin(), shown.cend(),
                                        [](const QString& s) { return s.isEmpty() || s == u"Checking..."; });
                },
                15s))
            return ::testing::AssertionFailure()
                   << "readiness: " << textsOf(readinessStatuses()).join(QStringLiteral(", ")).toStdString();
        waitForStill();
        return ::testing::AssertionSuccess();
    }

    QWidget* missingSymbols() const { return dialogTitled(QStringLiteral("NSE \u2014 Missing Symbols")); }

    // NSE's View: the symbols it lacks, each with its reason.
    ::testing::AssertionResult openMissingSymbols() {
        QWidget* row = visibleNamed(QStringLiteral("settlementReadiness-NSE"), wizard());
        QWidget* view = row ? visibleNamed(QStringLiteral("settlementReadinessView"), row) : nullptr;
        if (!view)
            return ::testing::AssertionFailure() << "NSE's row offers no View";
        if (auto clicked = clickAt(view, view->rect().center()); !clicked)
            return clicked;
        if (auto shown = waitForDialog(QStringLiteral("NSE \u2014 Missing Symbols")); !shown)
            return shown;
        if (auto listed = waitForText(kNoPrice, missingSymbols()); !listed)
            return listed;
        waitForStill();
        return ::testing::AssertionSuccess();
    }
    QList<QWidget*> reasonLabels() const {
        QList<QWidget*> out;
        if (QWidget* shown = missingSymbols())
            for (QLabel* label : shown->findChildren<QLabel*>())
                if (label->isVisible() && label->text() == kNoPrice)
                    out << label;
        return out;
    }

    // Master sharing, its list of root introducers refused by the server.
    ::testing::AssertionResult openRefusedSharing() {
        sandbox().script(QStringLiteral("GET"), kSharingPath, sandbox::SandboxReply::error(503, kSharingRefusal));
        if (auto opened = openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Master % Sharing")});
            !opened)
            return opened;
        if (!waitUntil([&] { return !sandbox().captured(kSharingPath).isEmpty(); }, 15s))
            return ::testing::AssertionFailure() << "the page never asked for its list";
        if (!waitUntil([&] {
                auto* message = visibleNamedAs<QLabel>(QStringLiteral("masterSharingMessage"));
                return message && !message->text().isEmpty() && message->text() != u"Loading...";
            }))
            return ::testing::AssertionFailure() << "the page's message never came";
        waitForStill();
        return ::testing::AssertionSuccess();
    }
    QString sharingMessage() {
        auto* message = visibleNamedAs<QLabel>(QStringLiteral("masterSharingMessage"));
        return message ? message->text() : QString();
    }

    // Signed out to the sign-in page in the theme the rail left, Login pressed with both fields
    // empty: each field says what it lacks under it.
    ::testing::AssertionResult signInWithEmptyFields() {
        if (auto out = signOut(); !out)
            return out;
        for (const QString field : {"username_input", "password_input"})
            if (auto cleared = typeInto(field, QString()); !cleared)
                return cleared;
        QWidget* login = visibleNamed(QStringLiteral("login_button"));
        if (!login)
            return ::testing::AssertionFailure() << "no Login button";
        if (auto clicked = clickAt(login, login->rect().center()); !clicked)
            return clicked;
        for (const QString error : {"Please enter username", "Please enter password"})
            if (auto said = waitForText(error); !said)
                return said;
        waitForStill();
        return ::testing::AssertionSuccess();
    }
    QList<QWidget*> fieldErrors() const {
        return {visibleNamed(QStringLiteral("username_input_error")),
                visibleNamed(QStringLiteral("password_input_error"))};
    }
};

class RedTextJourney : public RedTextScreens, public ::testing::WithParamInterface<bool> {
protected:
    bool dark() const { return GetParam(); }
};

// Every readiness row's status ("1 missing" and "0 missing" in the theme's red, "Ready (…)" in its
// accent) and each reason NSE's View lists read at 4.5:1 on the wizard drawn in the theme.
TEST_P(RedTextJourney, TheReadinessRowsAndTheMissingSymbolsReasonsRead) {
    ASSERT_TRUE(signInInTheme(QStringLiteral("superadmin"), dark()));
    ASSERT_TRUE(openReadiness());
    EXPECT_TRUE(paintedTextsRead(&window(), textsOf(readinessStatuses())));
    ASSERT_TRUE(openMissingSymbols());
    EXPECT_TRUE(paintedTextsRead(&window(), {kNoPrice}));
}

// The reason master sharing gives when its list is refused reads at 4.5:1 on the page in the theme.
TEST_P(RedTextJourney, MasterSharingsRefusalReads) {
    ASSERT_TRUE(signInInTheme(QStringLiteral("superadmin"), dark()));
    ASSERT_TRUE(openRefusedSharing());
    EXPECT_TRUE(paintedTextsRead(&window(), {sharingMessage()}));
}

// The sign-in fields' errors read at 4.5:1 on the sign-in page in the theme the signed-in window left.
TEST_P(RedTextJourney, TheSignInFieldsErrorsRead) {
    ASSERT_TRUE(signInInTheme(QStringLiteral("admin"), dark()));
    ASSERT_TRUE(signInWithEmptyFields());
    EXPECT_TRUE(paintedTextsRead(&window(),
                                 {QStringLiteral("Please enter username"), QStringLiteral("Please enter password")}));
}

INSTANTIATE_TEST_SUITE_P(Themes, RedTextJourney, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

// With the old red put back on each of these texts in the dark theme, each check above fails and
// names the widget, the text and the two colours measured.
class RedTextPutBackJourney : public RedTextScreens {};

TEST_F(RedTextPutBackJourney, EachCheckFailsWithTheOldRedAndNamesItsWidgetAndColours) {
    ASSERT_TRUE(signInInTheme(QStringLiteral("superadmin"), true));
    ASSERT_TRUE(openReadiness());
    QList<QWidget*> missing;
    for (QLabel* status : readinessStatuses())
        if (status->text() == u"1 missing")
            missing << status;
    {
        const PutBackInk putBack(missing, oldRed());
        EXPECT_TRUE(namesThePutBackInk(paintedTextsRead(&window(), {QStringLiteral("1 missing")}),
                                       QStringLiteral("QLabel#settlementReadinessStatus"),
                                       {QStringLiteral("1 missing")}, oldRed()));
    }
    ASSERT_TRUE(openMissingSymbols());
    {
        const PutBackInk putBack(reasonLabels(), oldRed());
        EXPECT_TRUE(namesThePutBackInk(paintedTextsRead(&window(), {kNoPrice}), QStringLiteral("QLabel"), {kNoPrice},
                                       oldRed()));
    }
    ASSERT_TRUE(closeTopDialog());
    ASSERT_TRUE(clickButton(QStringLiteral("Close"), wizard()));
    ASSERT_TRUE(waitUntil([&] { return wizard() == nullptr; }));

    ASSERT_TRUE(openRefusedSharing());
    {
        const PutBackInk putBack({visibleNamed(QStringLiteral("masterSharingMessage"))}, oldRed());
        EXPECT_TRUE(namesThePutBackInk(paintedTextsRead(&window(), {sharingMessage()}),
                                       QStringLiteral("QLabel#masterSharingMessage"), {sharingMessage()}, oldRed()));
    }

    ASSERT_TRUE(signInWithEmptyFields());
    const QStringList errors{QStringLiteral("Please enter username"), QStringLiteral("Please enter password")};
    const PutBackInk putBack(fieldErrors(), oldSignInRed());
    EXPECT_TRUE(namesThePutBackInk(paintedTextsRead(&window(), errors.mid(0, 1)),
                                   QStringLiteral("QLabel#username_input_error"), errors.mid(0, 1), oldSignInRed()));
    EXPECT_TRUE(namesThePutBackInk(paintedTextsRead(&window(), errors.mid(1)),
                                   QStringLiteral("QLabel#password_input_error"), errors.mid(1), oldSignInRed()));
}

} // namespace
} // namespace brakenvale::test
