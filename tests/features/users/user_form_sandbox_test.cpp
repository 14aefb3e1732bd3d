// The user wizard's holder driven by events alone against the sandbox.
#include "core/di/engine.h"
#include "core/network/acting_form.h"
#include "core/network/api_root.h"
#include "core/session/session_hub.h"
#include "core/utils/env_file.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/user_wizard/presentation/user_form_services_factory.h"
#include "features/users/users_module.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/users/users_module_fixture.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

// Its tests take a form holder from the registry, send it events, wait on its state and, where the
// writes matter, read the requests that the sandbox server captured.
class UserFormSandboxTest : public test::UsersModuleSandboxTest {
protected:
    // An override replaces the base's SetUp, so without this call the users module fixture would
    // not be prepared.
    void SetUp() override {
        UsersModuleSandboxTest::SetUp();
        // The exchange steps read the exchanges, their groups and trade settings through it.
        mountModules({&makeTradeSettingsModule});
    }

    // Types the personal details of a new user, then presses Next until `lastStep` is shown.
    static void walkTo(UserFormBloc& bloc, const char* username, int lastStep) {
        // An ASSERT that fails in this helper marks the test as failed but returns only from the
        // helper; the calling test goes on with its next line.
        const auto type = [&](const char* field, const QString& text) {
            bloc.add(UpdateFormFieldEvent{QLatin1String(field), text});
        };
        // These five fields are the ones typed for every kind of user walked here. Seats depend on
        // the kind and its parent, so callers enter them before the walk.
        type("name", QStringLiteral("Wizard User"));
        type("username", QLatin1String(username));
        type("password", QStringLiteral("Pass#123"));
        type("confirmPassword", QStringLiteral("Pass#123"));
        type("mobile", QStringLiteral("9876543210"));
        // Steps count from 0, so a lastStep of 6 means six presses of Next from a fresh form, and
        // the last step is shown but not left. Each turn either changes the step or returns
        // through a failed ASSERT, so a refused step can't keep the loop spinning.
        while (bloc.state().currentStep < lastStep) {
            // Taken before Next is sent: the wait below compares against it, and the failure
            // message names the step that was being left.
            const int step = bloc.state().currentStep;
            // The exchange steps load their choices as their screens do on opening.
            const QString title = currentStepTitle(bloc.state());
            // Steps are told apart by title, not by index, because a master and a client reach the
            // same step at different positions.
            if (title == u"Exchange Allow") {
                bloc.add(LoadExchangeAllowDataEvent{false});
                // Next is held back until the load has proposed a selection; pressed earlier, the
                // step would be left with no exchange chosen.
                ASSERT_TRUE(waitUntil([&] { return !bloc.state().selectedExchanges.isEmpty(); }));
            } else if (title == u"Exchange Setting") {
                bloc.add(LoadExchangeSettingOptionsEvent{});
                ASSERT_TRUE(waitUntil([&] { return !bloc.state().exchangeSettingOptions.isEmpty(); }));
            }
            bloc.add(NextStepEvent{});
            // An error also ends the wait, so a refused step fails at once with its own text on
            // the line after next instead of running into the time limit.
            ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep != step || bloc.state().error; }))
                << "stuck on " << bloc.state().stepTitles.value(step).toStdString();
            ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
        }
    }
    // The start's last load is the rental form's.
    static bool startDone(const UserFormState& s) {
        // The draft id alone is not enough: it can be there while the parent's limits or the
        // rental form are still loading, and fields typed then would land in a state that is still
        // being filled.
        return s.draftId && s.rentalQuota.loaded && !s.isLoadingParentConstraints && !isNavigationBusy(s);
    }
    // The list is also empty when there is no preview or it has no validation errors, so an empty
    // result alone does not show that the draft is valid. The server's order is kept, and the
    // tests compare it too.
    static QStringList missingSections(const UserFormState& state) {
        QStringList out;
        if (state.draftPreview && state.draftPreview->validationErrors)
            for (const QJsonValue& key : state.draftPreview->validationErrors->value(u"missing_sections").toArray())
                out.append(key.toString());
        return out;
    }
};

// Walks the shortest path from start to login: personal details, triggers, validation, submit. It
// then checks the one request that carried the details and signs in with the new name and
// password.
TEST_F(UserFormSandboxTest, AnAdminIsCreatedByEventsAloneAndSignsIn) {
    // The test has to hold this pointer itself: the registry keeps no form to hand out again, and
    // `bloc` is only a reference into it.
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    EXPECT_NE(holder, registry.get<UserFormBloc>()) << "a new holder per request";
    UserFormBloc& bloc = *holder;
    bloc.add(InitializeFormEvent{false, QStringLiteral("Admin"), std::nullopt, std::nullopt, std::nullopt,
                                 QStringLiteral("SUPER_ADMIN")});
    // Typing starts only once the draft exists and the leverage choices are in, since both arrive
    // after the start event has been sent.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().draftId && !bloc.state().isLoadingLeverageOptions; }));
    const auto type = [&](const char* field, const char* text) {
        bloc.add(UpdateFormFieldEvent{QLatin1String(field), QString::fromLatin1(text)});
    };
    type("name", "Wizard Admin");
    // The sandbox's users live as long as the process: each run takes a new name.
    static int runs = 0;
    // The first run types wizardadmin1; a repeat in the same process, as with --gtest_repeat,
    // types wizardadmin2 and so does not meet a name that is already taken.
    const QString username = QStringLiteral("wizardadmin%1").arg(++runs);
    bloc.add(UpdateFormFieldEvent{QStringLiteral("username"), username});
    type("password", "Admin#12");
    type("confirmPassword", "Admin#12");
    type("mobile", "9876543210");
    type("allowedDevice", "2");
    bloc.add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == 1 || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    // No event in this test asks for the trigger definitions, so the holder has to load them by
    // itself.
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().allAdminTriggerDefinitions.isEmpty(); }));

    // Validation is asked for straight from the trigger step with no trigger changed, so the
    // definitions' own values must be enough for a valid draft.
    bloc.add(ValidateDraftForPreviewEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().draftPreview || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    EXPECT_TRUE(bloc.state().draftPreview->isValid);

    bloc.add(SubmitFormEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    // The submit's answer is kept in the preview too: the id of the created profile is read from
    // there. Both parts are checked before either is used.
    ASSERT_TRUE(bloc.state().draftPreview && bloc.state().draftPreview->createdProfileId);

    const auto sent = server().captured(
        QStringLiteral("/api/v1/user-create-drafts/%1/sections/personal_details").arg(*bloc.state().draftId));
    // One write in all: neither the validation nor the submit sent the personal details again.
    ASSERT_EQ(sent.size(), 1);
    // The whole payload is compared, so an extra key, such as the repeated password, would fail
    // here. The field names and types change on the way: mobile is sent as mobile_no, and the
    // device text "2" as the number 2 under max_login_devices.
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value(u"payload").toObject(),
              (QJsonObject{{"username", username},
                           {"password", "Admin#12"},
                           {"name", "Wizard Admin"},
                           {"mobile_no", "9876543210"},
                           {"max_login_devices", 2}}));

    // The name is given in capitals, WIZARDADMIN1 on the first run, so the login must find the
    // user whatever the case of the letters. The password goes exactly as it was typed.
    const QJsonObject login{{"username", username.toUpper()}, {"password", "Admin#12"}, {"server_id", 1}};
    const auto signedIn = runTask(
        api().postApi(apiAt(layer().api(), QStringLiteral("/auth/login")), QJsonValue(login), {}, {true, false, true}));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status(), 200);
}

// The exchange steps save into the draft with what their first load proposes; the brokerage
// steps are left, so the review lists what they write.
TEST_F(UserFormSandboxTest, AMasterAndAClientReachValidationThatListsTheirMissingSections) {
    // The master runs first and the client second, each in a holder of its own, so nothing typed
    // for one can show up in the other.
    const std::shared_ptr<UserFormBloc> masterHolder = registry.get<UserFormBloc>();
    UserFormBloc& master = *masterHolder;
    master.add(InitializeFormEvent{false, QStringLiteral("Master"), std::nullopt, QStringLiteral("100"), std::nullopt,
                                   QStringLiteral("ADMIN"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                   QStringLiteral("Main"), QStringLiteral("1")});
    // The seats below may be entered only after the rental form has loaded, which is what
    // startDone waits for.
    ASSERT_TRUE(waitUntil([&] { return startDone(master.state()); }));
    // An administrator's main master comes with its rental seats.
    master.add(UpdateFormFieldEvent{QStringLiteral("rentalMasterQuota"), QStringLiteral("2")});
    master.add(UpdateFormFieldEvent{QStringLiteral("rentalClientQuota"), QStringLiteral("5")});
    // Six presses of Next take the master from step 0 to step 6, saving the steps in between into
    // the draft.
    walkTo(master, "wizardmaster", 6);
    // Pins what index 6 stands for. If a step were added or removed, this would fail first and
    // explain a changed list of missing sections.
    EXPECT_EQ(currentStepTitle(master.state()), QStringLiteral("Brokerage Setting"));
    master.add(ValidateDraftForPreviewEvent{});
    ASSERT_TRUE(waitUntil([&] { return master.state().draftPreview || master.state().error; }));
    // The walk stops on the brokerage step without pressing Next there, so that section is the
    // only one the draft lacks.
    EXPECT_EQ(missingSections(master.state()), QStringList{"brokerage_settings"});

    const std::shared_ptr<UserFormBloc> clientHolder = registry.get<UserFormBloc>();
    UserFormBloc& client = *clientHolder;
    client.add(InitializeFormEvent{false, QStringLiteral("Client"), std::nullopt, QStringLiteral("110"), std::nullopt,
                                   QStringLiteral("MASTER"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                   QStringLiteral("Main"), QStringLiteral("1")});
    // The limits of the parent master are waited for separately, because startDone does not look
    // at them and a client's details are checked against them.
    ASSERT_TRUE(waitUntil([&] { return startDone(client.state()) && client.state().parentPersonalDetails; }));
    walkTo(client, "wizardclient", 4);
    // A client reaches its brokerage step at index 4, two steps sooner than a master, and under a
    // slightly different title.
    EXPECT_EQ(currentStepTitle(client.state()), QStringLiteral("Brokerage Settings"));
    client.add(ValidateDraftForPreviewEvent{});
    ASSERT_TRUE(waitUntil([&] { return client.state().draftPreview || client.state().error; }));
    // Missing sections are a result of the validation, told in the preview; they must not show up
    // as an error of the form.
    EXPECT_FALSE(client.state().error) << client.state().error.value_or(QString()).toStdString();
    // Leaving the same step open costs a client two sections, where the master's list had one.
    EXPECT_EQ(missingSections(client.state()), (QStringList{"brokerage_settings", "client_broker_fees"}));
}

// The upline's shares are read with the parent's limits when the wizard starts, and travel back
// with the saved personal details too: a sub-master of the root master rm1 (50 %) may take at
// most the other 50 %.
TEST_F(UserFormSandboxTest, ASubMastersWizardKnowsItsUplinesShareAfterThePersonalDetails) {
    // Signs in before the holder is made and started, so the start's reads are already made as
    // rm1.
    signIn(QStringLiteral("rm1"));
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    bloc.add(InitializeFormEvent{false, QStringLiteral("Master"), std::nullopt, QStringLiteral("110"), std::nullopt,
                                 QStringLiteral("MASTER"), std::nullopt, std::nullopt, QStringLiteral("1"),
                                 QStringLiteral("Main"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return startDone(bloc.state()); }));
    EXPECT_EQ(bloc.state().upperPlSharePct, 50) << "known from the start, before any Next";
    // Zero is entered instead of leaving the fields blank: it is a valid count, and this
    // sub-master hands out no seats.
    bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalMasterQuota"), QStringLiteral("0")});
    bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalClientQuota"), QStringLiteral("0")});
    // A single press of Next, which is the one that saves the personal details.
    walkTo(bloc, "uplinesubmaster", 1);
    // Checked a second time because the answer to the save also carries the shares: a wrong read
    // of it would put the value back to 0. With 20 taken by the upline, up to 80 would be left for
    // brokerage.
    EXPECT_EQ(bloc.state().upperPlSharePct, 50);
    EXPECT_EQ(bloc.state().upperBrokerageSharePct, 20);
}

// A main master's edit: only the personal details change; Next writes its seats and the details,
// and the edit is done.
TEST_F(UserFormSandboxTest, AMastersEditWithOnlyPersonalDetailsSaves) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    // Only the id is passed for the edited user; the name, mobile number, credit and the other
    // values expected further down have to come from the server.
    bloc.add(InitializeFormEvent{true, QStringLiteral("Master"),
                                 QVariantMap{{QStringLiteral("id"), QStringLiteral("110")}}, QStringLiteral("1"),
                                 QStringLiteral("1"), QStringLiteral("SUPER_ADMIN")});
    // The loading flags are also down before any load has begun, so the section keys being there
    // is what shows that the details have arrived.
    ASSERT_TRUE(waitUntil([&] {
        return bloc.state().currentStep == 0 && !bloc.state().editSectionKeys.isEmpty() &&
               !bloc.state().isLoadingEditDetails && !isNavigationBusy(bloc.state());
    }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    // In this mode the seats are written to the user's own rental-quota address, not with the
    // personal details, as the last checks of this test show.
    EXPECT_EQ(bloc.state().rentalQuota.mode, RentalQuotaMode::adminMainMaster);
    // The leverage choices reach up to the exchanges' highest leverage.
    ASSERT_TRUE(bloc.state().maxTradeSettingsLeverage);
    // There is one choice for each whole step, from 1:1 up to the maximum, so a highest leverage
    // of 50 gives 50 choices.
    EXPECT_EQ(bloc.state().leverageOptions.size(), *bloc.state().maxTradeSettingsLeverage);
    // The master's stored 1:100 is fitted to the exchanges' 1:50.
    EXPECT_EQ(bloc.state().leverage, QStringLiteral("1:%1").arg(*bloc.state().maxTradeSettingsLeverage));
    const QString name = QStringLiteral("RM ONE EDITED");
    bloc.add(UpdateFormFieldEvent{QStringLiteral("name"), name});
    // The switch takes a bool, while the two seat fields take text, as typed.
    bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalSwitch"), true});
    bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalMasterQuota"), QStringLiteral("3")});
    bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalClientQuota"), QStringLiteral("9")});
    // The first Next leaves the personal details and the second the sharing step. In an edit each
    // checks its step and moves on, leaving the writing to Save.
    bloc.add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == 1 || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    bloc.add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == 2 || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    // Nothing is written before the edit's Save.
    EXPECT_TRUE(server().captured(QStringLiteral("/api/v1/users/110/sections/personal_details")).isEmpty());
    // Save covers the seats, the personal details and the sharing section together, so it is given
    // three seconds to finish.
    bloc.add(SubmitFormEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }, std::chrono::seconds(3)));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    // The sharing step is written as the section itself, not wrapped twice.
    const auto sharing = server().captured(QStringLiteral("/api/v1/users/110/sections/profit_loss_sharing"));
    ASSERT_EQ(sharing.size(), 1);
    // Were the section wrapped twice, the object under payload would hold another payload, and
    // pl_share_pct would be missing at this level.
    const QJsonObject shares = QJsonDocument::fromJson(sharing[0].body).object().value(u"payload").toObject();
    EXPECT_TRUE(shares.contains(u"pl_share_pct")) << sharing[0].body.toStdString();

    // The same address also serves reads of the seats, so only the PUT requests count as writes.
    QList<sandbox::SandboxRequest> seats;
    for (const sandbox::SandboxRequest& request : server().captured(QStringLiteral("/api/v1/users/110/rental-quota")))
        if (request.method == u"PUT")
            seats.append(request);
    const auto details = server().captured(QStringLiteral("/api/v1/users/110/sections/personal_details"));
    ASSERT_EQ(details.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(details[0].body).object().value(u"payload").toObject();
    // Values that were not touched, such as the credit and the mobile number, are sent along with
    // the new name. The leverage goes as the number 50, taken from the fitted "1:50", and no seat
    // counts appear here.
    EXPECT_EQ(sent, (QJsonObject{{"name", name},
                                 {"mobile_no", "9800000110"},
                                 {"credit", 500000},
                                 {"leverage", 50},
                                 {"credit_limit_per_client", 100000},
                                 {"max_login_devices", 2}}));
    ASSERT_EQ(seats.size(), 1);
    // The typed texts "3" and "9" arrive as numbers, next to the state of the switch.
    EXPECT_EQ(QJsonDocument::fromJson(seats[0].body).object(),
              (QJsonObject{{"enabled", true}, {"master_quota", 3}, {"client_quota", 9}}));

    // The server keeps what the edit wrote.
    const auto stored = runTask(api().getApi(url(QStringLiteral("/api/v1/users/110/details"))));
    ASSERT_TRUE(stored);
    // The stored values lie under data, then sections, in the body. A missing level would read as
    // an empty object and end in an empty name, which fails the comparison.
    const QJsonObject sections = stored->data.toObject().value(u"data").toObject().value(u"sections").toObject();
    EXPECT_EQ(sections.value(u"personal_details").toObject().value(u"name").toString(), name);
}

// An edit's Save whose write's answer, and the look-up of its outcome, were lost after the server
// stored it: pressed again it asks under that write's key, and the save is told as the earlier
// press's where every write it made now was answered for that press, else which steps were.
TEST_F(UserFormSandboxTest, AnEditSavedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // From here on the form's requests pass through the proxy. The server still receives and
    // captures them; only the answers can be lost on the way back.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    // If the sharing answer is lost, the personal details were already answered, so the second
    // press only repeats that one write and the whole save belongs to the first press. If the
    // personal details' answer is lost, sharing is still to be written, and the second press does
    // that itself.
    const struct {
        const char* name;
        const char* lost; // the section whose answer is lost
        bool all;         // else the first step is the earlier press's, the second saved now
    } cases[] = {
        {"the last step's", "/api/v1/users/110/sections/profit_loss_sharing", true},
        {"the first step's", "/api/v1/users/110/sections/personal_details", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
        UserFormBloc& bloc = *holder;
        bloc.add(InitializeFormEvent{true, QStringLiteral("Master"),
                                     QVariantMap{{QStringLiteral("id"), QStringLiteral("110")}}, QStringLiteral("1"),
                                     QStringLiteral("1"), QStringLiteral("SUPER_ADMIN")});
        ASSERT_TRUE(waitUntil([&] {
            return bloc.state().currentStep == 0 && !bloc.state().editSectionKeys.isEmpty() &&
                   !bloc.state().isLoadingEditDetails && !isNavigationBusy(bloc.state());
        }));
        // The name differs from case to case, so the second case has a real change to save even
        // though the server already holds what the first one wrote.
        const QString name = QStringLiteral("RM ONE ") + QLatin1String(c.name);
        bloc.add(UpdateFormFieldEvent{QStringLiteral("name"), name});
        for (int step : {1, 2}) {
            bloc.add(NextStepEvent{});
            ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == step || bloc.state().error; }));
            ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
        }
        // One object for both presses, declared outside `save`, so that the second press counts as
        // made in the same wizard as the first.
        const ActingForm wizard; // the wizard Save is pressed in
        const auto save = [&] {
            {
                // The scope covers only the sending of the event and ends before the wait starts.
                const ActingForm::Scope pressed(wizard);
                bloc.add(SubmitFormEvent{});
            }
            // Waits for the submitting to end, not for success, since the first press is meant to
            // end in an error.
            EXPECT_TRUE(waitUntil([&] { return !bloc.state().isSubmitting; }, std::chrono::seconds(3)));
        };
        // Without this, the second case would also count the personal details that the first case
        // wrote, and find more than the two requests expected below.
        server().clearCaptured();
        const QString lost = QLatin1String(c.lost);
        // The write reaches the server and is stored there; what gets lost is its answer.
        proxy.dropAnswers(QStringLiteral("PATCH"), lost);
        // The look-up of the write's outcome has to fail as well. If it were answered, the form
        // could learn that the write was stored, and the outcome would be known.
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        save();
        EXPECT_TRUE(bloc.state().error.value_or(QString()).contains(u"not known"));
        // The second press must get its answers, so the drops end before it.
        proxy.clearDrops();
        save();
        ASSERT_TRUE(bloc.state().isSuccess) << bloc.state().error.value_or(QString()).toStdString();
        EXPECT_EQ(bloc.state().editSavedByEarlierPress, c.all);
        const QStringList steps = c.all ? QStringList() : QStringList{bloc.state().stepTitles.value(0)};
        // Step titles are listed only when the save is split between the two presses; then it is
        // the first step alone. A save that belongs wholly to the earlier press lists none.
        EXPECT_EQ(bloc.state().editEarlierPressSteps, steps);
        QList<sandbox::SandboxRequest> sent;
        for (const sandbox::SandboxRequest& request : server().captured(lost))
            if (request.method == u"PATCH")
                sent.append(request);
        // One write for each press: the request whose answer was dropped is counted, because it is
        // captured at the server, behind the proxy.
        ASSERT_EQ(sent.size(), 2);
        // The same key on both lets the server recognise the second request as a repeat of the
        // first instead of a new write.
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

// A sub-master's changed seats travel with its personal details.
TEST_F(UserFormSandboxTest, ASubMastersChangedSeatsAreSentWithItsDetails) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    bloc.add(InitializeFormEvent{true, QStringLiteral("Master"),
                                 QVariantMap{{QStringLiteral("id"), QStringLiteral("200")}}, QStringLiteral("1"),
                                 QStringLiteral("1"), QStringLiteral("SUPER_ADMIN")});
    ASSERT_TRUE(waitUntil([&] {
        return !bloc.state().editSectionKeys.isEmpty() && !bloc.state().isLoadingEditDetails &&
               !isNavigationBusy(bloc.state());
    }));
    // Unlike the main master above, a sub-master gets its seats out of its parent's, and this mode
    // attaches them to the personal details.
    ASSERT_EQ(bloc.state().rentalQuota.mode, RentalQuotaMode::assignSeats);
    bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalMasterQuota"), QStringLiteral("20")});
    bloc.add(UpdateFormFieldEvent{QStringLiteral("rentalClientQuota"), QStringLiteral("30")});
    bloc.add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == 1 || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    // Save is pressed on step 1, without walking through the remaining steps.
    bloc.add(SubmitFormEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }, std::chrono::seconds(3)));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    const auto details = server().captured(QStringLiteral("/api/v1/users/200/sections/personal_details"));
    ASSERT_EQ(details.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(details[0].body).object().value(u"payload").toObject();
    // Both counts are sent as numbers in the personal details payload; seats that had not changed
    // would be left out of it.
    EXPECT_EQ(sent.value(u"master_quota"), QJsonValue(20));
    EXPECT_EQ(sent.value(u"client_quota"), QJsonValue(30));
}

// A client's edit is bounded by its master's limits and writes its details with the client body.
TEST_F(UserFormSandboxTest, AClientsEditReadsItsMastersLimitsAndSavesItsDetails) {
    const std::shared_ptr<UserFormBloc> holder = registry.get<UserFormBloc>();
    UserFormBloc& bloc = *holder;
    bloc.add(InitializeFormEvent{true, QStringLiteral("Client"),
                                 QVariantMap{{QStringLiteral("id"), QStringLiteral("2000")}}, QStringLiteral("1"),
                                 QStringLiteral("1"), QStringLiteral("SUPER_ADMIN")});
    ASSERT_TRUE(waitUntil([&] {
        return !bloc.state().editSectionKeys.isEmpty() && !bloc.state().isLoadingEditDetails &&
               !isNavigationBusy(bloc.state());
    }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    ASSERT_TRUE(bloc.state().parentPersonalDetails) << "the master's limits";
    // This is the master's device limit, which bounds what the client may be given.
    EXPECT_EQ(bloc.state().parentPersonalDetails->maxLoginDevices, 2);
    // The start event does not mention 110, so the master must have been found in the client's own
    // details.
    EXPECT_EQ(bloc.state().selectedMaster, QStringLiteral("110"));
    // The master's details are read once, although both the limits and the selected master depend
    // on them.
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/users/110/details")).size(), 1);

    bloc.add(UpdateFormFieldEvent{QStringLiteral("mobile"), QStringLiteral("9811111111")});
    bloc.add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == 1 || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    bloc.add(SubmitFormEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }, std::chrono::seconds(3)));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    const auto details = server().captured(QStringLiteral("/api/v1/users/2000/sections/personal_details"));
    ASSERT_EQ(details.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(details[0].body).object().value(u"payload").toObject();
    // A client's body names its master and uses allow_device where a master's has
    // max_login_devices. The device count and the cut-off of 90 were not typed here, so they show
    // that loaded values are sent back along with the changed mobile number.
    EXPECT_EQ(sent.value(u"master_id"), QJsonValue(110));
    EXPECT_EQ(sent.value(u"mobile_no"), QJsonValue("9811111111"));
    EXPECT_EQ(sent.value(u"allow_device"), QJsonValue(2));
    EXPECT_EQ(sent.value(u"cutoff_pct"), QJsonValue(90));
}

// The wizard knows the signed-in user from the session store, for its parent and master rules.
TEST(UserFormServicesFactory, TheSessionsIdentifiersComeFromTheSessionStore) {
    ServiceRegistry registry;
    // Each entry tests one rule for identifiers: " 7 " is trimmed to "7", "0" counts as no id and
    // is dropped, and "Ravi" is put in lower case. That leaves "7" and "ravi".
    const QHash<QString, QString> stored{{QStringLiteral("brakenvale_profile_id"), QStringLiteral(" 7 ")},
                                         {QStringLiteral("brakenvale_user_id"), QStringLiteral("0")},
                                         {QStringLiteral("brakenvale_user_name"), QStringLiteral("Ravi")}};
    // The scope is built only when it is first asked for, so both lambdas hold their own copy of
    // the stored values.
    registry.registerLazySingleton<SessionUserScope>([stored] {
        return std::make_shared<SessionUserScope>([stored](const QString& key) -> std::optional<QString> {
            // A key that is not stored gives no value at all, which is different from an empty
            // text.
            if (!stored.contains(key))
                return std::nullopt;
            return stored.value(key);
        });
    });
    const UserFormServices services = makeUserFormServices(registry);
    // Both are checked to be set before the lines below call them.
    ASSERT_TRUE(services.sessionIdentifiers && services.isSignedInUser);
    EXPECT_EQ(services.sessionIdentifiers(), (QSet<QString>{QStringLiteral("7"), QStringLiteral("ravi")}));
    // Only the id is filled in, so the match has to come from the "7" in the session and not from
    // a name.
    User me;
    me.id = QStringLiteral("7");
    User other;
    other.id = QStringLiteral("8");
    EXPECT_TRUE(services.isSignedInUser(me));
    EXPECT_FALSE(services.isSignedInUser(other));
}

} // namespace
} // namespace brakenvale
