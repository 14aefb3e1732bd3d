// The personal details and sharing steps as a person types in them.
#include "tests/features/users/user_form_steps_test_support.h"

#include "core/errors/err_str.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The message of the toast shown now (which is then dismissed), empty when none shows.
QString toastText(QWidget* context) {
    // The wait ends after 500ms and its result is ignored, so when no toast comes the code goes on
    // and returns an empty string. The callers then fail in their own check of the text, where the
    // expected words are visible.
    waitUntil([&] { return AppToast::current(context) != nullptr; }, 500ms);
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(context));
    // The cast gives null both when nothing is shown and when the current widget is of another
    // type, and both cases end in an empty message. The text is copied out before the dismissal
    // below, since the card is not to be read after it.
    const QString message = card ? card->options().message : QString();
    AppToast::dismiss(context);
    return message;
}

// The ASSERT inside returns from this helper alone, not from the test that called it, which is
// also why the helper must return void. Callers therefore wait for the state to change afterwards,
// so a dropdown that did not open fails there too.
void chooseRow(AppDropdown* dropdown, int row) {
    dropdown->open();
    // The predicate is false on every poll, so this is a plain pause of 20ms that gives the card
    // time to appear before it is asserted and its list is read.
    waitUntil([] { return false; }, 20ms);
    ASSERT_TRUE(dropdown->card());
    AppDropdownList* list = dropdown->card()->list();
    // Rows count from 0 in the list as it is offered: with the items Alpha and Gamma, row 1 is
    // Gamma. The click goes to the middle of the row's rectangle in the list's own coordinates.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
}

// ---- The personal details step ----

TEST(PersonalDetailsStepView, LaysOutEachKindAndModeWithItsSelectorRow) {
    // The expected rows are compared in order, cell by cell. An empty string is a cell of its own,
    // so a row of "credit" and "" differs from a row that holds "credit" alone.
    struct Case {
        const char* name;
        UserFormState state;
        UserFormStepSessionRole session;
        QList<QStringList> rows;
    };
    UserFormState masterEdit = wizardState(kMaster, true);
    // This state serves two cases, one with an administrator's session and one with a master's.
    // Their states are equal, so the extra server and master row of the first comes from the
    // session's role alone.
    UserFormState clientCreate = wizardState(kClient, false);
    UserFormState clientEdit = wizardState(kClient, true);
    UserFormState mcEdit = wizardState(kMastersClient, true);
    UserFormState masterCreate = wizardState(kMaster, false);
    // With the switch on, the last case expects the extra row with the investor password and its
    // confirmation. The other cases that show the switch expect it without that row.
    masterCreate.investorPasswordEnabled = true;
    masterCreate.parentRole = QStringLiteral("MASTER");
    const UserFormStepSessionRole superAdmin{QStringLiteral("SUPER_ADMIN")};
    const UserFormStepSessionRole master{QStringLiteral("MASTER")};
    const Case cases[] = {
        // The session's role arrives as the server spells it: an administrator still gets the
        // server and master choice (the display spelling alone was matched before).
        {"client create by ADMIN",
         clientCreate,
         {QStringLiteral("ADMIN")},
         {{"server", "master"},
          {"name", "username"},
          {"credit", ""},
          {"password", "confirmPassword"},
          {"investorSwitch"},
          {"cutOff", "leverage"},
          {"allowedDevice", "remark"}}},
        {"client edit by SUPER_ADMIN",
         clientEdit,
         superAdmin,
         {{"masterOnly", ""}, {"name"}, {"cutOff", "leverage"}, {"allowedDevice", ""}}},
        {"client create by a master",
         clientCreate,
         master,
         {{"name", "username"},
          {"credit", ""},
          {"password", "confirmPassword"},
          {"investorSwitch"},
          {"cutOff", "leverage"},
          {"allowedDevice", "remark"}}},
        {"master's client edit by a master",
         mcEdit,
         master,
         {{"masterOnly", ""},
          {"name", "credit"},
          {"password", "confirmPassword"},
          {"investorSwitch"},
          {"cutOff", "leverage"},
          {"allowedDevice", "remark"}}},
        {"master edit by a master: no credit limit",
         masterEdit,
         master,
         {{"name"}, {"leverage", ""}, {"allowedDevice"}, {"rental"}}},
        {"master create by a master with the investor switch on",
         masterCreate,
         master,
         {{"name", "username"},
          {"password", "confirmPassword"},
          {"investorSwitch"},
          {"investorPassword", "confirmInvestorPassword"},
          {"credit", ""},
          {"leverage", "creditLimit"},
          {"remark", "allowedDevice"},
          {"rental"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness is built for each case, so neither the state nor the view of one layout
        // carries over into the next.
        StepsHarness h(c.state, c.session);
        auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
        ASSERT_TRUE(view);
        QList<QStringList> rows = view->rowKeys();
        // A row made of "equity" alone is taken out before the comparison, so this table says
        // nothing about whether it is shown. A row that paired equity with another key would stay
        // and fail the case.
        rows.removeAll(QStringList{QStringLiteral("equity")});
        EXPECT_EQ(rows, c.rows);
    }
}

// A credit typed over the parent's stays as typed beside the message (taking the digit away would
// leave another amount); the message stays until the credit fits. Past 15 digits the box refuses.
TEST(PersonalDetailsStepView, CreditAboveTheParentIsToldAsTypedAndPastFifteenDigitsIsRefused) {
    UserFormState state = readyClient();
    UserDetailsPersonalDetails parent;
    parent.creditLimitPerClient = 5000; // a client's credit is bounded by its parent's limit per client
    state.parentPersonalDetails = parent;
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* credit = view->field(QStringLiteral("credit"))->lineEdit();
    credit->setFocus();
    QTest::keyClicks(credit, QStringLiteral("500"));
    // Reaching 500, which fits under 5000, before typing on gives a known starting point. The two
    // keys that follow make 5001 and then 50010, both over the parent's limit, so the message has
    // to survive a second key that is also too high.
    ASSERT_TRUE(waitUntil([&] { return h.state().credit == QStringLiteral("500"); }));
    QTest::keyClicks(credit, QStringLiteral("10"));
    h.settle();
    EXPECT_EQ(credit->text(), QStringLiteral("50010"));
    EXPECT_EQ(h.state().credit, QStringLiteral("50010"));
    EXPECT_EQ(h.state().error, QStringLiteral("Credit must be <= parent credit (5000)."))
        << "still told after a second key over the parent's";
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("credit_parentHint"))->text(),
              QStringLiteral("Max credit: 5000"));
    QTest::keyClick(credit, Qt::Key_Backspace);
    h.settle();
    EXPECT_EQ(h.state().error, QStringLiteral("Credit must be <= parent credit (5000).")) << "5001 is still over";
    QTest::keyClick(credit, Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return h.state().credit == QStringLiteral("500"); }));
    EXPECT_EQ(h.state().error, std::nullopt) << "a credit that fits clears the message";

    // Without a ceiling the box takes 15 digits and refuses the 16th.
    StepsHarness free(readyClient());
    auto* other = free.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* box = other->field(QStringLiteral("credit"))->lineEdit();
    // Sixteen keys are sent and the last one, the 6, has no effect: the text ends at ...345. The
    // earlier fifteen stay and reach the state, so the refusal concerns the one key and not the
    // whole entry.
    QTest::keyClicks(box, QStringLiteral("1234567890123456"));
    EXPECT_EQ(box->text(), QStringLiteral("123456789012345"));
    ASSERT_TRUE(waitUntil([&] { return free.state().credit == QStringLiteral("123456789012345"); }));
}

// The credit's hints (the parent's maximum, the amount in words) come and go in space kept for
// them: the passwords below stay under the pointer and keep what was typed in them.
TEST(PersonalDetailsStepView, TheCreditsHintsMoveNoFieldAndKeepTheTypedPasswords) {
    // The position is taken relative to the window and not to the parent widget, so a shift of any
    // container in between is noticed as well. The size belongs to the rectangle, so a box that
    // grows in place also counts as moved.
    const auto place = [](QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint()), widget->size()); };
    for (const bool ceiling : {false, true}) {
        SCOPED_TRACE(ceiling ? "under a parent's maximum" : "without a maximum");
        UserFormState state = readyClient();
        if (ceiling) {
            UserDetailsPersonalDetails parent;
            // The ceiling lies above the 250000 typed below, so this round brings out the maximum
            // hint without an error message. Both rounds can then expect the same positions.
            parent.creditLimitPerClient = 900000;
            state.parentPersonalDetails = parent;
        }
        StepsHarness h(state);
        auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
        ASSERT_TRUE(view);
        // As the wizard's scrolling page gives it: the height it asks for, no spare.
        const auto fit = [&] {
            // The order matters: pending state has to reach the view before its size hint is read,
            // or the height would be that of the old content. The events processed last let the
            // layout take up the new size before positions are measured.
            h.settle();
            view->resize(view->width(), view->sizeHint().height());
            QCoreApplication::processEvents();
        };
        fit();
        QLineEdit* password = view->field(QStringLiteral("password"))->lineEdit();
        QLineEdit* confirm = view->field(QStringLiteral("confirmPassword"))->lineEdit();
        QLineEdit* credit = view->field(QStringLiteral("credit"))->lineEdit();
        auto* words = view->findChild<QLabel*>(QStringLiteral("credit_words"));
        ASSERT_TRUE(words);
        // The boxes, not their line edits: a floating caption moves the line edit in its box.
        QWidget* passwordBox = view->field(QStringLiteral("password"));
        QWidget* confirmBox = view->field(QStringLiteral("confirmPassword"));
        // Both rectangles are taken after the first fit and before anything is typed. They are the
        // reference for the later comparisons, including the one made after the credit is cleared
        // again.
        const QRect passwordAt = place(passwordBox);
        const QRect confirmAt = place(confirmBox);

        QTest::mouseClick(password, Qt::LeftButton);
        QTest::keyClicks(password, QStringLiteral("Pass#123"));
        QTest::mouseClick(credit, Qt::LeftButton);
        QTest::keyClicks(credit, QStringLiteral("250000"));
        ASSERT_TRUE(waitUntil([&] { return h.state().credit == QStringLiteral("250000"); }));
        fit();
        ASSERT_TRUE(words->isVisible()) << "the amount reads in words";
        EXPECT_EQ(place(passwordBox), passwordAt);
        EXPECT_EQ(place(confirmBox), confirmAt);

        // A click where the confirmation was drawn lands in it, and both passwords stay.
        QWidget* hit = confirm->window()->childAt(confirmAt.center());
        ASSERT_TRUE(hit == confirmBox || confirmBox->isAncestorOf(hit));
        // The click must be given in the coordinates of the widget that was hit, so the window
        // point is mapped back. It aims at the place recorded before the typing, as a person would
        // whose pointer was already there.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(hit->window(), confirmAt.center()));
        ASSERT_TRUE(confirm->hasFocus());
        QTest::keyClicks(confirm, QStringLiteral("Pass#123"));
        ASSERT_TRUE(waitUntil([&] { return h.state().confirmPassword == QStringLiteral("Pass#123"); }));
        EXPECT_EQ(password->text(), QStringLiteral("Pass#123"));
        EXPECT_EQ(h.state().password, QStringLiteral("Pass#123"));

        // Clearing the credit takes the words away; nothing moves back.
        credit->setFocus();
        // With the whole text selected, a single Backspace empties all six digits at once, so the
        // state goes from 250000 to empty without passing through shorter amounts.
        credit->selectAll();
        QTest::keyClick(credit, Qt::Key_Backspace);
        ASSERT_TRUE(waitUntil([&] { return h.state().credit.isEmpty(); }));
        fit();
        EXPECT_FALSE(words->isVisible());
        EXPECT_EQ(place(passwordBox), passwordAt);
        EXPECT_EQ(password->text(), QStringLiteral("Pass#123"));
        EXPECT_EQ(confirm->text(), QStringLiteral("Pass#123"));
    }
}

// A credit limit over the parent's stays as typed, marked and told; the step refuses it.
TEST(PersonalDetailsStepView, ACreditLimitOverTheParentsStaysAsTypedBesideTheMessage) {
    UserFormState state = wizardState(kMaster, false);
    UserDetailsPersonalDetails parent;
    parent.creditLimitPerClient = 100000;
    state.parentPersonalDetails = parent;
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    ASSERT_TRUE(view);
    QLineEdit* limit = view->field(QStringLiteral("creditLimit"))->lineEdit();
    limit->setFocus();
    // The keys give 5, 50, 500, 5000 and 50000, all within 100000, before the last zero makes
    // 500000. An error can therefore come from the last key alone, and waiting for it also means
    // that the whole amount has been typed.
    QTest::keyClicks(limit, QStringLiteral("500000"));
    ASSERT_TRUE(waitUntil([&] { return h.state().error.has_value(); }));
    EXPECT_EQ(limit->text(), QStringLiteral("500000"));
    EXPECT_EQ(h.state().creditLimit, QStringLiteral("500000"));
    EXPECT_EQ(h.state().error, ErrStr::userFormCreditLimitExceedsParent(100000));
    EXPECT_TRUE(view->flaggedKeys().contains(QStringLiteral("creditLimit")));
    // One Backspace leaves 50000, half of the parent's 100000, so the mark on the field has to go
    // as soon as the value fits, without leaving the field.
    QTest::keyClick(limit, Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return h.state().creditLimit == QStringLiteral("50000"); }));
    EXPECT_FALSE(view->flaggedKeys().contains(QStringLiteral("creditLimit")));
}

TEST(PersonalDetailsStepView, TypingInTheMiddleKeepsTheCaretWhileTheStateComesBack) {
    StepsHarness h(readyClient());
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* name = view->field(QStringLiteral("name"))->lineEdit();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Asha"));
    ASSERT_TRUE(waitUntil([&] { return h.state().name == QStringLiteral("Asha"); }));
    // With the caret after the A, the keys x and y make "Axysha" and leave the caret at 3. If the
    // returning state put the caret at the end after the x, the y would land behind the name and
    // give "Axshay" instead.
    name->setCursorPosition(1);
    QTest::keyClicks(name, QStringLiteral("xy"));
    ASSERT_TRUE(waitUntil([&] { return h.state().name == QStringLiteral("Axysha"); }));
    EXPECT_EQ(name->cursorPosition(), 3);
    // A refused keystroke stays refused: the box keeps 20 characters and so does the state.
    QTest::keyClicks(name, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(name->text().size(), 20);
    EXPECT_EQ(h.state().name, name->text());
    // A value set by the holder reaches the box with the caret at its end.
    h.bloc->add(UpdateFormFieldEvent{QStringLiteral("cutOff"), QStringLiteral("75")});
    QLineEdit* cutOff = view->field(QStringLiteral("cutOff"))->lineEdit();
    ASSERT_TRUE(waitUntil([&] { return cutOff->text() == QStringLiteral("75"); }));
    EXPECT_EQ(cutOff->cursorPosition(), 2);
}

TEST(PersonalDetailsStepView, GuidesTheKeyboardToTheNextFieldWithOnePulse) {
    StepsHarness h(readyClient());
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* name = view->field(QStringLiteral("name"))->lineEdit();
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }, 1s))
        << "the first empty field takes the focus; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_EQ(view->pulsingKey(), QStringLiteral("name"));

    // Enter in the empty name: flagged, told, focus kept.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(view->flaggedKeys().contains(QStringLiteral("name")));
    EXPECT_TRUE(view->field(QStringLiteral("name"))->options().hasError);
    // Reading the toast also dismisses it, so the reading further down, after Enter in the
    // confirmation, cannot pick up this message about the name.
    EXPECT_TRUE(toastText(view).contains(QStringLiteral("Name can't be empty.")));
    EXPECT_TRUE(name->hasFocus());
    QTest::keyClicks(name, QStringLiteral("Asha"));
    EXPECT_FALSE(view->field(QStringLiteral("name"))->options().hasError) << "typing clears the flag";

    // Username, credit and both passwords, then Enter: on to the cut-off, the empty leverage told.
    for (const auto& [key, text] :
         {std::pair{"username", "asha1"}, {"credit", "1000"}, {"password", "pw1"}, {"confirmPassword", "pw1"}}) {
        QLineEdit* edit = view->field(QString::fromLatin1(key))->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // Focus and message go to different fields here. The cut-off is the next empty box and takes
    // the focus, but an empty cut-off brings no message when it is edited, so the toast speaks of
    // the leverage, which is required.
    QTest::keyClick(view->field(QStringLiteral("confirmPassword"))->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(view->field(QStringLiteral("cutOff"))->lineEdit()->hasFocus());
    EXPECT_TRUE(toastText(view).contains(QStringLiteral("Leverage can't be empty.")));
    EXPECT_EQ(view->pulsingKey(), QStringLiteral("cutOff"));
    // The key reported by the view could be right while an earlier pulse still runs. Counting the
    // pulse objects found below the view proves that the one on the name was stopped when the
    // cut-off took over.
    int pulsing = 0;
    for (DesktopFieldPulse* pulse : view->findChildren<DesktopFieldPulse*>())
        pulsing += pulse->isPulsing() ? 1 : 0;
    EXPECT_EQ(pulsing, 1);

    // In edit mode nothing pulses and nothing takes the focus by itself.
    StepsHarness edit(wizardState(kClient, true));
    auto* editView = edit.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    edit.settle();
    EXPECT_EQ(editView->pulsingKey(), std::nullopt);
    EXPECT_FALSE(editView->field(QStringLiteral("name"))->lineEdit()->hasFocus());
}

TEST(PersonalDetailsStepView, NoGuidanceUntilTheMasterIsChosen) {
    // The ready client is turned into the other client kind by hand. The step titles are worked
    // out from the kind, so they have to be replaced with it, and the chosen master is removed so
    // that the step starts without one.
    UserFormState state = readyClient();
    state.userType = kMastersClient;
    state.stepTitles = UserFormState::getStepTitles(kMastersClient);
    state.selectedMaster.reset();
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    h.settle();
    EXPECT_EQ(view->pulsingKey(), std::nullopt);
    EXPECT_FALSE(view->field(QStringLiteral("name"))->lineEdit()->hasFocus());
    // Choosing the master through its dropdown starts the guidance.
    chooseRow(view->masterChoice(), 0);
    ASSERT_TRUE(waitUntil([&] { return h.state().selectedMaster == QStringLiteral("11"); }));
    ASSERT_TRUE(waitUntil([&] { return view->field(QStringLiteral("name"))->lineEdit()->hasFocus(); }));
    EXPECT_EQ(view->pulsingKey(), QStringLiteral("name"));
}

TEST(PersonalDetailsStepView, DevicesAndLeverageFollowTheParentsMaxima) {
    struct Case {
        const char* name;
        qint64 devices;
        bool dropdown;
        QStringList options;
    };
    const Case cases[] = {
        {"parent max 15: a choice of 1 to 10", 15, true, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"parent max 0: a text field", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState state = readyClient();
        UserDetailsPersonalDetails parent;
        parent.maxLoginDevices = c.devices;
        // A parent leverage of 200 with a chosen 1:500 puts the choice outside both options
        // offered, so the dropdown has nothing to show as selected and falls back to its
        // placeholder, which carries the 200.
        parent.leverage = 200;
        state.parentPersonalDetails = parent;
        state.leverageOptions = {QStringLiteral("1:50"), QStringLiteral("1:200")};
        state.leverage = QStringLiteral("1:500");
        StepsHarness h(state);
        auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
        // The dropdown and the text box both exist in the view and exactly one of them is visible.
        // The hint with the parent's maximum follows the dropdown: with a maximum of 0 there is
        // nothing to tell and it stays hidden.
        EXPECT_EQ(view->deviceChoice()->isVisible(), c.dropdown);
        EXPECT_EQ(view->field(QStringLiteral("allowedDevice"))->isVisible(), !c.dropdown);
        if (c.dropdown) {
            EXPECT_EQ(view->deviceChoice()->options().items, c.options);
        }
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("allowedDevice_parentHint"))->isVisible(), c.dropdown);
        // A leverage outside the options shows the placeholder.
        EXPECT_EQ(view->leverageChoice()->displayText(), QStringLiteral("Leverage (1 to 200)"));
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("leverage_line"))->text(),
                  QStringLiteral("Parent max leverage: 1:200"));
    }
}

TEST(PersonalDetailsStepView, TheServerChoiceLeavesOutTheSessionServerAndSendsItsId) {
    UserFormState state = wizardState(kClient, false);
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    EXPECT_EQ(view->serverChoice()->options().items, (QStringList{"Alpha", "Gamma"}));
    EXPECT_EQ(view->masterChoice()->displayText(), QStringLiteral("Select server first"));
    // The row is counted in the list without the session's server, so 1 means Gamma. The name in
    // the state is awaited first and its id is checked right after it, so both must arrive with
    // the same choice.
    chooseRow(view->serverChoice(), 1);
    ASSERT_TRUE(waitUntil([&] { return h.state().selectedServer == QStringLiteral("Gamma"); }));
    EXPECT_EQ(h.state().selectedServerId, QStringLiteral("9"));

    // A name restored without its id gets the id once the session's list knows the server.
    UserFormState restored = wizardState(kClient, false);
    restored.selectedServer = QStringLiteral("Delta");
    StepsHarness later(restored);
    later.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    // The context is taken as a local copy, and appending a server to that copy changes nothing
    // for the wizard. Handing it back with setContext is what makes the new list known and lets
    // the missing id 12 be filled in.
    UserFormStepContext context = UserFormStepContextSource::of(*later.bloc)->context();
    context.servers.append({12, QStringLiteral("Delta"), {}});
    UserFormStepContextSource::of(*later.bloc)->setContext(context);
    ASSERT_TRUE(waitUntil([&] { return later.state().selectedServerId == QStringLiteral("12"); }));
}

TEST(PersonalDetailsStepView, TheInvestorSwitchOffAndOnShowsEmptyBoxes) {
    UserFormState state = readyClient();
    state.investorPasswordEnabled = true;
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    // Something must be typed before the switch goes off, or the empty box at the end would prove
    // nothing. Turning the switch off is what empties both investor passwords in the state.
    QTest::keyClicks(view->field(QStringLiteral("investorPassword"))->lineEdit(), QStringLiteral("inv1"));
    auto* toggle = view->findChild<AppSwitch*>(QStringLiteral("investorPassword_switch"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !h.state().investorPasswordEnabled; }));
    EXPECT_FALSE(view->field(QStringLiteral("investorPassword"))->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.state().investorPasswordEnabled; }));
    EXPECT_TRUE(view->field(QStringLiteral("investorPassword"))->isVisible());
    EXPECT_TRUE(view->field(QStringLiteral("investorPassword"))->lineEdit()->text().isEmpty());
}

TEST(PersonalDetailsStepView, AnAdministratorsMainMasterAsksForBothSeatCounts) {
    UserFormState state = wizardState(kMaster, false);
    // The quota form is set up as if its read had already finished: loaded and switched on, with
    // both counts blank. That is why the seat hint is expected at once, before a key is pressed.
    state.rentalQuota = RentalQuotaRules::adminCreate(std::nullopt);
    state.rentalQuota.loaded = true;
    state.rentalQuota.switchOn = true;
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    auto* message = view->findChild<QLabel*>(QStringLiteral("rental_message"));
    EXPECT_FALSE(message->isVisible()) << "nothing typed yet";
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("rental_seatHint"))->text(),
              QStringLiteral("Rental is on for this master. Set the master seats and client seats."));
    // A count of 5 for the masters alone leaves the client seats blank, and the first key is
    // enough to bring out the message that both are needed. Switching rental off afterwards hides
    // the message and the box, although the 5 was typed.
    QTest::keyClicks(view->findChild<QLineEdit*>(QStringLiteral("rentalMasterQuota_input")), QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(message->text(), QStringLiteral("master_quota and client_quota are required"));
    QTest::mouseClick(view->findChild<AppSwitch*>(QStringLiteral("rental_switch")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !h.state().rentalQuota.switchOn; }));
    EXPECT_FALSE(message->isVisible());
    EXPECT_FALSE(view->findChild<QLineEdit*>(QStringLiteral("rentalMasterQuota_input"))->isVisible());
}

// ---- An administrator's details and a Master's shares ----

TEST(AdminPersonalDetailsStepView, EditHidesThePasswordsAndIgnoresPasswordOnlyChanges) {
    StepsHarness h(wizardState(kAdmin, true));
    auto* view = h.show<AdminPersonalDetailsStepView>(QStringLiteral("Personal Details"));
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->field(QStringLiteral("password"))->isVisible());
    EXPECT_FALSE(view->field(QStringLiteral("username"))->lineEdit()->isEnabled());
    // The count is taken before the event and compared after the harness has settled, so a render
    // that was merely queued would still be counted.
    const int renders = view->renders();
    h.bloc->add(UpdateFormFieldEvent{QStringLiteral("password"), QStringLiteral("secret")});
    h.settle();
    EXPECT_EQ(view->renders(), renders);
    // Enter in the name does not move on to the disabled username; the devices end the flow.
    QLineEdit* name = view->field(QStringLiteral("name"))->lineEdit();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(name->hasFocus());

    StepsHarness create(wizardState(kAdmin, false));
    auto* fresh = create.show<AdminPersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* password = fresh->field(QStringLiteral("password"))->lineEdit();
    password->setFocus();
    // The space is dropped and the length is held at 20: "ab" and 21 digits would make 23
    // characters, so the last three digits are refused.
    QTest::keyClicks(password, QStringLiteral("a b123456789012345678901"));
    EXPECT_EQ(password->text(), QStringLiteral("ab123456789012345678"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(fresh->field(QStringLiteral("confirmPassword"))->lineEdit()->hasFocus());
    QLineEdit* devices = fresh->field(QStringLiteral("allowedDevice"))->lineEdit();
    devices->setFocus();
    QTest::keyClick(devices, Qt::Key_Return);
    EXPECT_FALSE(devices->hasFocus());
}

TEST(PnlSharingStepView, BlankSharesStartAtZeroAndATooHighShareSnapsBack) {
    UserFormState state = wizardState(kMaster, false);
    // An upline share of 100 leaves a room of 100 - 100 = 0. So 0 is the highest share that fits,
    // and even a 1 typed below is too much.
    state.upperPlSharePct = 100;
    StepsHarness h(state);
    auto* view = h.show<PnlSharingStepView>(QStringLiteral("Profit & Loss Sharing Details"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->field(QStringLiteral("plSharing"))->lineEdit()->text(), QStringLiteral("0"));
    // The zero in the box is not enough, as it could be a mere display default. Both shares must
    // also be in the state, from which they are later checked and saved.
    ASSERT_TRUE(waitUntil([&] {
        return h.state().plSharing == QStringLiteral("0") && h.state().brokerageSharing == QStringLiteral("0");
    }));
    EXPECT_EQ(view->maxHint(QStringLiteral("plSharing"))->text(), QStringLiteral("Max: 0%"));
    QLineEdit* pl = view->field(QStringLiteral("plSharing"))->lineEdit();
    pl->setFocus();
    // The 0 is selected so that the key replaces it and gives 1, not 01 or 10. The box returns to
    // 0 while the message stays, so the person can see why the key had no effect. The breakdown
    // adds up to 100: 0 + 0 + 100.
    pl->selectAll();
    QTest::keyClicks(pl, QStringLiteral("1"));
    h.settle();
    EXPECT_EQ(pl->text(), QStringLiteral("0"));
    EXPECT_EQ(h.state().error, QStringLiteral("P/L sharing is too high. Our + upline must not exceed 100% (max 0%)."));
    EXPECT_EQ(view->breakdown(QStringLiteral("plSharing"))->text(),
              QStringLiteral("Our: 0 | Downline: 0 | Upline: 100"));
}

TEST(PnlSharingStepView, EnterInABlankShareWhileEditingFlagsItAndKeepsTheFocus) {
    // Edit mode is the point of this test: a blank share is put to 0 while a master is being
    // created, but counts as missing while one is being edited.
    UserFormState state = wizardState(kMaster, true);
    StepsHarness h(state);
    auto* view = h.show<PnlSharingStepView>(QStringLiteral("Profit & Loss Sharing Details"));
    QLineEdit* pl = view->field(QStringLiteral("plSharing"))->lineEdit();
    pl->setFocus();
    QTest::keyClick(pl, Qt::Key_Return);
    EXPECT_TRUE(view->flaggedKeys().contains(QStringLiteral("plSharing")));
    EXPECT_TRUE(toastText(view).contains(QStringLiteral("P/L sharing can't be empty.")));
    EXPECT_TRUE(pl->hasFocus());
}

// The wizard may go, its window staying, while a share field holds the keyboard: the view
// leaves without reading what it already gave up.
TEST(PnlSharingStepView, GoesWhileAShareHoldsTheFocus) {
    // The upline holds 10, which leaves 90. So 25 is taken and 95 is too high, and the view is
    // deleted once after an accepted share and once after a refused one.
    for (const QString& typed : {QStringLiteral("25"), QStringLiteral("95")}) {
        UserFormState state = wizardState(kMaster, false);
        state.upperPlSharePct = 10;
        StepsHarness h(state);
        auto* view = h.show<PnlSharingStepView>(QStringLiteral("Profit & Loss Sharing Details"));
        ASSERT_TRUE(view);
        QLineEdit* pl = view->field(QStringLiteral("plSharing"))->lineEdit();
        pl->setFocus();
        pl->selectAll();
        QTest::keyClicks(pl, typed);
        ASSERT_TRUE(pl->hasFocus());
        // A QPointer becomes null when its object is destroyed, so it can be asked after the
        // deletion, when the plain pointer may no longer be used.
        QPointer<PnlSharingStepView> guard = view;
        // The view is deleted directly while its line edit has the focus and the window lives on,
        // so the loss of focus happens during the destruction. The events processed next bring out
        // anything still queued for the view.
        delete view;
        QCoreApplication::processEvents();
        EXPECT_FALSE(guard);
    }
}

// The personal details step Enter carries on into the shares of the same page.
TEST(PersonalDetailsStepView, EnterInTheLastFieldMovesIntoTheSharesOfTheSamePage) {
    UserFormState state = wizardState(kMaster, true);
    // The fields of the step are filled in beforehand, so that Enter in the last one has no empty
    // field to send the person back to and can go on to the next step.
    state.name = QStringLiteral("Meera");
    state.leverage = QStringLiteral("1:100");
    state.leverageOptions = {QStringLiteral("1:100")};
    state.creditLimit = QStringLiteral("100");
    state.allowedDevice = QStringLiteral("2");
    StepsHarness h(state);
    // Both steps are created under one page by hand, because the harness's own show puts up a
    // single step. Sharing the page is what lets the first step find the second.
    auto* page = new QWidget(h.window.get());
    auto* details = qobject_cast<PersonalDetailsStepView*>(
        createUserFormStepView(QStringLiteral("Personal Details"), *h.bloc, page));
    auto* shares = qobject_cast<PnlSharingStepView*>(
        createUserFormStepView(QStringLiteral("Profit & Loss Sharing Details"), *h.bloc, page));
    ASSERT_TRUE(details && shares);
    h.window->show();
    page->show();
    // In Qt a widget has the focus only while its window is the active one, so without this call
    // the focus checks below could fail for a reason that has nothing to do with the steps.
    QApplication::setActiveWindow(h.window.get());
    QLineEdit* devices = details->field(QStringLiteral("allowedDevice"))->lineEdit();
    devices->setFocus();
    QTest::keyClick(devices, Qt::Key_Return);
    EXPECT_TRUE(shares->field(QStringLiteral("plSharing"))->lineEdit()->hasFocus());
}

} // namespace
} // namespace brakenvale
