/*
 * Presses Save on four operations screens through the request layer, with a proxy in front of the
 * test server that can lose chosen answers. Every screen is reduced to a press that takes a form
 * and returns a success flag with the words told, so one loop runs the same script over all of
 * them: two presses in one form, the first with its answers dropped, then one in another form.
 * What sets the presses apart is the ActingForm in scope when the save starts, since the content
 * sent is the same each time.
 */
#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "features/operations/data/inactivity_policies_remote_data_source.h"
#include "features/operations/data/message_settings_remote_data_source.h"
#include "features/operations/data/rules_remote_data_source.h"
#include "features/operations/presentation/admin_messages_bloc.h"
#include "features/operations/presentation/inactivity_management_model.h"
#include "features/operations/presentation/operations_message_bloc.h"
#include "features/operations/presentation/rules_bloc.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::operations {
namespace {

using test::runTask;

// What a press told: the success's words, else the failure's.
struct Told {
    // The default, a failure without words, stands for a press that told nothing.
    bool success = false;
    QString text{};
};

// Waits for the first state of `bloc` that tells a write's success or failure, after `press`.
template <class Holder, class State>
Told toldBy(Holder& bloc, const std::function<void()>& press,
            const std::function<std::optional<Told>(const State&)>& telling) {
    // Watching begins before the press, so an answer given while the press still runs is not
    // missed. Only the first telling state is kept; later changes leave it alone.
    std::optional<Told> told;
    const QMetaObject::Connection watching = QObject::connect(&bloc, &Holder::stateChanged, &bloc, [&] {
        if (!told)
            told = telling(bloc.state());
    });
    press();
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value, and
    // because the disconnect below must still run after a timeout: the slot writes to `told`, a
    // local that is gone once this returns.
    EXPECT_TRUE(test::waitUntil([&] { return told.has_value(); }));
    QObject::disconnect(watching);
    return told.value_or(Told{});
}

class EarlierPressTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        // The proxy needs the server's port, so it is made after the base set-up. Signing in comes
        // before the address below is changed to the proxy's.
        proxy = std::make_unique<test::ReplyDroppingProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
    }

    std::unique_ptr<test::ReplyDroppingProxy> proxy;
};

// A save whose answer, and the look-ups of its outcome, were lost after the server carried it
// out: pressed again in the same form, it asks under the same key, and the screen tells the
// server's answer as the earlier press's, not as a new save.
TEST_F(EarlierPressTest, ASavePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    auto rules = std::make_shared<RulesRemoteDataSourceImpl>(layer().apiType(), layer().api());
    auto list = std::make_shared<MessageSettingsListRemoteDataSourceImpl>(layer().apiType(), layer().api());
    auto writes = std::make_shared<MessageSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api());
    auto policies = std::make_shared<InactivityPoliciesRemoteDataSourceImpl>(layer().apiType(), layer().api());
    RulesBloc rulesBloc(rules);
    AdminMessagesBloc adminMessages(list, writes);
    OperationsMessageBloc announcements(writes);
    InactivityManagementModel inactivity([policies] { return policies; });
    // Loaded before any answer is dropped, so that the loop's losses touch only the saves and
    // their look-ups.
    ASSERT_TRUE(runTask(inactivity.load()));

    struct Case {
        const char* name;
        QString method;
        QString path;
        // One press of the screen's Save in `form`, and what it told.
        std::function<Told(const ActingForm& form)> press;
        QString earlier;
    };
    const auto pressIn = [](const ActingForm& form, const std::function<void()>& add) {
        // The scope ends as soon as `add` returns, before any waiting, so the save has to take up
        // the form while it is being started.
        const ActingForm::Scope pressed(form);
        add();
    };
    const Case cases[] = {
        {"rules", QStringLiteral("POST"), QStringLiteral("/api/v1/admin/rules-and-regulations"),
         [&](const ActingForm& form) {
             return toldBy<RulesBloc, RulesState>(
                 rulesBloc,
                 [&] {
                     pressIn(form, [&] {
                         rulesBloc.add(CreateRule{QStringLiteral("ENGLISH"), QStringLiteral("No shorting"),
                                                  QStringLiteral("Body"), 1});
                     });
                 },
                 [](const RulesState& s) -> std::optional<Told> {
                     // A state with neither message tells nothing, and the wait goes on to the
                     // next change.
                     if (s.savedMessage)
                         return Told{true, *s.savedMessage};
                     if (s.saveFailureMessage)
                         return Told{false, *s.saveFailureMessage};
                     return std::nullopt;
                 });
         },
         QStringLiteral("Your earlier press created this rule.")},
        {"admin messages", QStringLiteral("POST"), QStringLiteral("/api/v1/admin/message-settings"),
         [&](const ActingForm& form) {
             return toldBy<AdminMessagesBloc, AdminMessagesState>(
                 adminMessages,
                 [&] {
                     pressIn(form, [&] {
                         adminMessages.add(CreateAdminMessage{QStringLiteral("ENGLISH"), QStringLiteral("Welcome"),
                                                              QStringLiteral("Body"), 1});
                     });
                 },
                 [](const AdminMessagesState& s) -> std::optional<Told> {
                     if (s.savedMessage)
                         return Told{true, *s.savedMessage};
                     if (s.saveFailureMessage)
                         return Told{false, *s.saveFailureMessage};
                     return std::nullopt;
                 });
         },
         QStringLiteral("Your earlier press added this message.")},
        {"announcement", QStringLiteral("POST"), QStringLiteral("/api/v1/admin/message-settings"),
         [&](const ActingForm& form) {
             return toldBy<OperationsMessageBloc, OperationsMessageState>(
                 announcements,
                 [&] {
                     pressIn(form, [&] {
                         announcements.add(UpdateMessageEvent{0, QStringLiteral("Markets shut at noon"),
                                                              QStringLiteral("Notice"), QStringLiteral("All")});
                     });
                 },
                 [](const OperationsMessageState& s) -> std::optional<Told> {
                     // Success and failure share one message field here, so the status decides
                     // which it is; a message under any other status is passed over.
                     if (s.status == LoadStatus::loaded && s.message)
                         return Told{true, *s.message};
                     if (s.status == LoadStatus::failure && s.message)
                         return Told{false, *s.message};
                     return std::nullopt;
                 });
         },
         QStringLiteral("Your earlier press posted this message.")},
        {"inactivity", QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/inactivity-policies"),
         [&](const ActingForm& form) {
             // The model hands back a task, so its outcome is read from that and not through
             // toldBy. QCoro starts a task when it is called, so `set` runs up to its first
             // suspension inside the form's scope; the optional carries the task out of the lambda
             // to be awaited.
             std::optional<QCoro::Task<InactivityManagementModel::SetOutcome>> setting;
             pressIn(form, [&] { setting.emplace(inactivity.set(QStringLiteral("45"))); });
             const auto set = runTask(std::move(*setting));
             if (!set)
                 return Told{};
             return Told{set->kind == InactivityManagementModel::SetOutcome::success, set->message};
         },
         QStringLiteral("Your earlier press set these days.")},
    };
    for (const Case& c : cases) {
        const ActingForm form; // the dialog or page Save is pressed in
        proxy->dropAnswers(c.method, c.path);
        // The look-ups must be lost along with the save's answer: one that got through could tell
        // the first press its outcome, and the failure expected below would not come.
        proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        const Told lost = c.press(form);
        EXPECT_FALSE(lost.success) << c.name << ": " << lost.text.toStdString();
        proxy->clearDrops();
        const Told again = c.press(form);
        EXPECT_TRUE(again.success) << c.name << ": " << again.text.toStdString();
        EXPECT_EQ(again.text, c.earlier) << c.name;

        // A press in another form is a new action, told in the server's own words.
        const ActingForm other;
        const Told fresh = c.press(other);
        EXPECT_TRUE(fresh.success) << c.name;
        // Only the opening words are checked, as all four `earlier` texts share them; the server's
        // own wording may differ by screen.
        EXPECT_FALSE(fresh.text.startsWith(u"Your earlier press")) << c.name << ": " << fresh.text.toStdString();
    }
}

} // namespace
} // namespace brakenvale::operations
