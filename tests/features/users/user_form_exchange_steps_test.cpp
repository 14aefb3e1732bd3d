// The wizard's exchange allow, exchange settings and high-low steps over the holder the users
// module makes, against the sandbox, driven by clicks and typing.
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_button.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/user_wizard/presentation/desktop/profile_summary_view.h"
#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_exchange_step_views.h"
#include "features/user_wizard/presentation/desktop/user_form_spread_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/user_form_exchange_getters.h"
#include "features/users/users_module.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/features/users/user_form_brokerage_start.h"
#include "tests/support/table_clicks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

// The spread step's file dialog: answers with the file the test chose, or a cancel.
class SpreadCsvPicker final : public FilePickerDialog {
public:
    // Empty stands for a cancelled dialog. A value set here stays after a pick, so further clicks
    // get the same file until the test replaces it.
    std::optional<PickedFile> next;
    int calls = 0;
    // No window opens, so a click on a file cell can be tested without a modal dialog waiting for
    // a person. The call is counted before the answer is given, which lets a test wait on the
    // count even when the answer is a cancel.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList extensions, bool, bool) override {
        ++calls;
        lastExtensions = extensions;
        auto copy = next;
        co_return copy;
    }
    // Holds the filter of the latest call, so a test can check that the step asked for csv files.
    QStringList lastExtensions;
};

// Places one step view at a time in a shown window and drives it with real clicks and keys.
// Actions reach the state through queued events and server replies, so the tests wait for a
// condition on the state or the view before they check the result. Helpers that contain ASSERT
// checks return void, and callers wrap them in ASSERT_NO_FATAL_FAILURE, because a fatal failure
// leaves just the helper and would otherwise let the test run on.
class UserFormExchangeStepsTest : public test::ModulesSandboxFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("superadmin"));
        mountModules({&makeUsersModule, &makeTradeSettingsModule});
        window.resize(1200, 900);
        (new ThemeController(false))->attachTo(&window);
        window.show();
        // Qt gives keyboard focus to a widget only in the active window, so the setFocus calls
        // before typing depend on this line.
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        // The view goes before the base fixture takes its parts down, so it cannot react to them
        // closing. The guarded pointer is null if a test has already deleted the step, and
        // deleting null does nothing.
        delete step;
        ModulesSandboxFixture::TearDown();
    }
    // Replaces the step on show with the one for the title and returns it as the asked type. The
    // wizard's current step is not moved, so a test can open a step it has not navigated to.
    template <class View>
    View* showStep(UserFormBloc& bloc, const char* title) {
        // A view pointer from an earlier call dangles after this line. Tests that open a second
        // step assign the new result before they use the variable again.
        delete step;
        step = createUserFormStepView(QLatin1String(title), bloc, &window);
        step->resize(1100, 800);
        step->show();
        // Lets the layout and the events queued by the first draw run before the caller looks at
        // the view.
        QCoreApplication::processEvents();
        // Gives null when the title produced another view type, which is why many callers assert
        // the result first.
        return qobject_cast<View*>(step);
    }
    // Covers navigation, exchange groups and setting options. Loading of brokerage symbols is not
    // included, so the test that opens an exchange waits for that flag itself.
    static bool quiet(const UserFormState& s) {
        return !isNavigationBusy(s) && !s.isLoadingExchangeGroups && !s.isLoadingExchangeSettingOptions;
    }
    // Leaves the current step as a user would and checks where the wizard lands. A refusal ends
    // the wait at once and fails with the error text, instead of running into the timeout.
    static void next(UserFormBloc& bloc, const char* expectedTitle) {
        // Taken before the event is sent; read afterwards, it could already be the new step, and
        // the wait for a change would not end.
        const int at = bloc.state().currentStep;
        bloc.add(NextStepEvent{});
        ASSERT_TRUE(
            waitUntil([&] { return (bloc.state().currentStep != at && quiet(bloc.state())) || bloc.state().error; }));
        ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
        ASSERT_EQ(currentStepTitle(bloc.state()), QLatin1String(expectedTitle));
    }
    // A new Master under the administrator, on its exchange allow step.
    void masterAtExchangeAllow(UserFormBloc& bloc) {
        bloc.add(InitializeFormEvent{false, QStringLiteral("Master"), std::nullopt, QStringLiteral("100"), std::nullopt,
                                     QStringLiteral("ADMIN"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                     QStringLiteral("Main"), QStringLiteral("1")});
        // The draft id and the rental quota arrive by separate replies. Without this wait, the
        // typing and the first Next would run against a half-loaded form.
        ASSERT_TRUE(
            waitUntil([&] { return bloc.state().draftId && bloc.state().rentalQuota.loaded && quiet(bloc.state()); }));
        // The counter is shared by the tests of one process, so the names run exchstepsmaster1,
        // exchstepsmaster2 and so on, and two masters made in the same sandbox do not clash.
        static int runs = 0;
        const auto type = [&](const char* field, const QString& text) {
            bloc.add(UpdateFormFieldEvent{QLatin1String(field), text});
        };
        // The rental quotas are filled in for a master only; the client helper below has no such
        // fields to type.
        type("rentalMasterQuota", QStringLiteral("2"));
        type("rentalClientQuota", QStringLiteral("5"));
        type("name", QStringLiteral("Steps Master"));
        type("username", QStringLiteral("exchstepsmaster%1").arg(++runs));
        type("password", QStringLiteral("Pass#123"));
        type("confirmPassword", QStringLiteral("Pass#123"));
        type("mobile", QStringLiteral("9876543210"));
        // A master passes the profit and loss sharing step on the way; a client goes from the
        // personal details straight to exchange allow.
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Profit & Loss Sharing Details"));
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Allow"));
    }
    // A new Client under master 110, on its exchange allow step; its user name is `usernameStem`
    // and a number of its own.
    void clientAtExchangeAllow(UserFormBloc& bloc, const char* name, const char* usernameStem) {
        bloc.add(InitializeFormEvent{false, QStringLiteral("Client"), std::nullopt, QStringLiteral("110"), std::nullopt,
                                     QStringLiteral("MASTER"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                     QStringLiteral("Main"), QStringLiteral("1")});
        // A client's form also needs the parent's personal details, which come in a reply of their
        // own, so this waits for one thing more than the master's helper does.
        ASSERT_TRUE(waitUntil([&] {
            return bloc.state().draftId && bloc.state().rentalQuota.loaded && bloc.state().parentPersonalDetails &&
                   quiet(bloc.state());
        }));
        // One counter serves both stems, so the number is unique across clients whatever stem they
        // use. It is raised once for each call, while the list below is built.
        static int runs = 0;
        for (const auto& [field, text] : {std::pair{"name", QString::fromUtf8(name)},
                                          {"username", QString::fromUtf8(usernameStem) + QString::number(++runs)},
                                          {"password", QStringLiteral("Pass#123")},
                                          {"confirmPassword", QStringLiteral("Pass#123")},
                                          {"mobile", QStringLiteral("9876543210")}})
            bloc.add(UpdateFormFieldEvent{QLatin1String(field), text});
        ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Allow"));
    }
    // A new Master under the administrator with exactly the named exchanges ticked on its
    // exchange allow step.
    void masterAllowingOnly(UserFormBloc& bloc, const QStringList& names) {
        // On return the wizard is still on exchange allow with the choice made but not yet saved;
        // tests that need it saved call next() afterwards.
        ASSERT_NO_FATAL_FAILURE(masterAtExchangeAllow(bloc));
        auto* allow = showStep<ExchangeAllowStepView>(bloc, "Exchange Allow");
        // The exchanges must have arrived first, since the ticking below walks through the list in
        // the state.
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && quiet(bloc.state()); }));
        ASSERT_NO_FATAL_FAILURE(tickOnly(bloc, allow, names));
    }
    // Ticks exactly the named exchanges through their cards.
    static void tickOnly(UserFormBloc& bloc, ExchangeAllowStepView* view, const QStringList& names) {
        // The starting ticks are unknown, so the helper first gets everything ticked and then
        // clears it with a second click. With two of five ticked, for example, the first click
        // gives five and the next gives none; from there, one click on a card means ticked.
        if (!view->allowAll()->value()) {
            QTest::mouseClick(view->allowAll(), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return view->allowAll()->value(); }));
        }
        QTest::mouseClick(view->allowAll(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedExchanges.isEmpty(); }));
        for (const ExchangeAllowItem& item : bloc.state().exchangeAllowItems)
            if (names.contains(item.exchangeName))
                QTest::mouseClick(view->checkboxFor(item.exchangeId), Qt::LeftButton);
        // Counting is enough because the choice was empty before the clicks. A name that the
        // sandbox does not offer, or whose card cannot be ticked, leaves the count short and fails
        // here.
        ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedExchanges.size() == names.size(); }));
    }

    // With BRAKENVALE_SHOTS_DIR set, the step as drawn goes there for the gallery.
    static void shot(QWidget* view, const char* name) {
        // Without the variable the helper returns before it resizes anything, so ordinary runs are
        // not affected. With it, the view may grow taller for the rest of the test.
        const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
        if (folder.isEmpty() || !view)
            return;
        QDir().mkpath(folder);
        // As the wizard's scrolling page gives it: all the height it asks for.
        view->resize(view->width(), std::max(view->height(), view->sizeHint().height()));
        // Resizing only requests a new layout; the events have to run before the grab, or the
        // picture would show the old one.
        QCoreApplication::processEvents();
        view->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    QWidget window;
    // A guarded pointer: it turns null when the widget is deleted, so deleting through it again in
    // showStep or TearDown does no harm.
    QPointer<QWidget> step;
};

TEST_F(UserFormExchangeStepsTest, AllowAllTicksEverySelectableCardAndAMastersDefaultGroupsAreLocked) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAtExchangeAllow(bloc));
    auto* view = showStep<ExchangeAllowStepView>(bloc, "Exchange Allow");
    ASSERT_TRUE(view);
    // Both conditions are needed: the exchanges must be in the state and the view must have
    // replaced its message with the cards, or the card lookups below could come too early.
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && view->shownMessage().isEmpty(); }))
        << "the step asks for its options itself";

    // A new user starts with every selectable exchange allowed; "Allow All" takes them away and
    // gives them back.
    ASSERT_TRUE(view->allowAll()->value());
    QTest::mouseClick(view->allowAll(), Qt::LeftButton);
    // The wait for the empty choice comes before the second click. Two clicks in a row could both
    // act on the old state and end in the wrong place.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedExchanges.isEmpty(); }));
    EXPECT_FALSE(view->allowAll()->value());
    QTest::mouseClick(view->allowAll(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->allowAll()->value(); }));
    for (const ExchangeAllowItem& item : bloc.state().exchangeAllowItems) {
        // The expected tick comes from the domain rule and not from a fixed list, so the loop also
        // proves that an exchange which cannot be selected is left out by "Allow All".
        const bool selectable = ExchangeNameRules::isExchangeAllowItemSelectable(item);
        EXPECT_EQ(bloc.state().selectedExchanges.contains(item.exchangeId), selectable)
            << item.exchangeName.toStdString();
        AppDropdown* groups = view->groupsFor(item.exchangeId);
        if (ExchangeNameRules::isBinaryExchangeAllowItem(item)) {
            // The lookup gives null for a binary card, and the rest of the loop body would
            // dereference it, hence the skip.
            EXPECT_FALSE(groups) << "a binary card has no group choice";
            continue;
        }
        ASSERT_TRUE(groups);
        EXPECT_EQ(groups->options().type, AppDropdownType::multiSelectRightNoSearch);
        // A master can add groups but not drop the exchange's default ones: they are locked in the
        // list and must already be among the chosen groups.
        EXPECT_EQ(groups->options().lockedValues, item.defaultGroupNames());
        for (const QString& locked : item.defaultGroupNames())
            EXPECT_TRUE(ExchangeAllowStepView::chosenGroups(bloc.state(), item).contains(locked));
    }

    shot(view, "wizard_master_exchange_allow");
    // Unticking one card leaves its group choice visible but inert, and "Allow All" unticked.
    const ExchangeAllowItem first = bloc.state().exchangeAllowItems.first();
    QTest::mouseClick(view->checkboxFor(first.exchangeId), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().selectedExchanges.contains(first.exchangeId); }));
    EXPECT_FALSE(view->allowAll()->value());
    // The first exchange has to be one with a group choice, so a binary exchange at the head of
    // the sandbox's list would fail here.
    ASSERT_TRUE(view->groupsFor(first.exchangeId));
    EXPECT_FALSE(view->groupsFor(first.exchangeId)->isEnabled());
    EXPECT_TRUE(view->groupsFor(first.exchangeId)->isVisible());
}

// The exchange page as the wizard lays it out: both steps in one column of a scrolling page
// shorter than they are. "Allow All" is drawn whole from the first frame and nothing on the page
// moves as the ticks (and the settings table below) change: the next click lands where aimed.
TEST_F(UserFormExchangeStepsTest, TheExchangePageKeepsAllowAllAndTheCardsInPlaceAsTheTicksChange) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAtExchangeAllow(bloc));
    auto* scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    // At 260 pixels high the page is shorter than its content. This is the case in which a layout
    // may squeeze widgets below the height they ask for.
    scroll->setGeometry(0, 0, 1100, 260);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(12);
    auto* allow =
        qobject_cast<ExchangeAllowStepView*>(createUserFormStepView(QStringLiteral("Exchange Allow"), bloc, body));
    ASSERT_TRUE(allow);
    column->addWidget(allow);
    column->addWidget(createUserFormStepView(QStringLiteral("Exchange Setting"), bloc, body));
    column->addStretch(1);
    scroll->setWidget(body);
    // The whole page is handed over as the step, so TearDown deletes the scroll area and, with it,
    // the body and both step views.
    step = scroll;
    scroll->show();
    // Waits for the loads to end and then runs the events twice, because handling one batch can
    // post further layout requests that the second call then carries out.
    const auto settle = [&] {
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && quiet(bloc.state()); }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_TRUE(allow->allowAll()->value());
    // These are the widgets themselves, not ids to look up again. The comparison therefore also
    // needs the step to keep its check boxes when the ticks change; rebuilt cards would leave
    // these pointers dangling.
    QList<QWidget*> watched{allow->allowAll()};
    for (const ExchangeAllowItem& item : bloc.state().exchangeAllowItems)
        watched.append(allow->checkboxFor(item.exchangeId));
    // Positions are taken relative to the window and not to the parent, so a shift caused by the
    // page scrolling or by an outer layout is noticed as well.
    const auto place = [](QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint()), widget->size()); };
    const auto places = [&] {
        QList<QRect> out;
        for (QWidget* widget : std::as_const(watched))
            out.append(place(widget));
        return out;
    };
    const QList<QRect> before = places();
    // Its words fit: not a sliver of the box's sides.
    EXPECT_GE(allow->allowAll()->height(), allow->allowAll()->sizeHint().height());
    // Together with the height check above, this guards against a box that exists and takes clicks
    // but is drawn too small for its label.
    EXPECT_GE(allow->allowAll()->width(), allow->allowAll()->sizeHint().width());

    const ExchangeAllowItem first = bloc.state().exchangeAllowItems.first();
    QTest::mouseClick(allow->checkboxFor(first.exchangeId), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().selectedExchanges.contains(first.exchangeId); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(places(), before) << "after the first untick";
    // One exchange was just unticked, so "Allow All" is off and this click turns it on; the next
    // click on it then clears everything. That covers partly, fully and not at all ticked.
    QTest::mouseClick(allow->allowAll(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return allow->allowAll()->value(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(places(), before) << "after Allow All";
    QTest::mouseClick(allow->allowAll(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedExchanges.isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(places(), before) << "with nothing allowed";
}

TEST_F(UserFormExchangeStepsTest, AClientsCardsOfferOneGroupEachAndShowTheFirstChosen) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(clientAtExchangeAllow(bloc, "Steps Client", "exchstepsclient"));
    auto* view = showStep<ExchangeAllowStepView>(bloc, "Exchange Allow");
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && quiet(bloc.state()); }));
    // Takes the first exchange with two groups or more. With a single group, a change of the
    // choice could not be told from the starting value.
    std::optional<ExchangeAllowItem> grouped;
    for (const ExchangeAllowItem& item : bloc.state().exchangeAllowItems)
        if (item.groupNames().size() >= 2 && !grouped)
            grouped = item;
    ASSERT_TRUE(grouped) << "an exchange of the master with two groups";
    AppDropdown* groups = view->groupsFor(grouped->exchangeId);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->options().type, AppDropdownType::simple);
    EXPECT_TRUE(groups->options().lockedValues.isEmpty()) << "a client's group is its own choice";
    // The dropdown of an unticked card is disabled, so the card is ticked first; otherwise the
    // enabled check at the end would depend on the client's starting ticks.
    if (!bloc.state().selectedExchanges.contains(grouped->exchangeId)) {
        QTest::mouseClick(view->checkboxFor(grouped->exchangeId), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedExchanges.contains(grouped->exchangeId); }));
    }
    const QString second = grouped->groupNames().at(1);
    // The event goes straight to the state holder instead of through the popup list. What is
    // tested is that the dropdown already on show follows the state.
    bloc.add(UpdateExchangeGroupEvent{grouped->exchangeId, {second}});
    ASSERT_TRUE(waitUntil([&] { return groups->displayText() == second; }));
    EXPECT_EQ(ExchangeAllowStepView::chosenGroups(bloc.state(), *grouped), QStringList{second});
    EXPECT_TRUE(groups->isEnabled());
}

TEST_F(UserFormExchangeStepsTest, ExchangeSettingsTickEveryRowPerOpeningRefuseOutOfRangeMinutesAndBulkApply) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAllowingOnly(bloc, {QStringLiteral("NSE"), QStringLiteral("MCX")}));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Setting"));

    auto* view = showStep<ExchangeSettingTableStepView>(bloc, "Exchange Setting");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->rowNames().size() == 2 && quiet(bloc.state()); }));
    const QStringList rows = view->rowNames();
    // The rows being listed and the rows being ticked are two separate moments: the ticks come
    // from the step's opening, so the test waits for them on their own.
    ASSERT_TRUE(waitUntil([&] {
        return ParentExchangeSettingsUtil::selectedRowsWithParentSettings(bloc.state()).size() == 2;
    })) << "every visible row starts ticked";
    EXPECT_EQ(view->bulkTitle(), QStringLiteral("Bulk apply (2 selected)"));
    EXPECT_TRUE(view->headerCheckbox()->value());

    // Unticked, left and opened again: every row is ticked again.
    QTest::mouseClick(view->rowCheckbox(rows[0]), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->bulkTitle() == QStringLiteral("Bulk apply (1 selected)"); }));
    EXPECT_FALSE(view->headerCheckbox()->value());
    // Opening the step again deletes the old view, so the variable must take the new one. The row
    // names stay usable because they are copies of text.
    view = showStep<ExchangeSettingTableStepView>(bloc, "Exchange Setting");
    ASSERT_TRUE(waitUntil([&] { return view->bulkTitle() == QStringLiteral("Bulk apply (2 selected)"); }));

    // A third digit or a value above 60 is refused with the field's message; a good value is sent.
    struct Typed {
        const char* name;
        CustomInputField* field;
        // The column's key in the row's stored values, whereas the next member holds the
        // keystrokes to send and the one after it the text left in the input.
        const char* key;
        const char* keys;
        QString shown;
        std::optional<QString> error;
    } typed[] = {
        {"61 minutes", view->profitField(rows[0]), "profitSquareOff", "61", QStringLiteral("6"),
         QStringLiteral("Profit square off must be between 0 and 60 minutes.")},
        {"a third digit", view->timeField(rows[1]), "timeRestriction", "123", QStringLiteral("12"),
         QStringLiteral("Time restriction must be between 0 and 60 minutes.")},
        {"in range", view->profitField(rows[1]), "profitSquareOff", "45", QStringLiteral("45"), std::nullopt},
    };
    // The order of the rows matters. The second error has a different text from the first, so an
    // old message cannot satisfy its wait, and the last row needs a message on show to prove that
    // a good value clears it.
    for (const Typed& row : typed) {
        QLineEdit* edit = row.field->lineEdit();
        edit->setFocus();
        // Selecting and deleting first empties the field, so the typed digits are not added to a
        // value already there.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QLatin1String(row.keys));
        QCoreApplication::processEvents();
        // A refused digit is not kept. For "61" the 6 is accepted and the 1 would make it 61, so
        // "6" stays; for "123" the third digit is turned away and "12" stays.
        EXPECT_EQ(edit->text(), row.shown) << row.name;
        if (row.error) {
            ASSERT_TRUE(waitUntil([&] { return bloc.state().error == row.error; })) << row.name;
        } else {
            // The row is fixed to the second one because the in-range case is the only one without
            // an error, and it edits that row.
            ASSERT_TRUE(waitUntil([&] {
                return bloc.state().exchangeSettingTableData.value(rows[1]).value(QLatin1String(row.key)) == row.shown;
            })) << row.name;
            EXPECT_FALSE(bloc.state().error) << row.name << " clears the message";
        }
    }

    // The time target alone hides the profit input; Apply writes the ticked rows and marks them.
    QTest::mouseClick(view->targetRadio(ExchangeSettingTableStepView::BulkTarget::timeRestriction), Qt::LeftButton);
    // Hiding follows at once from the click on the target, without a round trip through the state,
    // so there is nothing to wait for here.
    EXPECT_FALSE(view->bulkProfit()->isVisible());
    EXPECT_TRUE(view->bulkTime()->isVisible());
    QLineEdit* bulk = view->bulkTime()->lineEdit();
    bulk->setFocus();
    bulk->selectAll();
    QTest::keyClicks(bulk, QStringLiteral("12"));
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    // Both rows are still ticked, so both must receive 12. This also overwrites the 12 typed in
    // the second row before, while the first row gets its time from the bulk bar alone.
    ASSERT_TRUE(waitUntil([&] {
        return bloc.state().exchangeSettingTableData.value(rows[0]).value(QStringLiteral("timeRestriction")) == u"12" &&
               bloc.state().exchangeSettingTableData.value(rows[1]).value(QStringLiteral("timeRestriction")) == u"12";
    }));
    EXPECT_TRUE(view->timeMarked(rows[0]) && view->timeMarked(rows[1]));
    // Marks are kept for each column separately. Applying just the time must not make the profit
    // inputs look as if the bulk bar had filled them.
    EXPECT_FALSE(view->profitMarked(rows[0])) << "the profit marks stay as they were";
    EXPECT_EQ(view->timeField(rows[0])->lineEdit()->text(), QStringLiteral("12"));
    // Editing a marked input takes that mark away only.
    QLineEdit* edit = view->timeField(rows[0])->lineEdit();
    // The cursor is behind the 12, so one Backspace is an edit that leaves 1. The row loses its
    // mark because its value no longer is the applied one; the other row keeps its own.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(view->timeMarked(rows[0]));
    EXPECT_TRUE(view->timeMarked(rows[1]));

    shot(view, "wizard_master_exchange_settings");
    // With no row ticked, Apply only tells so.
    QTest::mouseClick(view->headerCheckbox(), Qt::LeftButton);
    // The header box was ticked with two rows selected, so a single click takes the count from 2
    // to 0.
    ASSERT_TRUE(waitUntil([&] { return view->bulkTitle() == QStringLiteral("Bulk apply (0 selected)"); }));
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    // The toast is looked up on the window and not on the step, and its wording is not checked.
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(&window) != nullptr; }));
}

TEST_F(UserFormExchangeStepsTest, HighLowSelectAllFollowsTheTicksAndABinaryOnlyChoiceShowsTheHint) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAtExchangeAllow(bloc));
    auto* allow = showStep<ExchangeAllowStepView>(bloc, "Exchange Allow");
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && quiet(bloc.state()); }));
    // The limit step builds its rows from the exchanges allowed here, so exactly two non-binary
    // ones give it two rows to tick.
    ASSERT_NO_FATAL_FAILURE(tickOnly(bloc, allow, {QStringLiteral("NSE"), QStringLiteral("MCX")}));

    auto* view = showStep<HighLowLimitStepView>(bloc, "High Low Between Trade Limit");
    ASSERT_TRUE(view);
    const QList<ExchangeAllowItem> items = UserFormStateExchangeGetters::nonBinaryAllowedExchangeItems(bloc.state());
    // A fatal check, because the lines below index both entries; a shorter list would be read out
    // of range.
    ASSERT_EQ(items.size(), 2);
    ASSERT_TRUE(waitUntil([&] { return view->checkboxFor(items[0].exchangeId) != nullptr; }));
    // Brings the step to a known start, with both limits ticked, whatever the defaults for a new
    // user are.
    if (!view->selectAll()->value()) {
        QTest::mouseClick(view->selectAll(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return view->selectAll()->value(); }));
    }
    QTest::mouseClick(view->checkboxFor(items[0].exchangeId), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().selectedTradeLimits.contains(items[0].exchangeId); }));
    // "Select All" is derived from the single ticks: one of two missing turns it off, and ticking
    // that one again turns it on without a click on the box itself.
    EXPECT_FALSE(view->selectAll()->value());
    QTest::mouseClick(view->checkboxFor(items[0].exchangeId), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->selectAll()->value(); })) << "ticking each one checks Select All";
    QTest::mouseClick(view->selectAll(), Qt::LeftButton);
    // From both ticked, one click clears the two limits and the next gives them back, so the box
    // works in both directions.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedTradeLimits.isEmpty(); }));
    QTest::mouseClick(view->selectAll(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedTradeLimits.size() == 2; }));

    // Only BINARY allowed: the hint instead of the ticks.
    allow = showStep<ExchangeAllowStepView>(bloc, "Exchange Allow");
    // The earlier exchange view was deleted when the limit step opened, so a new one is made
    // before ticking. BINARY is left out of the limit rows, and the step has nothing to list.
    ASSERT_NO_FATAL_FAILURE(tickOnly(bloc, allow, {QStringLiteral("BINARY")}));
    view = showStep<HighLowLimitStepView>(bloc, "High Low Between Trade Limit");
    EXPECT_EQ(view->shownMessage(), QStringLiteral("Select exchanges in Exchange Allow to configure trade limits."));
}

TEST_F(UserFormExchangeStepsTest, SpreadFilesArePickedAndImportedOneExchangeAtATimeWithOneToastPerSuccess) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAllowingOnly(bloc, {QStringLiteral("NSE"), QStringLiteral("MCX")}));
    auto picker = std::make_shared<SpreadCsvPicker>();
    // The step's context is copied, its file picker is replaced and the copy is put back before
    // the view is opened, so that the rest of the context stays as the module made it.
    UserFormStepContext context = UserFormStepContextSource::of(bloc)->context();
    context.filePicker = picker;
    UserFormStepContextSource::of(bloc)->setContext(context);
    // The folder and the files in it are removed when the test ends, so it has to outlive the
    // imports that read them.
    QTemporaryDir dir;
    // Writes a small real file, since the import reads the picked path. The QFile goes out of
    // scope on return, which closes it and puts the text on disk before the step can open it.
    const auto csvFile = [&](const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("symbol_id,spread_pct\n501,0.5\n");
        return PickedFile{QLatin1String(name), path, 24};
    };

    auto* view = showStep<SpreadSettingStepView>(bloc, "Spread Setting");
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->tableShown()) << "nothing chosen: only the title and the hint";
    QTest::mouseClick(view->wantedSwitch(), Qt::LeftButton);
    // The switch belongs to the view and not to the shared state, so the table appears with the
    // click and needs no wait.
    ASSERT_TRUE(view->tableShown());
    EXPECT_TRUE(view->draftMissingText().isEmpty());
    const QString nse = QStringLiteral("NSE");
    const QString mcx = QStringLiteral("MCX");
    ASSERT_TRUE(view->fileCell(nse) && view->fileCell(mcx));

    // A cancelled dialog changes nothing; a picked file shows its name.
    QTest::mouseClick(view->fileCell(nse), Qt::LeftButton);
    // The picker has no file set yet, so this first call answers with a cancel. Its count is the
    // only sign that the dialog was asked for at all.
    ASSERT_TRUE(waitUntil([&] { return picker->calls == 1; }));
    EXPECT_EQ(picker->lastExtensions, QStringList{QStringLiteral("csv")});
    EXPECT_TRUE(bloc.state().spreadSettingFiles.isEmpty());
    picker->next = csvFile("nse-spread.csv");
    QTest::mouseClick(view->fileCell(nse), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->fileField(nse)->lineEdit()->text() == u"nse-spread.csv"; }));

    // While the import runs its row shows "Loading..." and nothing else reacts.
    const auto slowNextSection = [&] {
        // Tells the sandbox to hold back the next section request by 300 ms, once. Without the
        // delay the import could finish before the test sees its loading state.
        const QJsonObject body{{"operation", "section"}, {"kind", "delay"}, {"delay_ms", 300}, {"times", 1}};
        runTask(api().postApi(url(QStringLiteral("/api/v1/test/user-create-drafts/fault")), QJsonValue(body)));
    };
    // The delay has to be in place before the import is clicked, and since it counts for one
    // request, the second import further down runs at full speed.
    slowNextSection();
    QTest::mouseClick(view->importButton(nse), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->loadingShownFor(nse); }));
    // The count is remembered so that the blocked click on the other file cell can be checked by
    // what did not happen: no further dialog.
    const int pickedBefore = picker->calls;
    QTest::mouseClick(view->fileCell(mcx), Qt::LeftButton);
    QTest::mouseClick(view->importButton(mcx), Qt::LeftButton);
    QTest::mouseClick(view->wantedSwitch(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->calls, pickedBefore);
    // The running import is still the NSE one, so the click on the MCX import button neither
    // replaced it nor queued behind it.
    EXPECT_EQ(bloc.state().importingSpreadExchange, nse);
    EXPECT_TRUE(view->spreadWanted());
    // The tick appears when the reply is in; the row then shows the check in place of the loading
    // text, and the count and the toast follow from the same success.
    ASSERT_TRUE(waitUntil([&] { return view->checkShownFor(nse); }));
    EXPECT_FALSE(view->loadingShownFor(nse));
    EXPECT_EQ(view->importedCountText(), QStringLiteral("1 exchange(s) imported"));
    EXPECT_EQ(view->toastsShown(), 1);

    shot(view, "wizard_master_spread");
    // The same file again is a second success and a second toast.
    QTest::mouseClick(view->importButton(nse), Qt::LeftButton);
    // The count of toasts is what shows the second success, because the row's check mark was there
    // already.
    ASSERT_TRUE(waitUntil([&] { return view->toastsShown() == 2; }));

    // A new file takes the mark away until it is imported.
    picker->next = csvFile("nse-2.csv");
    QTest::mouseClick(view->fileCell(nse), Qt::LeftButton);
    // The check mark speaks for the file that was imported, so picking nse-2.csv removes it, and
    // the count text disappears because no other exchange has been imported.
    ASSERT_TRUE(waitUntil([&] { return !view->checkShownFor(nse); }));
    EXPECT_TRUE(view->importedCountText().isEmpty());

    // Opened again with work done, the switch starts on.
    view = showStep<SpreadSettingStepView>(bloc, "Spread Setting");
    // The new view has no memory of the old switch, so it must work out its starting position from
    // what the state already holds.
    EXPECT_TRUE(view->spreadWanted());
}

TEST_F(UserFormExchangeStepsTest, AMastersProfileSummaryValidatesTheDraftOnceAndDrawsItsSections) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAllowingOnly(bloc, {QStringLiteral("NSE"), QStringLiteral("MCX")}));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Setting"));

    // The summary is opened directly while the wizard is still on the exchange settings; the steps
    // between have not been visited, yet their sections are expected below.
    auto* view = showStep<ProfileSummaryView>(bloc, "Profile Summary");
    ASSERT_TRUE(view);
    // Checked without a wait: right after opening, the reply to the validation cannot be there
    // yet, so the loader is what the view has to show.
    EXPECT_TRUE(view->loaderShown()) << "no validated draft yet";
    ASSERT_TRUE(waitUntil([&] { return !view->loaderShown(); }));
    const QString validate = QStringLiteral("/api/v1/user-create-drafts/%1/validate").arg(*bloc.state().draftId);
    // Counts the requests the sandbox received on the draft's own validate path. A view that asked
    // again on a later redraw would raise it to 2.
    EXPECT_EQ(server().captured(validate).size(), 1);
    // The comparison includes the order, so a section moved or added in the summary needs a change
    // here as well.
    EXPECT_EQ(view->shownTitles(), (QStringList{"Personal Details", "Rental", "Profit & Loss Sharing Details",
                                                "Exchange Allowed", "Exchange Setting", "High Low Between Trade Limit",
                                                "Trigger Settings", "Brokerage Settings", "Spread Settings"}));
    EXPECT_TRUE(view->shownTexts().contains(QStringLiteral("\u2611 NSE \u2611 MCX")))
        << view->shownTexts().join(u'/').toStdString();
    shot(view, "wizard_master_profile_summary");
    // Placed again with the validated draft there, it asks for nothing more.
    view = showStep<ProfileSummaryView>(bloc, "Profile Summary");
    // A request that should not happen gives nothing to wait for, so the test leaves 50 ms for one
    // to go out before it counts again.
    QTest::qWait(50);
    EXPECT_EQ(server().captured(validate).size(), 1);
    EXPECT_FALSE(view->loaderShown());
}

// The brokerage step of a new Master over MCX (lot-wise) and COMEX (both kinds).
TEST_F(UserFormExchangeStepsTest, AMastersBrokerageTableFollowsTheViewModeChipsTicksCellsAndTheBulkBar) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAllowingOnly(bloc, {QStringLiteral("MCX"), QStringLiteral("COMEX")}));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Setting"));
    auto* view = showStep<BrokerageSettingStepView>(bloc, "Brokerage Setting");
    ASSERT_TRUE(view);
    // Rows can be listed before their input widgets are placed, so the wait asks for both.
    ASSERT_TRUE(waitUntil([&] { return !view->listedRows().isEmpty() && view->placedEditorCount() > 0; }));
    // Clicks a mode button, waits until the view reports that mode, and then gives the table a
    // short time to place its cells for the new columns.
    const auto pickMode = [&](const char* mode) {
        QTest::mouseClick(view->modeButton(QLatin1String(mode)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return view->shownMode() == QLatin1String(mode); }));
        QTest::qWait(20);
    };
    EXPECT_EQ(view->offeredModes(), (QStringList{"Turnover Wise", "Lot Wise", "Both"}));

    // Rows and amount columns per view mode; "Both" is shown as the mode a master is in. A new
    // user's untouched rows come applied when the step opens, each under the first mode it
    // supports ("Turnover Wise" for COMEX), and a master's row applied in another mode has no chip.
    struct ModeCase {
        const char* mode;
        QStringList rows;
        QStringList columns;
        const char* count;
        const char* comexType;
        // An empty text here stands for a row without a chip.
        const char* comexStatus;
    };
    const QStringList base{"checkbox", "name", "status", "type"};
    // MCX is lot-wise only, so it is listed under "Lot Wise" alone, while COMEX shows up in the
    // three modes. Keep "Turnover Wise" last: the click on the COMEX chip after the loop needs the
    // mode in which that row is applied.
    for (const ModeCase& c :
         {ModeCase{"Lot Wise", {"MCX", "COMEX"}, base + QStringList{"lot"}, "2 records", "Lot Wise", ""},
          ModeCase{"Both", {"COMEX"}, base + QStringList{"amount", "lot"}, "1 record", "Both", ""},
          ModeCase{"Turnover Wise",
                   {"COMEX"},
                   base + QStringList{"amount"},
                   "1 record",
                   "Turnover Wise",
                   "Applied (tap to remove)"}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(pickMode(c.mode));
        EXPECT_EQ(view->listedRows(), c.rows);
        EXPECT_EQ(view->shownColumns(), c.columns);
        EXPECT_EQ(view->recordCountText(), QLatin1String(c.count));
        EXPECT_EQ(view->typeText(QStringLiteral("COMEX")), QLatin1String(c.comexType));
        EXPECT_EQ(view->statusText(QStringLiteral("COMEX")), QLatin1String(c.comexStatus));
    }
    // Taken away by the person with a click on its chip, a row stays unapplied whatever mode is
    // shown afterwards.
    ASSERT_NO_FATAL_FAILURE(test::clickDrawn(*view->table(), QStringLiteral("COMEX"), QStringLiteral("status")));
    ASSERT_TRUE(waitUntil(
        [&] { return view->statusText(QStringLiteral("COMEX")) == QStringLiteral("Not Applied (tap to apply)"); }));
    // Going away and back makes the step fill its rows again; the default that applies untouched
    // rows must not bring back one the person has removed.
    ASSERT_NO_FATAL_FAILURE(pickMode("Lot Wise"));
    ASSERT_NO_FATAL_FAILURE(pickMode("Turnover Wise"));
    EXPECT_EQ(view->statusText(QStringLiteral("COMEX")), QStringLiteral("Not Applied (tap to apply)"));

    // Every listed row comes ticked when the step opens; with all unticked, Apply is refused
    // whatever the bulk field holds.
    bloc.add(ToggleAllBrokerageExchangesEvent{false, {}});
    // The error expected below depends on an empty choice, so the test waits until the rows,
    // ticked on opening, are really cleared.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedBrokerageExchanges.isEmpty(); }));
    QTest::keyClicks(view->bulkAmount()->lineEdit(), QStringLiteral("9"));
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bloc.state().error.has_value(); }));
    EXPECT_EQ(*bloc.state().error, QStringLiteral("Please select at least one row to apply."));
    EXPECT_EQ(view->bulkAmount()->lineEdit()->text(), QStringLiteral("9")) << "a refusal keeps the bulk text";
    // Both leftovers would spoil later parts: the 9 would turn the next typed 25 into 925, and the
    // old error would stay on show.
    view->bulkAmount()->lineEdit()->clear();
    bloc.add(ClearUserFormErrorEvent{});

    // The typed bulk text moves between the single field and the lot field of "Both".
    ASSERT_NO_FATAL_FAILURE(pickMode("Lot Wise"));
    QTest::keyClicks(view->bulkAmount()->lineEdit(), QStringLiteral("25"));
    ASSERT_NO_FATAL_FAILURE(pickMode("Both"));
    // "Lot Wise" has one bulk field and "Both" has two. The 25 was typed as a lot amount, so it
    // must go to the lot field and leave the amount field empty, then come back the same way.
    EXPECT_EQ(view->bulkLot()->lineEdit()->text(), QStringLiteral("25"));
    EXPECT_TRUE(view->bulkAmount()->lineEdit()->text().isEmpty());
    ASSERT_NO_FATAL_FAILURE(pickMode("Lot Wise"));
    EXPECT_EQ(view->bulkAmount()->lineEdit()->text(), QStringLiteral("25"));
    EXPECT_TRUE(view->bulkLot()->lineEdit()->text().isEmpty());

    // A row's tick box and its lot cell write into the state holder; the cell keeps its key.
    auto* tick = qobject_cast<AppCheckbox*>(view->cellEditor(QStringLiteral("MCX"), QStringLiteral("checkbox")));
    ASSERT_TRUE(tick);
    QTest::mouseClick(tick, Qt::LeftButton);
    // COMEX is still unticked, so the bulk apply that follows has MCX as its one target.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedBrokerageExchanges.contains(QStringLiteral("MCX")); }));
    // The bulk "Apply" writes 25 into the ticked row, applies it and empties the field.
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return bloc.state().brokerageData.value(QStringLiteral("MCX")).symbolWiseBrk == QStringLiteral("25") &&
               view->statusText(QStringLiteral("MCX")) == QStringLiteral("Applied (tap to remove)");
    })) << bloc.state().error.value_or(QString()).toStdString();
    EXPECT_TRUE(view->bulkAmount()->lineEdit()->text().isEmpty());
    // The state and the status chip may change before the input in the row is refreshed, so the
    // cell is looked up anew on each try.
    ASSERT_TRUE(waitUntil([&] {
        auto* cell = qobject_cast<CustomInputField*>(view->cellEditor(QStringLiteral("MCX"), QStringLiteral("lot")));
        return cell && cell->lineEdit()->text() == QStringLiteral("25");
    })) << "the cell shows what the bulk apply wrote";
    // Fetched again for the typing below, because the pointer inside the wait was local to it.
    auto* cell = qobject_cast<CustomInputField*>(view->cellEditor(QStringLiteral("MCX"), QStringLiteral("lot")));
    EXPECT_EQ(cell->objectName(), QStringLiteral("ex_lo_MCX"));
    cell->lineEdit()->clear();
    QTest::keyClicks(cell->lineEdit(), QStringLiteral("40"));
    ASSERT_TRUE(waitUntil(
        [&] { return bloc.state().brokerageData.value(QStringLiteral("MCX")).symbolWiseBrk == QStringLiteral("40"); }));
    // Comparing the pointers proves that the row was not rebuilt after a key. A new widget would
    // lose the focus and the cursor in the middle of typing.
    EXPECT_EQ(view->cellEditor(QStringLiteral("MCX"), QStringLiteral("lot")), cell) << "typing keeps the field";

    // The chip removes and applies; an exchange applied in "Lot Wise" has no chip in "Turnover
    // Wise" and shows "Applied (tap to remove)" again back in "Lot Wise".
    ASSERT_EQ(view->shownMode(), QStringLiteral("Lot Wise"));
    // COMEX was taken away in "Turnover Wise" earlier, and the bulk apply touched MCX alone, so it
    // is still unapplied in this mode too.
    EXPECT_EQ(view->statusText(QStringLiteral("COMEX")), QStringLiteral("Not Applied (tap to apply)"));
    view->tapStatus(QStringLiteral("COMEX"));
    ASSERT_TRUE(waitUntil([&] {
        return view->statusText(QStringLiteral("COMEX")) == QStringLiteral("Applied (tap to remove)");
    })) << bloc.state().error.value_or(QString()).toStdString();
    ASSERT_NO_FATAL_FAILURE(pickMode("Turnover Wise"));
    // Applied in "Lot Wise", the row has no chip under "Turnover Wise": an empty text, which is
    // different from the "Not Applied" one.
    EXPECT_EQ(view->statusText(QStringLiteral("COMEX")), QString());
    ASSERT_NO_FATAL_FAILURE(pickMode("Lot Wise"));
    EXPECT_EQ(view->statusText(QStringLiteral("COMEX")), QStringLiteral("Applied (tap to remove)"));
    view->tapStatus(QStringLiteral("COMEX"));
    ASSERT_TRUE(waitUntil(
        [&] { return view->statusText(QStringLiteral("COMEX")) == QStringLiteral("Not Applied (tap to apply)"); }));

    // The search narrows the rows, and the header tick takes only the rows it left.
    bloc.add(ToggleAllBrokerageExchangesEvent{false, {QStringLiteral("MCX"), QStringLiteral("COMEX")}});
    // Starting from no ticks makes the header click below easy to read: whatever is selected
    // afterwards came from that click.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedBrokerageExchanges.isEmpty(); }));
    QTest::keyClicks(view->searchField()->lineEdit(), QStringLiteral("COM"));
    EXPECT_EQ(view->listedRows(), QStringList{"COMEX"});
    EXPECT_EQ(view->recordCountText(), QStringLiteral("1 record"));
    // The header box is drawn by the table and is no widget, so the click is aimed at a point: 20
    // pixels in, within the tick column, and half way down.
    QTest::mouseClick(&view->table()->header(), Qt::LeftButton, {}, QPoint(20, view->table()->header().height() / 2));
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().selectedBrokerageExchanges.isEmpty(); }));
    // MCX is hidden by the search and must stay unticked, although it is one of the rows in this
    // mode.
    EXPECT_EQ(bloc.state().selectedBrokerageExchanges.values(), QStringList{"COMEX"});
    // The keys are added to the text already there, so the search becomes "COMzz", which matches
    // no row.
    QTest::keyClicks(view->searchField()->lineEdit(), QStringLiteral("zz"));
    EXPECT_TRUE(view->listedRows().isEmpty());
    EXPECT_TRUE(view->emptyShown());
    EXPECT_EQ(view->recordCountText(), QStringLiteral("0 records"));
    view->searchField()->lineEdit()->clear();
    shot(view, "wizard_master_brokerage");
}

// A click on an exchange's name opens it; its symbol table holds editors only for the rows in view.
TEST_F(UserFormExchangeStepsTest, AnOpenExchangesSymbolTableMakesEditorsOnlyForTheRowsInView) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(masterAllowingOnly(bloc, {QStringLiteral("MCX"), QStringLiteral("COMEX")}));
    ASSERT_NO_FATAL_FAILURE(next(bloc, "Exchange Setting"));
    auto* view = showStep<BrokerageSettingStepView>(bloc, "Brokerage Setting");
    // The step opens in "Turnover Wise", where MCX has no row, so COMEX alone is the sign that the
    // list is complete.
    ASSERT_TRUE(waitUntil([&] { return view->listedRows() == QStringList{"COMEX"}; }));
    QTest::keyClicks(view->searchField()->lineEdit(), QStringLiteral("co"));
    ASSERT_NO_FATAL_FAILURE(test::clickDrawn(*view->table(), QStringLiteral("COMEX"), QStringLiteral("name")));
    // Opening an exchange starts a load of its symbols. The three conditions together mean that it
    // is open, that the load has ended and that there is something to list.
    ASSERT_TRUE(waitUntil([&] {
        return bloc.state().selectedBrokerageExchange && !bloc.state().isLoadingBrokerageSymbols &&
               !UserFormStateBrokerageGetters::currentBrokerageTradeSymbols(bloc.state()).isEmpty();
    }));
    // The search text stays and now filters symbols: cleared, every symbol lists.
    EXPECT_EQ(view->searchField()->lineEdit()->text(), QStringLiteral("co"));
    view->searchField()->lineEdit()->clear();
    // More rows than fit on the screen are needed; with a short list, the checks on the first and
    // last row would say nothing about which editors are made.
    ASSERT_TRUE(waitUntil([&] { return view->listedRows().size() > 20; })) << view->listedRows().size();
    EXPECT_TRUE(view->detailBack()->isVisible());
    EXPECT_EQ(view->detailBack()->text(), QStringLiteral("\u2190  Brokerage Settings (COMEX)"));
    const QStringList rows = view->listedRows();
    // The bound allows two editors a row for 20 rows, so fewer than 40. A table that made them for
    // its whole list would go over it as the list grows.
    EXPECT_LT(view->placedEditorCount(), 2 * 20) << "about a screenful of rows, not " << rows.size();
    EXPECT_TRUE(view->cellEditor(rows.first(), QStringLiteral("amount")));
    EXPECT_FALSE(view->cellEditor(rows.last(), QStringLiteral("amount")));
    view->table()->view().scrollToBottom();
    // Scrolling changes the rows in view first and the editors after that, hence the wait. The
    // first row's editor is then gone, so the number of widgets stays bounded in both directions.
    ASSERT_TRUE(waitUntil([&] { return view->cellEditor(rows.last(), QStringLiteral("amount")) != nullptr; }));
    EXPECT_FALSE(view->cellEditor(rows.first(), QStringLiteral("amount")));
    auto* last = qobject_cast<CustomInputField*>(view->cellEditor(rows.last(), QStringLiteral("amount")));
    // The object name joins a fixed prefix, the exchange and the row's key, so the fields of
    // different symbols can be told apart.
    EXPECT_EQ(last->objectName(), QStringLiteral("sym_to_COMEX_") + rows.last());
    QTest::keyClicks(last->lineEdit(), QStringLiteral("12"));
    // Symbol amounts are stored under the exchange and then the symbol, apart from the exchange's
    // own amount.
    ASSERT_TRUE(waitUntil([&] {
        return bloc.state().symbolBrokerageData.value(QStringLiteral("COMEX")).value(rows.last()) ==
               QStringLiteral("12");
    }));
    // The header tick takes every symbol of the open exchange.
    QTest::mouseClick(&view->table()->header(), Qt::LeftButton, {}, QPoint(20, view->table()->header().height() / 2));
    // The choice covers the listed symbols that have no editor at the moment too, so it is built
    // from the rows and not from the placed check boxes.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedBrokerageSymbols.size() == rows.size(); }));
    QTest::mouseClick(view->detailBack(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().selectedBrokerageExchange; }));
    EXPECT_EQ(view->listedRows(), QStringList{"COMEX"});
    // Going back drops the symbol ticks, so they cannot be carried into another exchange that is
    // opened next.
    EXPECT_TRUE(bloc.state().selectedBrokerageSymbols.isEmpty());
}

// A step view that sends an event while drawing its first state: the reply is drawn too.
class FirstDrawSenderStep final : public UserFormStepView {
public:
    // The first draw is started from this constructor's body. By then the base and the list below
    // are built, and the virtual call reaches this class's own render; from the base constructor
    // it would not.
    FirstDrawSenderStep(UserFormBloc& bloc, QWidget* parent) : UserFormStepView(bloc, parent) { start(); }
    // Gets one entry for each draw, with an empty text when the state has no error, so it records
    // how often the view was drawn as well as with what.
    QStringList drawnErrors;

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override {
        drawnErrors.append(next.error.value_or(QString()));
        // There is no previous state only on the first draw, so the event is sent once. Without
        // the condition, the draw of the reply would send another one.
        if (!previous)
            send(ShowUserFormErrorEvent{QStringLiteral("first draw reply")});
    }
};

TEST_F(UserFormExchangeStepsTest, AStepViewDrawsTheReplyToAnEventItSentWhileDrawingFirst) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormStepView* raw = new FirstDrawSenderStep(*holder, &window);
    auto* view = static_cast<FirstDrawSenderStep*>(raw);
    // A reply that arrives during the first draw could be lost if the view began to listen only
    // afterwards. The wait is kept to half a second so that such a loss shows up quickly.
    EXPECT_TRUE(waitUntil([&] { return view->drawnErrors.contains(QStringLiteral("first draw reply")); },
                          std::chrono::milliseconds(500)))
        << view->drawnErrors.join(u'/').toStdString();
    // The remembered state must be the one last drawn, or the next change would be compared with
    // an old one.
    EXPECT_EQ(view->lastState().error.value_or(QString()), QStringLiteral("first draw reply"));
    // This view was not stored as the fixture's step, so the test deletes it itself, while the
    // state holder is still alive.
    delete view;
}

// The client flow: one brokerage kind per exchange, tracked per view mode.
TEST_F(UserFormExchangeStepsTest, AClientsBrokerageTableShowsOneAmountColumnAndNamesTheAppliedMode) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    ASSERT_NO_FATAL_FAILURE(clientAtExchangeAllow(bloc, "Brokerage Client", "brkstepclient"));
    auto* allow = showStep<ExchangeAllowStepView>(bloc, "Exchange Allow");
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeAllowItems.isEmpty() && quiet(bloc.state()); }));
    QStringList names;
    // The list is taken from what the sandbox lets this client tick, because a client can have no
    // more than its master offers; disabled cards would make the ticking helper fail.
    for (const ExchangeAllowItem& item : bloc.state().exchangeAllowItems)
        if (item.exchangeName != QStringLiteral("BINARY") && allow->checkboxFor(item.exchangeId) &&
            allow->checkboxFor(item.exchangeId)->isEnabled())
            names.append(item.exchangeName);
    ASSERT_FALSE(names.isEmpty());
    ASSERT_NO_FATAL_FAILURE(tickOnly(bloc, allow, names));
    const int at = bloc.state().currentStep;
    bloc.add(NextStepEvent{});
    // The shared helper is not used, so the title of the next step is left unchecked and just the
    // move away from exchange allow counts.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep != at && quiet(bloc.state()); }))
        << bloc.state().error.value_or(QString()).toStdString();
    auto* view = showStep<BrokerageSettingStepView>(bloc, "Brokerage Settings");
    ASSERT_TRUE(view);
    // A client is offered two modes and no "Both", since it holds one brokerage kind for an
    // exchange.
    ASSERT_TRUE(waitUntil([&] { return view->offeredModes().size() == 2 && view->shownMessage().isEmpty(); }));
    EXPECT_EQ(view->offeredModes(), (QStringList{"Turnover Wise", "Lot Wise"}));
    QTest::mouseClick(view->modeButton(QStringLiteral("Lot Wise")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bloc.state().brokerageViewMode == QStringLiteral("Lot Wise"); }));
    const QStringList rows = view->listedRows();
    // Depends on the data of the sandbox's master: without a lot-wise exchange there is no row to
    // test, and the later code takes the first row without checking.
    if (rows.isEmpty())
        GTEST_SKIP() << "the sandbox's master offers no lot-wise exchange";
    EXPECT_FALSE(view->shownColumns().contains(QStringLiteral("amount")));
    EXPECT_TRUE(view->shownColumns().contains(QStringLiteral("lot")));
    EXPECT_EQ(view->bulkAmount()->lineEdit()->placeholderText(), QStringLiteral("Lot amount"));
    for (const QString& row : rows)
        if (UserFormStateBrokerageGetters::brokerageTypeLabelForExchange(bloc.state(), row) == QStringLiteral("Both")) {
            // An exchange that allows both kinds names the two for a client, whereas the master's
            // table shows such a row by the mode in view.
            EXPECT_EQ(view->typeText(row), QStringLiteral("Turnover Wise / Lot Wise"));
        }
    // Nothing ticked of lot kind: refused even with an empty bulk field.
    bloc.add(ToggleAllBrokerageExchangesEvent{false, {}});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedBrokerageExchanges.isEmpty(); }));
    // A name that is no exchange makes the choice non-empty without adding a lot-wise row. That
    // gets past the check for no selection and reaches the second refusal, which has its own
    // message.
    bloc.add(UpdateBrokerageEvent{QStringLiteral("NoSuchExchange"), true});
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().selectedBrokerageExchanges.isEmpty(); }));
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bloc.state().error.has_value(); }));
    EXPECT_EQ(*bloc.state().error, QStringLiteral("No lot-wise exchanges in the current selection."));
    bloc.add(ClearUserFormErrorEvent{});
    // The made-up name is taken out again, and the error is cleared above, so the apply that
    // follows sees just the real row and its own result.
    bloc.add(UpdateBrokerageEvent{QStringLiteral("NoSuchExchange"), false});
    // A ticked row with an amount applied in "Lot Wise" reads "Applied Lot Wise"; the chip unticks it.
    const QString first = rows.first();
    QTest::mouseClick(qobject_cast<AppCheckbox*>(view->cellEditor(first, QStringLiteral("checkbox"))), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bloc.state().selectedBrokerageExchanges.contains(first); }));
    // An amount below the master's floor would be refused, so the floor itself is used where there
    // is one and 50 elsewhere; an amount equal to the floor is accepted.
    QString amount = QStringLiteral("50");
    if (const auto floor = BrokerageFloorRules::effectiveLotMinForExchange(bloc.state(), first))
        amount = floor->toText();
    QTest::keyClicks(view->bulkAmount()->lineEdit(), amount);
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    // The client's text names the mode in which the row was applied, unlike the master's "Applied
    // (tap to remove)".
    ASSERT_TRUE(waitUntil([&] { return view->statusText(first) == QStringLiteral("Applied Lot Wise"); }))
        << bloc.state().error.value_or(QString()).toStdString();
    EXPECT_TRUE(view->shownColumns().contains(QStringLiteral("lot")));
    view->tapStatus(first);
    // For a client, tapping the chip takes away the applied mark and the tick together, and the
    // row then has no chip at all. A master's row would read "Not Applied (tap to apply)" instead.
    ASSERT_TRUE(waitUntil([&] { return view->statusText(first).isEmpty(); }));
    EXPECT_FALSE(bloc.state().selectedBrokerageExchanges.contains(first));
    shot(view, "wizard_client_brokerage");
}

// A newly placed amount cell takes its floor as its hint and the red border below it at once.
TEST_F(UserFormExchangeStepsTest, ABrokerageCellBelowItsFloorShowsTheFloorAndTheRedBorderWhenPlaced) {
    UserFormState start = test::masterOnTheBrokerageStep();
    // A reference into the starting state, so the two amounts set below change that state itself.
    // This has to happen before it is put into the slot.
    TradeSetting& comex = start.brokerageTradeSettings.first();
    comex.brokerageTurnover = QStringLiteral("10");
    comex.turnoverWiseBrokerageRs = QStringLiteral("10");
    auto slot = std::make_shared<UserFormRestoredStateSlot>();
    // The slot is filled before the state holder is made, because the holder takes its first state
    // from it; this replaces the walk through the wizard.
    slot->set(start);
    UserFormServices services; // no server: the step's loads fail at once and change nothing shown
    services.restoredState = slot;
    UserFormBloc bloc(std::move(services));
    auto* view = showStep<BrokerageSettingStepView>(bloc, "Brokerage Setting");
    ASSERT_TRUE(view);
    QTest::qWait(100); // the first-frame events have run
    // Set from inside the wait, so the widget that ended the wait is the one checked below.
    CustomInputField* cell = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        cell = qobject_cast<CustomInputField*>(view->cellEditor(QStringLiteral("COMEX"), QStringLiteral("amount")));
        return cell != nullptr;
    }));
    EXPECT_EQ(cell->objectName(), QStringLiteral("ex_to_COMEX"));
    // The hint shows the floor of 10 taken from the trade setting, while the text shows the row's
    // own amount of 0. As 0 is less than 10, the red border has to be there without a key being
    // pressed.
    EXPECT_EQ(cell->lineEdit()->placeholderText(), QStringLiteral("10"));
    // The new user's default amount of 0 lies below the floor.
    EXPECT_EQ(cell->lineEdit()->text(), QStringLiteral("0"));
    EXPECT_TRUE(cell->options().hasError);
    // This state holder is a local of the test and is gone before TearDown runs, so the view that
    // refers to it has to be deleted here.
    delete step;
    step = nullptr;
}

} // namespace
} // namespace brakenvale
