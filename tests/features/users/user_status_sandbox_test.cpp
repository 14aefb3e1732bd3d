/*
 * Checks that a user switch pressed again after a lost outcome is recognised as the same request.
 * The list holder sends its calls through a proxy that can drop answers on their way back, while
 * the sandbox server still receives the requests and records them. Each case is pressed twice on
 * one page: first with the answers dropped, then with the drops cleared. The messages come from
 * the holder's states, and the idempotency keys are compared in what the server captured.
 */
#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "features/user_directory/presentation/inactive_user_list_bloc.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/data/user_repository_impl.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {
namespace {

using test::waitUntil;

using UserStatusSandboxTest = test::RequestLayerFixture;

// A user's status or lock switch whose answer, and the look-up of its outcome, were lost after the
// server changed it: pressed again on the same page it asks under the same key, and the change
// told is the earlier press's, not a new one.
TEST_F(UserStatusSandboxTest, ASwitchPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    struct Case {
        const char* method;
        const char* path;
        std::function<void(InactiveUserListBloc&)> press;
        const char* told;
    };
    const Case cases[] = {
        {"PUT", "/api/v1/admin/users/5/status",
         [](InactiveUserListBloc& bloc) {
             bloc.add(ToggleInactiveUserStatusEvent{QStringLiteral("5"), false});
         },
         "Your earlier press deactivated this user."},
        {"PUT", "/api/v1/users/5/lock",
         [](InactiveUserListBloc& bloc) {
             bloc.add(ToggleInactiveUserLockEvent{QStringLiteral("5"), true});
         },
         "Your earlier press locked this user."},
    };
    signIn(QStringLiteral("admin"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Has to come after the proxy has started, since its address is what the app is pointed at.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    auto users = std::make_shared<UserRepositoryImpl>(
        std::make_shared<UserRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    InactiveUserListBloc bloc({std::make_shared<GetUsersWithFilters>(users), std::make_shared<GetUserTypes>(),
                               std::make_shared<GetUserStatuses>(), std::make_shared<ExportUsersToPdf>(users),
                               std::make_shared<ExportUsersToExcel>(users),
                               std::make_shared<UpdateUserActiveStatus>(users),
                               std::make_shared<UpdateUserLockStatus>(users)});
    bloc.add(LoadInactiveUsersEvent{std::nullopt, QStringLiteral("Active"), std::nullopt, std::nullopt, true});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    // Must outlive both presses of a case, because pressing again within the same form is what
    // lets the second request carry the first one's key.
    const ActingForm page; // the user list page the switches are on
    // What the page tells of a press in it, once its change is answered.
    const auto told = [&](const Case& c) {
        // Only the first message told once no status or lock update is running is kept; later
        // states do not overwrite it.
        std::optional<QString> message;
        const QMetaObject::Connection watching = QObject::connect(&bloc, &StateHolder::stateChanged, [&] {
            const InactiveUserListState& s = bloc.state();
            if (!message && s.statusUpdatingUserIds.isEmpty() && s.lockUpdatingUserIds.isEmpty() &&
                s.statusActionMessage)
                message = *s.statusActionMessage;
        });
        {
            // The scope covers the press alone, so the request is tied to the page when it is made
            // and the waiting happens outside it.
            const ActingForm::Scope pressed(page);
            c.press(bloc);
        }
        EXPECT_TRUE(waitUntil([&] { return message.has_value(); }));
        // The connected lambda refers to the local message, so it must be cut off before this
        // function returns.
        QObject::disconnect(watching);
        return message.value_or(QString());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QLatin1String(c.path);
        proxy.dropAnswers(QLatin1String(c.method), path);
        // The look-up of the outcome has to fail too; if it got through, the first press could
        // learn its result and would not end as not known.
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(told(c).contains(u"not known"));
        proxy.clearDrops();
        EXPECT_EQ(told(c), QString::fromLatin1(c.told));
        // The two cases use different paths, so each finds just its own two requests here.
        const QList<sandbox::SandboxRequest> sent = server().captured(path);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

} // namespace
} // namespace brakenvale
