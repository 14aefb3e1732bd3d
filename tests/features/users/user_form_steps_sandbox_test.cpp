// The wizard's step views over the holder the users module makes, against the sandbox: what is
// typed into the views is what the draft's section receives, and the trigger step draws the
// sandbox's definitions.
#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/desktop/user_form_other_step_views.h"
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/user_form_trigger_rules.h"
#include "features/users/users_module.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/users/users_module_fixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// Keeps one step view at a time in a themed window that is really on screen. The QPointer turns
// null when the view goes, so the deletes below do nothing when no step was ever shown.
class UserFormStepsSandboxTest : public test::UsersModuleSandboxTest {
protected:
    void SetUp() override {
        UsersModuleSandboxTest::SetUp();
        window.resize(1100, 800);
        (new ThemeController(false))->attachTo(&window);
        window.show();
        // Typed keys rely on focus, and Qt gives a widget the keyboard focus only inside the
        // active window.
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        // The view works on the holder by reference, so it goes before the base fixture takes down
        // what the holder came from.
        delete step;
        UsersModuleSandboxTest::TearDown();
    }
    // The view is chosen by the holder's current step title and not by the template argument. When
    // the wizard stands on another step the cast gives null, which is why callers assert the
    // result before using it.
    template <class View>
    View* showStep(UserFormBloc& bloc) {
        delete step;
        step = createUserFormStepView(currentStepTitle(bloc.state()), bloc, &window);
        step->resize(1000, 700);
        step->show();
        QCoreApplication::processEvents();
        return qobject_cast<View*>(step);
    }

    QWidget window;
    QPointer<QWidget> step;
};

TEST_F(UserFormStepsSandboxTest, AnAdminsTypedDetailsReachTheDraftAndItsTriggersComeFromTheServer) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    bloc.add(InitializeFormEvent{false, QStringLiteral("Admin"), std::nullopt, std::nullopt, std::nullopt,
                                 QStringLiteral("SUPER_ADMIN")});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().draftId && !bloc.state().isLoadingLeverageOptions; }));

    auto* details = showStep<AdminPersonalDetailsStepView>(bloc);
    ASSERT_TRUE(details);
    // The count lives as long as the process, so a repeated run types stepsadmin2 after
    // stepsadmin1 and does not ask the server for a username it already has.
    static int runs = 0;
    const QString username = QStringLiteral("stepsadmin%1").arg(++runs);
    // Keys go in one by one as from a keyboard. The device count gets "2x" on purpose: the letter
    // must be refused on the way in, so that the payload below carries the number 2.
    for (const auto& [key, text] : {std::pair{"name", QStringLiteral("Steps Admin")},
                                    {"username", username},
                                    {"password", QStringLiteral("Admin#12")},
                                    {"confirmPassword", QStringLiteral("Admin#12")},
                                    {"allowedDevice", QStringLiteral("2x")}}) {
        QLineEdit* edit = details->field(QString::fromLatin1(key))->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    bloc.add(UpdateFormFieldEvent{QStringLiteral("mobile"), QStringLiteral("9876543210")});
    bloc.add(NextStepEvent{});
    // An error also ends the wait, so a refused section fails at once and the next assertion
    // prints the server's reason. That message is read only when the assertion fails, so an empty
    // error is never dereferenced.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == 1 || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    const auto sent = server().captured(
        QStringLiteral("/api/v1/user-create-drafts/%1/sections/personal_details").arg(*bloc.state().draftId));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject payload = QJsonDocument::fromJson(sent[0].body).object().value(u"payload").toObject();
    EXPECT_EQ(payload.value(u"name").toString(), QStringLiteral("Steps Admin"));
    EXPECT_EQ(payload.value(u"username").toString(), username);
    EXPECT_EQ(payload.value(u"password").toString(), QStringLiteral("Admin#12"));
    EXPECT_EQ(payload.value(u"max_login_devices").toInt(), 2) << "the letter was never taken";

    auto* triggers = showStep<TriggerSettingsStepView>(bloc);
    ASSERT_TRUE(triggers);
    ASSERT_TRUE(waitUntil([&] { return !triggers->rows().isEmpty(); }));
    // Starts as false, so a list without any status row fails the check as well.
    bool statusLocked = false;
    for (const TriggerStepRow& row : triggers->rows())
        if (UserFormTriggerRules::isStatusTriggerKey(row.definition.key))
            statusLocked = row.lockedOn && row.value && !row.editable;
    EXPECT_TRUE(statusLocked) << "a new user's status is on and cannot be switched off";
    // A copy: a switch's change lays the step's rows out again.
    const QList<TriggerStepRow> rows = triggers->rows();
    // The first editable row is enough: its switch is clicked, and the holder's resolved value
    // must end up as the opposite of what the switch showed before.
    for (const TriggerStepRow& row : rows) {
        if (!row.editable)
            continue;
        AppSwitch* toggle = triggers->switchFor(row.definition.key);
        ASSERT_TRUE(toggle);
        const bool before = toggle->value();
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return toggle->value() != before; }));
        EXPECT_EQ(UserFormTriggerRules::resolveValue(bloc.state().triggerSettings, row.definition.key), !before);
        break;
    }
}

} // namespace
} // namespace brakenvale
