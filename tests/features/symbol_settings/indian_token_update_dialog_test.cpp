/*
 * Drives the token update dialog through its real widgets, found by object name, and compares
 * labels, field and sent tokens with what is expected. Three tests use a data source whose replies
 * can be held, which freezes the dialog between a press and its answer. The last one uses the real
 * data source through a proxy that loses answers, to see what a second press does after an unknown
 * outcome. Assertions follow a pump of the event loop or a wait, because the dialog's loads and
 * updates finish asynchronously.
 */
#include "core/themes/theme_palette.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/window_context.h"
#include "features/symbol_settings/data/indian_market_session_remote_data_source.h"
#include "features/symbol_settings/presentation/desktop/indian_token_update_dialog.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/signal_once.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

namespace brakenvale::symbol_settings {
namespace {

// Ten passes let a reply, the coroutine it resumes and the widget changes that follow all take
// place before a test looks.
void ituSettle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

IndianMarketSessionHistoryItem ituEvent(qint64 id, const QString& action, const QString& message) {
    IndianMarketSessionHistoryItem item;
    item.id = id;
    item.action = action;
    item.message = message;
    item.createdAt = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 6));
    item.updatedByUsername = QStringLiteral("root");
    return item;
}

// Replies are held while `holding` is set, until `release`; remembers every token sent.
class HeldIndianSession final : public IndianMarketSessionRemoteDataSource {
public:
    bool holding = false;
    int statusCalls = 0;
    QStringList tokens;
    // Both answers are successes until a test replaces them; the default status has no current
    // session and no history.
    Result<IndianMarketSessionStatus> status = IndianMarketSessionStatus{};
    Result<QString> update = QStringLiteral("Session updated.");

    // Qt emits objectNameChanged only when the name really changes, so each release makes the name
    // one letter longer. It resumes whatever waits at that moment; a request made later needs a
    // release of its own while `holding` is set.
    void release() { m_gate.setObjectName(m_gate.objectName() + QLatin1Char('x')); }

    QCoro::Task<Result<IndianMarketSessionStatus>> fetchStatus() override {
        ++statusCalls;
        if (holding)
            co_await test::SignalOnce(&m_gate, &QObject::objectNameChanged);
        // The status is read after the wait, so a test may change it while the request is held and
        // the reply carries the new value.
        co_return status;
    }
    QCoro::Task<Result<QString>> updateSession(QString requestToken) override {
        // The token is noted before the wait, so a request counts as sent even if its reply is
        // never used.
        tokens.append(requestToken);
        if (holding)
            co_await test::SignalOnce(&m_gate, &QObject::objectNameChanged);
        co_return update;
    }

private:
    QObject m_gate;
};

QString ituText(const QWidget* root, const QString& name) {
    const auto* label = root->findChild<QLabel*>(name);
    // The marker tells a label that does not exist from one that exists with empty text.
    return label ? label->text() : QStringLiteral("<none>");
}

TEST(IndianTokenUpdateDialog, TheCardShowsTheSessionAndTheFirstThreeEventsOnly) {
    struct Case {
        const char* what;
        std::optional<IndianMarketSessionCurrent> current;
        QList<IndianMarketSessionHistoryItem> history;
        QString access, updatedBy, lastError;
        QStringList messages; // the history rows' left texts, in order
    };
    // Name and error carry spaces around them, and the card is expected to show both trimmed.
    IndianMarketSessionCurrent active;
    active.hasAccessToken = true;
    active.updatedAt = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 6));
    active.updatedByUsername = QStringLiteral(" admin1 ");
    active.lastError = QStringLiteral("  expired at 06:00 ");
    // Text made of spaces alone must look the same as no text: a dash for the name and no error
    // label at all.
    IndianMarketSessionCurrent blank;
    blank.updatedByUsername = QStringLiteral("   ");
    blank.lastError = QStringLiteral("   ");
    // Event 4 has a blank message and event 3 none, so their rows show the action instead,
    // "FAILED" and "success" in the letter case given. Events 2 and 1 lie past the limit of three
    // and must not appear.
    const QList<IndianMarketSessionHistoryItem> five{
        ituEvent(5, QStringLiteral("SUCCESS"), QStringLiteral("Token refreshed")),
        ituEvent(4, QStringLiteral("FAILED"), QStringLiteral("  ")), ituEvent(3, QStringLiteral("success"), {}),
        ituEvent(2, QStringLiteral("FAILED"), QStringLiteral("two")),
        ituEvent(1, QStringLiteral("FAILED"), QStringLiteral("one"))};
    const Case cases[] = {
        {"an active session and five events",
         active,
         five,
         QStringLiteral("Active"),
         QStringLiteral("admin1"),
         QStringLiteral("expired at 06:00"),
         {QStringLiteral("Token refreshed"), QStringLiteral("FAILED"), QStringLiteral("success")}},
        {"no current session, no events",
         std::nullopt,
         {},
         QStringLiteral("Missing"),
         QStringLiteral("\u2014"),
         QStringLiteral("<none>"),
         {}},
        {"blank name and error",
         blank,
         {},
         QStringLiteral("Missing"),
         QStringLiteral("\u2014"),
         QStringLiteral("<none>"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = test::makeWindow({700, 700});
        auto source = std::make_shared<HeldIndianSession>();
        source->status = IndianMarketSessionStatus{c.current, c.history};
        auto* content = new IndianTokenUpdateContent([source] { return source; }, window.get());
        content->show();
        // The event loop has not run since the widget was made, so the load cannot have finished
        // and the loading text must be up.
        EXPECT_EQ(ituText(content, QStringLiteral("indianStatusLoading")), QStringLiteral("Loading status..."));
        ituSettle();
        EXPECT_EQ(ituText(content, QStringLiteral("indianStatusAccess")), c.access);
        EXPECT_EQ(ituText(content, QStringLiteral("indianStatusUpdatedBy")), c.updatedBy);
        EXPECT_EQ(ituText(content, QStringLiteral("indianStatusLastError")), c.lastError);
        // The day comes first and the clock has twelve hours: 14:05:06 on 4 March 2026 reads
        // 04/03/26 02:05:06 PM. A session without a time shows a dash.
        EXPECT_EQ(ituText(content, QStringLiteral("indianStatusUpdatedAt")),
                  c.current && c.current->updatedAt ? QStringLiteral("04/03/26 02:05:06 PM")
                                                    : QStringLiteral("\u2014"));
        QStringList shown;
        for (const QLabel* l : content->findChildren<QLabel*>(QStringLiteral("indianHistoryMessage")))
            shown.append(l->text());
        // The lists are compared in order, so this checks the sequence of the rows as well as the
        // cut after three.
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(content->findChildren<QWidget*>(QStringLiteral("indianHistoryRow")).size(), c.messages.size());
        const QList<QLabel*> labels = content->findChildren<QLabel*>();
        // The heading has no object name to look for, so it is found by its text. It must be
        // missing when there are no rows.
        const bool headed = std::any_of(labels.cbegin(), labels.cend(),
                                        [](const QLabel* l) { return l->text() == QLatin1String("History"); });
        EXPECT_EQ(headed, !c.messages.isEmpty());
        // A success in any letter case in the accent, anything else in the error colour.
        const QList<QLabel*> actions = content->findChildren<QLabel*>(QStringLiteral("indianHistoryAction"));
        const ThemePalette palette = ThemePalette::of(content);
        for (const QLabel* action : actions)
            EXPECT_EQ(action->palette().color(QPalette::WindowText),
                      palette.role(action->text().toLower() == QLatin1String("success") ? VisualRole::accentText
                                                                                        : VisualRole::negative))
                << action->text().toStdString();
    }
}

TEST(IndianTokenUpdateDialog, ATokenIsSentOnceTrimmedAndOnlyAfterTheStatusLoaded) {
    auto window = test::makeWindow({700, 700});
    auto source = std::make_shared<HeldIndianSession>();
    // Held from the start, so the dialog opens with its first status load still running.
    source->holding = true;
    IndianMarketSessionCurrent current;
    // The name serves as a sign that the card has loaded, since "root" can only come from this
    // status.
    current.updatedByUsername = QStringLiteral("root");
    source->status = IndianMarketSessionStatus{current, {}};
    IndianTokenUpdateDialog::show(window.get(), [source] { return source; });
    ituSettle();
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    QWidget* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("indianTokenField"));
    auto* update = dialog->findChild<CustomActionButton*>(QStringLiteral("indianTokenUpdateButton"));
    ASSERT_TRUE(field && update);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Enter broker request token"));

    // While the first load runs a press does nothing.
    QTest::keyClicks(field, QStringLiteral("  tok-1 "));
    // The press is ignored but the typed text stays, and the presses after the load send it
    // without typing it again.
    QTest::mouseClick(update, Qt::LeftButton);
    ituSettle();
    EXPECT_TRUE(source->tokens.isEmpty());
    source->release();
    ituSettle();
    ASSERT_EQ(ituText(dialog, QStringLiteral("indianStatusUpdatedBy")), QStringLiteral("root"));

    // Pressed three times while the update runs: one request.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(update, Qt::LeftButton);
    ituSettle();
    EXPECT_EQ(source->tokens, QStringList{QStringLiteral("tok-1")});
    // The field is locked while the update runs, so the text cannot change under a request already
    // sent.
    EXPECT_FALSE(field->isEnabled());
    IndianMarketSessionCurrent refreshed;
    refreshed.hasAccessToken = true;
    // Set before the update is answered, so the reload that follows the success has a different
    // status to show: access goes from Missing to Active.
    source->status = IndianMarketSessionStatus{refreshed, {}};
    source->release(); // the update's reply; the reload is then held
    ituSettle();
    EXPECT_TRUE(field->text().isEmpty()) << "the token is not kept after a success";
    // One call for the first load and one for the reload after the update.
    EXPECT_EQ(source->statusCalls, 2);
    // The card stays during the reload, then shows the reloaded status.
    EXPECT_EQ(ituText(dialog, QStringLiteral("indianStatusAccess")), QStringLiteral("Missing"));
    source->release();
    ituSettle();
    EXPECT_EQ(ituText(dialog, QStringLiteral("indianStatusAccess")), QStringLiteral("Active"));

    // A refused token stays in the field; a failed reload keeps the card.
    source->holding = false;
    source->update = ServerFailure(QStringLiteral("Exception: Failed to update session (500)."));
    QTest::keyClicks(field, QStringLiteral("tok-2"));
    QTest::mouseClick(update, Qt::LeftButton);
    ituSettle();
    // Keeping the refused text lets the user correct it or press again, and the field is enabled
    // for that.
    EXPECT_EQ(field->text(), QStringLiteral("tok-2"));
    EXPECT_TRUE(field->isEnabled());
    source->status = ServerFailure(QStringLiteral("Failed to load session status (503)."));
    // The reload is started directly, because the failure under test is that of a status request
    // while a card is already shown.
    dialog->findChild<IndianTokenUpdateContent*>()->loadStatus();
    ituSettle();
    EXPECT_EQ(ituText(dialog, QStringLiteral("indianStatusAccess")), QStringLiteral("Active"));
    EXPECT_EQ(ituText(dialog, QStringLiteral("indianStatusError")), QStringLiteral("<none>"));

    // Closed while a request is out: its reply is dropped.
    source->holding = true;
    // The field still holds "tok-2", so this press sends it a second time and then waits.
    QTest::mouseClick(update, Qt::LeftButton);
    ituSettle();
    CommonDialog::closeAll(window.get());
    ituSettle();
    // The test still owns the source, so the reply can come after the dialog was closed. Resuming
    // here must not touch widgets that are gone.
    source->release();
    ituSettle();
    // The three are "tok-1", the refused "tok-2" and the "tok-2" sent just before closing.
    EXPECT_EQ(source->tokens.size(), 3);
}

TEST(IndianTokenUpdateDialog, AFirstLoadThatFailsShowsItsTextInPlaceOfTheCard) {
    auto window = test::makeWindow({700, 700});
    auto source = std::make_shared<HeldIndianSession>();
    source->status = ServerFailure(QStringLiteral("Exception: Failed to load session status (0)."));
    auto* content = new IndianTokenUpdateContent([source] { return source; }, window.get());
    content->show();
    ituSettle();
    // The leading "Exception: " is taken off before the text is shown.
    EXPECT_EQ(ituText(content, QStringLiteral("indianStatusError")),
              QStringLiteral("Failed to load session status (0)."));
    // The error stands alone: without a first status there is no card, so its labels do not exist.
    EXPECT_EQ(ituText(content, QStringLiteral("indianStatusAccess")), QStringLiteral("<none>"));
}

using IndianTokenUpdateOverALossyLink = test::RequestLayerFixture;

// An update whose answer, and the look-up of its outcome, were lost after the server took the
// token: Update pressed again in the dialog asks under the same key, and the dialog tells that the
// earlier press updated the session, not an update of its own.
TEST_F(IndianTokenUpdateOverALossyLink, AnUpdatePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    const QString path = QStringLiteral("/api/v1/admin/indian-market/session");
    signIn();
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // The base URL is the proxy's, so requests pass through it while the server behind still
    // records what reaches it, even when the answer is lost on the way back.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    installActingFormWatch();
    auto source = std::make_shared<IndianMarketSessionRemoteDataSourceImpl>(layer().apiType(), layer().api());
    auto window = test::makeWindow({700, 700});
    // A toast that ran out by itself could vanish before the wait below reads it.
    WindowContext::of(window.get())->toastDuration = std::chrono::hours(1);
    IndianTokenUpdateDialog::show(window.get(), [source] { return source; });
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    QWidget* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* content = dialog->findChild<IndianTokenUpdateContent*>();
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("indianTokenField"));
    auto* update = dialog->findChild<CustomActionButton*>(QStringLiteral("indianTokenUpdateButton"));
    ASSERT_TRUE(content && field && update);
    // A press during the first load does nothing, so the test has to wait for its end before
    // typing and pressing.
    ASSERT_TRUE(test::waitUntil([&] { return !content->isLoading(); }));
    QTest::keyClicks(field, QStringLiteral("tok-1"));
    // What the dialog's toast says once Update is answered.
    const auto press = [&] {
        // Without this the message of the previous press could still be up and be taken for the
        // answer to the new one.
        AppToast::dismiss(dialog);
        QTest::mouseClick(update, Qt::LeftButton);
        QString said;
        // The wait needs both the end of the update and a toast with text, since one may come
        // before the other. EXPECT is used because ASSERT returns without a value and does not
        // compile in a lambda that returns a string.
        EXPECT_TRUE(test::waitUntil([&] {
            const auto* card = qobject_cast<ModernToastCard*>(AppToast::current(dialog));
            said = card ? card->options().message : QString();
            return !content->isUpdating() && !said.isEmpty();
        }));
        return said;
    };
    proxy.dropAnswers(QStringLiteral("POST"), path);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    EXPECT_TRUE(press().contains(u"not known"));
    EXPECT_EQ(field->text(), QStringLiteral("tok-1")) << "the token is kept for the second press";
    // From here answers get through, so the second press learns what became of the first.
    proxy.clearDrops();
    EXPECT_EQ(press(), QStringLiteral("Your earlier press updated the session with this token."));
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    // The server received both presses; the first one lost its answer, not its request.
    ASSERT_EQ(sent.size(), 2);
    // The equal key is what ties the second press to the first, so that it is not taken for a new
    // update.
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    CommonDialog::closeAll(window.get());
    endRequestsInFlight();
}

} // namespace
} // namespace brakenvale::symbol_settings
