/*
 * Exercises the dropdown through a real window, moving focus, typing and clicking, then reads back
 * the shown options, the panel and the recorded choices. The fixture supplies the option loader,
 * which filters its own server list by the text it is given, so a test changes what is offered by
 * changing that list or a flag. Changing the list alone tells the widget nothing: a keystroke, a
 * new focus or setOptions() has to follow before the rows are loaded again. Tests call build()
 * first, and usually focusField() to open the panel.
 */
#include "core/widgets/mobile/bv_text_field_dropdown.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

QStringList labels(const QVariantList& options) {
    QStringList out;
    for (const QVariant& option : options)
        out.append(option.toString());
    return out;
}

// GoogleTest creates a new fixture for each test, so the call count, the choices and the server
// list start afresh. The dropdown and the second field are children of window, which deletes them.
struct DropdownFixture : ::testing::Test {
    QWidget window;
    QStringList servers{QStringLiteral("Alpha Trade"), QStringLiteral("Beta Markets"), QStringLiteral("Gamma")};
    // Makes the loader answer a request with empty text, the request for the full list, with no
    // rows at all.
    bool emptyYieldsNothing = false;
    int loaderCalls = 0;
    QVariantList chosen;
    BvTextFieldDropdown* dropdown = nullptr;
    QLineEdit* other = nullptr;

    BvTextFieldDropdownOptions options(BvTextFieldDropdownVariant variant) {
        BvTextFieldDropdownOptions o;
        // The body has no co_await, so it never suspends halfway: the count and the result come
        // from one uninterrupted run.
        o.optionLoader = [this](EditValue value) -> QCoro::Task<QVariantList> {
            ++loaderCalls;
            QVariantList out;
            if (value.text.isEmpty() && emptyYieldsNothing)
                co_return out;
            // Empty text is contained in each name, so it yields the whole list; "g" matches only
            // Gamma, because case is ignored.
            for (const QString& server : std::as_const(servers))
                if (server.contains(value.text, Qt::CaseInsensitive))
                    out.append(server);
            co_return out;
        };
        o.optionLabel = [](const QVariant& option) { return option.toString(); };
        o.onSelected = [this](const QVariant& option) { chosen.append(option); };
        o.optionId = [](const QVariant& option) -> QString { return QStringLiteral("server_") + option.toString(); };
        o.panelMaxHeight = 168;
        o.variant = variant;
        o.fieldId = QStringLiteral("server_input");
        o.fieldLabel = QStringLiteral("Select Server");
        return o;
    }

    // The tweak has to run before the options are moved into the widget. The return type must stay
    // void, because ASSERT_TRUE leaves the function with a plain return.
    void build(BvTextFieldDropdownVariant variant = BvTextFieldDropdownVariant::mobile,
               std::function<void(BvTextFieldDropdownOptions&)> tweak = {}) {
        auto o = options(variant);
        if (tweak)
            tweak(o);
        dropdown = new BvTextFieldDropdown(new QLineEdit, std::move(o), &window);
        dropdown->setGeometry(22, 20, 300, 30);
        other = new QLineEdit(&window);
        other->setGeometry(22, 500, 300, 30);
        window.resize(480, 640);
        window.show();
        // Keyboard focus is only really granted in an active window, so the focus checks depend on
        // this wait.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QLineEdit* field() const { return dropdown->field(); }

    void focusField() {
        // Focus goes elsewhere first, because setFocus() on a widget that already has it sends no
        // new focus-in event, and that event is what opens the list.
        other->setFocus();
        field()->setFocus();
        QCoreApplication::processEvents(); // the step after the frame
        QCoreApplication::processEvents();
    }

    // Finds a row by the object name built from optionId. Null means either that there is no panel
    // or that the panel has no row for that server.
    QWidget* row(const QString& server) const {
        return dropdown->panel() ? dropdown->panel()->findChild<QWidget*>(QStringLiteral("server_") + server) : nullptr;
    }
};

TEST_F(DropdownFixture, FocusOffersTheFullListAndTypingNarrowsIt) {
    build();
    EXPECT_EQ(field()->objectName(), QStringLiteral("server_input"));
    EXPECT_EQ(field()->accessibleName(), QStringLiteral("Select Server"));
    // Filtering by this text would leave one row, so seeing all three after the focus shows that
    // the list was requested without it.
    field()->setText(QStringLiteral("Beta Markets"));
    focusField();
    EXPECT_EQ(labels(dropdown->shownOptions()), servers); // not only the name in the field
    EXPECT_EQ(field()->selectedText(), QStringLiteral("Beta Markets"));
    ASSERT_TRUE(dropdown->isPanelOpen());

    QTest::keyClick(field(), Qt::Key_G); // replaces the whole text
    EXPECT_EQ(field()->text(), QStringLiteral("g"));
    EXPECT_EQ(labels(dropdown->shownOptions()), QStringList{QStringLiteral("Gamma")});

    other->setFocus();
    EXPECT_FALSE(dropdown->isPanelOpen());
}

TEST_F(DropdownFixture, ATapReportsOnceFillsTheFieldAndTheNextFocusShowsAllAgain) {
    build();
    focusField(); // an empty field also gets the full list
    ASSERT_EQ(dropdown->shownOptions().size(), 3);
    QWidget* beta = row(QStringLiteral("Beta Markets"));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->accessibleName(), QStringLiteral("Beta Markets"));
    // One pick closes the panel, fills the field and drops the focus, yet the generation may rise
    // by only one. It is read again after the event loop has run, so that queued work is counted
    // too.
    const int generation = dropdown->generation();
    QTest::mouseClick(beta, Qt::LeftButton);
    EXPECT_EQ(chosen, QVariantList{QStringLiteral("Beta Markets")});
    EXPECT_EQ(field()->text(), QStringLiteral("Beta Markets"));
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_FALSE(dropdown->isPanelOpen());
    QCoreApplication::processEvents();
    EXPECT_EQ(dropdown->generation(), generation + 1);

    focusField();
    EXPECT_EQ(labels(dropdown->shownOptions()), servers);
    // A single Down reaches the second row, so the first row is already the current one when the
    // panel opens.
    QTest::keyClick(field(), Qt::Key_Down); // keyboard choice: the second row
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.last().toString(), QStringLiteral("Beta Markets"));
}

// With the flag set, the request for the full list returns nothing and the rows come from the
// typed text instead: "alp" matches Alpha Trade alone.
TEST_F(DropdownFixture, AnEmptyFullListFallsBackToTheTypedText) {
    emptyYieldsNothing = true;
    build();
    field()->setText(QStringLiteral("alp"));
    focusField();
    EXPECT_EQ(labels(dropdown->shownOptions()), QStringList{QStringLiteral("Alpha Trade")});
    // Counting restarts here so the last check can tell the two paths apart: a full list that has
    // rows takes one call, whereas falling back to the typed text would need a second.
    loaderCalls = 0;
    emptyYieldsNothing = false; // still armed: the same text asks for the full list first
    dropdown->setOptions({});
    QCoreApplication::processEvents();
    EXPECT_EQ(labels(dropdown->shownOptions()), servers);
    EXPECT_EQ(loaderCalls, 1);
}

TEST_F(DropdownFixture, OptionsThatArriveRefreshTheOpenPanelOnlyWhenThereIsText) {
    build();
    focusField();
    // All three names contain an "a", so three rows are shown; Delta contains one too and makes
    // four. The rows come from the loader, not from the empty list passed to setOptions().
    QTest::keyClicks(field(), QStringLiteral("a"));
    const qsizetype before = dropdown->shownOptions().size();
    servers.append(QStringLiteral("Delta"));
    dropdown->setOptions({});
    QCoreApplication::processEvents();
    EXPECT_EQ(dropdown->shownOptions().size(), before + 1); // refreshed without typing

    field()->clear();
    QCoreApplication::processEvents();
    // Read only after the events from clear() have been handled, so a load caused by the clearing
    // itself isn't blamed on setOptions().
    const int calls = loaderCalls;
    servers.append(QStringLiteral("Epsilon"));
    dropdown->setOptions({});
    QCoreApplication::processEvents();
    EXPECT_EQ(loaderCalls, calls); // empty text: nothing nudged
}

TEST_F(DropdownFixture, LoadingShowsOneLoadingRow) {
    build();
    focusField();
    dropdown->setLoading(true);
    ASSERT_TRUE(dropdown->isPanelOpen());
    EXPECT_NE(dropdown->panel()->findChild<QWidget*>(QStringLiteral("bvDropdownLoading")), nullptr);
    EXPECT_EQ(row(QStringLiteral("Gamma")), nullptr);
    // The rows return without a keystroke or a new focus once loading ends.
    dropdown->setLoading(false);
    EXPECT_NE(row(QStringLiteral("Gamma")), nullptr);
}

TEST(BvTextFieldDropdownLayout, MobilePanelHeight) {
    struct Case {
        int count;
        std::optional<double> room;
        double expected;
    };
    const Case cases[] = {
        {3, 600, 120},          // exactly three rows
        {20, 600, 168},         // the bound
        {20, 100, 95},          // the room under the field less 5
        {20, 30, 40},           // never below one row
        {20, std::nullopt, 168} // unbounded room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The arguments are row count, row height, bound and room. For 20 rows with 100 of room,
        // the rows want 800, the bound allows 168 and the room 95, so 95 wins; with 30 of room the
        // result would be 25, and the one-row minimum lifts it to 40.
        EXPECT_DOUBLE_EQ(BvTextFieldDropdown::mobilePanelHeight(c.count, 40, 168, c.room), c.expected);
    }
}

TEST_F(DropdownFixture, MobilePanelScrollsOnlyWhenTheRowsDoNotFit) {
    build();
    focusField();
    auto* list = dropdown->panel()->findChild<QScrollArea*>(QStringLiteral("bvDropdownList"));
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(dropdown->panel()->height(), 3 * 40 + 2); // three rows and the 1-unit border
    for (int i = 0; i < 17; ++i)
        servers.append(QStringLiteral("Server %1").arg(i));
    // The keystroke makes the loader see the added names. "e" matches the 17 new servers, Alpha
    // Trade and Beta Markets but not Gamma: 19 rows of 40 need 760, well over the 168 bound, so
    // the scroll bar is allowed.
    QTest::keyClick(field(), Qt::Key_E);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(dropdown->panel()->height(), 168 + 2);
}

TEST_F(DropdownFixture, DesktopRowsAreTallerWithALeadingElement) {
    build(BvTextFieldDropdownVariant::desktop, [](BvTextFieldDropdownOptions& o) {
        // Returning null gives a row no leading element, so one list holds both kinds: Alpha Trade
        // is 32 high and Gamma stays at 26.
        o.optionLeading = [](const QVariant& option) -> QWidget* {
            return option.toString().startsWith(QLatin1Char('A')) ? new QLabel(QStringLiteral("*")) : nullptr;
        };
    });
    focusField();
    ASSERT_TRUE(dropdown->isPanelOpen());
    EXPECT_EQ(row(QStringLiteral("Alpha Trade"))->height(), 32);
    EXPECT_EQ(row(QStringLiteral("Gamma"))->height(), 26);
}

} // namespace
} // namespace brakenvale
