// The user wizard's holder driven by events alone against the sandbox.
#include "core/di/service_registry.h"
#include "features/users/data/trigger_setting_definitions_remote_data_source.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_create_draft_repository_impl.h"
#include "features/users/domain/trigger_setting_definitions.h"
#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/presentation/user_form_bloc.h"
#include "features/users/presentation/user_form_services_factory.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

class UserFormSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("sandbox-token-superadmin"));
        auto drafts = std::make_shared<UserCreateDraftRepositoryImpl>(
            std::make_shared<UserCreateDraftRemoteDataSourceImpl>(layer().apiType(), layer().api()));
        registry.registerInstance(std::make_shared<CreateUserCreateDraft>(drafts));
        registry.registerInstance(std::make_shared<SaveAdminUserCreateDraftPersonalDetails>(drafts));
        registry.registerInstance(std::make_shared<SaveAdminUserCreateDraftTriggerSettings>(drafts));
        registry.registerInstance(std::make_shared<ValidateUserCreateDraft>(drafts));
        registry.registerInstance(std::make_shared<SubmitUserCreateDraft>(drafts));
        registry.registerInstance(std::make_shared<GetAdminTriggerSettingDefinitions>(
            std::make_shared<TriggerSettingDefinitionsRepositoryImpl>(
                std::make_shared<TriggerSettingDefinitionsRemoteDataSourceImpl>(layer().apiType(), layer().api()))));
    }

    ServiceRegistry registry;
};

TEST_F(UserFormSandboxTest, AnAdminIsCreatedByEventsAloneAndSignsIn) {
    UserFormBloc bloc(makeUserFormServices(registry));
    bloc.add(InitializeFormEvent{false, QStringLiteral("Admin"), std::nullopt, std::nullopt, std::nullopt,
                                 QStringLiteral("SUPER_ADMIN")});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().draftId && !bloc.state().isLoadingLeverageOptions; }));
    const auto type = [&](const char* field, const char* text) {
        bloc.add(UpdateFormFieldEvent{QLatin1String(field), QString::fromLatin1(text)});
    };
    type("name", "Wizard Admin");
    type("username", "wizardadmin");
    type("password", "Admin#12");
    type("confirmPassword", "Admin#12");
    type("mobile", "9876543210");
    type("allowedDevice", "2");
    bloc.add(NextStepEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().currentStep == 1 || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().allAdminTriggerDefinitions.isEmpty(); }));

    bloc.add(ValidateDraftForPreviewEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().draftPreview || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    EXPECT_TRUE(bloc.state().draftPreview->isValid);

    bloc.add(SubmitFormEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isSuccess || bloc.state().error; }));
    ASSERT_FALSE(bloc.state().error) << bloc.state().error->toStdString();
    ASSERT_TRUE(bloc.state().draftPreview && bloc.state().draftPreview->createdProfileId);

    const auto sent = server().captured(
        QStringLiteral("/api/v1/user-create-drafts/%1/sections/personal_details").arg(*bloc.state().draftId));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value(u"payload").toObject(),
              (QJsonObject{{"username", "wizardadmin"},
                           {"password", "Admin#12"},
                           {"name", "Wizard Admin"},
                           {"mobile_no", "9876543210"},
                           {"max_login_devices", 2}}));

    const QJsonObject login{{"username", "WIZARDADMIN"}, {"password", "Admin#12"}, {"server_id", 1}};
    const auto signedIn = runTask(api().postApi(layer().api().login(), QJsonValue(login), {}, {true, false, true}));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status(), 200);
}

} // namespace
} // namespace brakenvale
