#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "features/support_chat/data/support_repository_impl.h"
#include "features/support_chat/presentation/support_bloc.h"
#include "features/support_chat/presentation/support_live_alerts.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/support_routes.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace brakenvale::support {
namespace {

using brakenvale::test::waitUntil;

// SupportBloc driven through its events against the sandbox, as an administrator.
class SupportBlocSandboxTest : public brakenvale::test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        sandbox::registerSupportRoutes(server());
        signIn(QStringLiteral("admin"));
        store.set(SessionKeys::profileId, QStringLiteral("2"));
        store.set(SessionKeys::userRole, QStringLiteral("ADMIN"));
        source = std::make_unique<SupportRemoteDataSourceImpl>(layer().apiType(), layer().api(), store);
        auto repository = std::make_shared<SupportRepositoryImpl>(*source);
        SupportBloc::Dependencies deps;
        deps.repository = repository;
        deps.bus = &bus;
        deps.session = &session;
        deps.profileId = [] { return qint64(2); };
        bloc = std::make_unique<SupportBloc>(std::move(deps));
    }
    void TearDown() override {
        // A read still on its way resumes into the holder's repository and the source.
        endRequestsInFlight();
        bloc.reset();
        source.reset();
        RequestLayerFixture::TearDown();
    }
    // A message from another user to the desk, through the sandbox's test control.
    void fromUser(int from, const QString& text) {
        QNetworkRequest request(
            QUrl(url(QStringLiteral("/api/v1/test/support/message?from=%1&to=0&text=%2").arg(from).arg(text))));
        QNetworkReply* reply = http.post(request, QByteArray());
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        reply->deleteLater();
    }
    const SupportConversationEntity* byPeer(qint64 peer) const {
        for (const SupportConversationEntity& c : bloc->state().conversations)
            if (c.peerProfileId == peer)
                return &c;
        return nullptr;
    }

    QNetworkAccessManager http;
    SupportChatRealtimeBus bus;
    SupportChatActiveSession session;
    std::unique_ptr<SupportRemoteDataSourceImpl> source;
    std::unique_ptr<SupportBloc> bloc;
};

TEST_F(SupportBlocSandboxTest, LoadsSendsEditsDeletesBulkSendsAndMarksReadInBatches) {
    fromUser(5, QStringLiteral("need help"));
    bloc->add(LoadSupportData{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().isLoaded() && byPeer(5); }));
    EXPECT_EQ(byPeer(5)->unreadCount, 1);
    EXPECT_EQ(byPeer(5)->subtitle, u"need help");

    bloc->add(SelectSupportConversation{byPeer(5)->id});
    ASSERT_TRUE(waitUntil([&] { return byPeer(5)->messages.size() == 1 && !byPeer(5)->isLoadingMessages; }));
    EXPECT_EQ(byPeer(5)->unreadCount, 0);

    SupportMessageEntity reply;
    reply.id = QStringLiteral("local-1");
    reply.text = QStringLiteral("on it");
    reply.createdAt = QDateTime::currentDateTime();
    bloc->add(SendSupportMessage{reply});
    bloc->add(SendSupportMessage{reply});
    ASSERT_TRUE(waitUntil([&] { return byPeer(5)->messages.size() == 2 && !byPeer(5)->messages.last().isSending; }));
    EXPECT_EQ(server().captured("/api/v1/support/messages").size(), 1);
    const QString sentId = byPeer(5)->messages.last().id;
    EXPECT_TRUE(sentId.startsWith("sm"));

    bloc->add(EditSupportMessage{sentId, QStringLiteral("on it now")});
    // The edit's reply is in before the delete goes.
    const int patches = int(server().captured().size());
    ASSERT_TRUE(waitUntil([&] {
        for (qsizetype i = patches - 1; i < server().captured().size(); ++i)
            if (i >= 0 && server().captured().at(i).method == u"PATCH")
                return true;
        return false;
    }));
    const QDateTime answered = QDateTime::currentDateTime().addMSecs(300);
    waitUntil([&] { return QDateTime::currentDateTime() > answered; });
    EXPECT_EQ(byPeer(5)->messages.last().text, u"on it now");
    EXPECT_TRUE(byPeer(5)->messages.last().editedAt);
    EXPECT_FALSE(bloc->state().bannerMessage);
    bloc->add(DeleteSupportMessage{sentId});
    ASSERT_TRUE(waitUntil([&] { return byPeer(5)->messages.last().isDeleted; }));
    EXPECT_EQ(byPeer(5)->subtitle, u"need help");

    // Three users at once.
    bloc->add(EnterSupportBulkSelectMode{});
    for (const qint64 peer : {3, 4, 5})
        bloc->add(ToggleSupportBulkSelection{byPeer(peer)->id});
    SupportMessageEntity news;
    news.id = QStringLiteral("local-2");
    news.text = QStringLiteral("maintenance tonight");
    // The banner rides on one state: the reload that follows the send may replace it within the
    // same turn of the loop, so every state is watched rather than the last one polled.
    QStringList banners;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [&] {
        if (bloc->state().bannerMessage)
            banners.append(*bloc->state().bannerMessage);
    });
    bloc->add(SendSupportMessage{news});
    ASSERT_TRUE(waitUntil([&] { return banners.contains(u"Message sent to 3 users."); }))
        << banners.join(u'|').toStdString();
    ASSERT_EQ(server().captured("/api/v1/support/messages/bulk").size(), 1);
    EXPECT_FALSE(bloc->state().isBulkSelectMode);
    // Each of the three has the message in its conversation with the desk.
    QList<int> reached;
    for (const sandbox::SupportDesk::Conversation& c : sandbox::supportDesk(server())->conversations)
        if (c.peer == 0 && !c.messages.isEmpty() &&
            c.messages.last().value(QLatin1String("body")).toString() == u"maintenance tonight")
            reached.append(c.user);
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, (QList<int>{3, 4, 5}));

    // Thirteen unread chats marked read in batches: twelve more clients of the administrator's tree.
    sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_NE(directory, nullptr);
    for (int i = 0; i < 12; ++i) {
        sandbox::DirectoryUser client;
        client.id = 6600 + i;
        client.userName = QStringLiteral("chat%1").arg(client.id);
        client.role = QStringLiteral("CLIENT");
        client.parentId = 3;
        ASSERT_EQ(directory->add(client, QStringLiteral("pw")), client.id);
        fromUser(client.id, QStringLiteral("hello"));
    }
    fromUser(3, QStringLiteral("ping"));
    bloc->add(LoadSupportData{true});
    ASSERT_TRUE(waitUntil([&] { return byPeer(6611) && byPeer(3)->unreadCount == 1; }));
    bloc->add(EnterSupportBulkSelectMode{});
    bloc->add(SelectAllSupportBulkSelection{});
    server().clearCaptured();
    bloc->add(MarkSelectedSupportChatsRead{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().bannerMessage == u"Marked 13 chats as read."; }));
    int reads = 0;
    for (const sandbox::SandboxRequest& r : server().captured())
        reads += r.path.endsWith("/read");
    EXPECT_EQ(reads, 13);
    EXPECT_EQ(byPeer(6605)->unreadCount, 0);
}

// The sandbox refuses bulk sends to anyone but an administrator, whatever the client offers.
TEST_F(SupportBlocSandboxTest, TheSandboxRefusesBulkSendsToAMaster) {
    QNetworkRequest request(QUrl(url(QStringLiteral("/api/v1/support/messages/bulk"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader(
        "Authorization",
        "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("master")))
                        .toUtf8());
    QNetworkReply* reply = http.post(request, QByteArray(R"({"body":"hello","profile_ids":[5]})"));
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
    reply->deleteLater();
    for (const sandbox::SupportDesk::Conversation& c : sandbox::supportDesk(server())->conversations)
        EXPECT_TRUE(c.messages.isEmpty()) << "nothing was sent";
}

// A bulk send whose answer, and the look-ups of its outcome, were lost after the server sent it:
// Send pressed again in the same chat list asks under the same key, and the banner tells the
// message the earlier press sent, not a new one. A picture goes user by user: only the user whose
// answer was lost stays ticked, and the second press tells that user's as the earlier press's.
TEST_F(SupportBlocSandboxTest, ABulkSendPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    brakenvale::test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    QTemporaryDir files;
    const QString picture = files.filePath(QStringLiteral("notice.png"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG\r\n\x1a\npicture-bytes", 21));
    }
    bloc->add(LoadSupportData{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().isLoaded() && byPeer(3) && byPeer(4); }));
    QList<SupportState> banners;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [&] {
        if (bloc->state().bannerMessage)
            banners.append(bloc->state());
    });

    SupportMessageEntity text;
    text.id = QStringLiteral("local-3");
    text.text = QStringLiteral("maintenance tonight");
    SupportMessageEntity image = text;
    image.id = QStringLiteral("local-4");
    image.type = SupportMessageType::image;
    image.attachmentPath = picture;
    image.attachmentName = QStringLiteral("notice.png");
    struct Case {
        const char* name;
        SupportMessageEntity message;
        QString lostPath; // the first answer lost
        QString earlier;  // the second press's banner
        int received;     // the messages each of users 3 and 4 holds after both presses
    };
    const Case cases[] = {
        {"text", text, QStringLiteral("/api/v1/support/messages/bulk"),
         QStringLiteral("Your earlier press sent this message to 2 users."), 1},
        {"picture", image, QStringLiteral("/api/v1/support/messages"),
         QStringLiteral("Your earlier press sent this message to 1 user."), 2},
    };
    for (const Case& c : cases) {
        bloc->add(EnterSupportBulkSelectMode{});
        for (const qint64 peer : {3, 4})
            bloc->add(ToggleSupportBulkSelection{byPeer(peer)->id});
        const ActingForm list; // the chat list Send is pressed in
        const auto send = [&] {
            banners.clear();
            {
                const ActingForm::Scope pressed(list);
                bloc->add(SendSupportMessage{c.message});
            }
            EXPECT_TRUE(waitUntil([&] { return !banners.isEmpty(); })) << c.name;
            return banners.value(0);
        };
        proxy.dropAnswers(QStringLiteral("POST"), c.lostPath);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        const SupportState lost = send();
        EXPECT_TRUE(lost.bannerIsError) << c.name;
        EXPECT_TRUE(bloc->state().isBulkSelectMode) << c.name;
        proxy.clearDrops();
        const SupportState again = send();
        EXPECT_EQ(again.bannerMessage, c.earlier) << c.name;
        EXPECT_FALSE(again.bannerIsError) << c.name;
        EXPECT_TRUE(again.bannerByEarlierPress) << c.name;
        // The reload after the send lists the conversations it made.
        ASSERT_TRUE(waitUntil([&] {
            return byPeer(3) && byPeer(4) && !byPeer(3)->conversationId.isEmpty() &&
                   !byPeer(4)->conversationId.isEmpty();
        }));
        for (const sandbox::SupportDesk::Conversation& conversation : sandbox::supportDesk(server())->conversations) {
            if (conversation.peer == 0 && (conversation.user == 3 || conversation.user == 4)) {
                EXPECT_EQ(conversation.messages.size(), c.received) << c.name << " to " << conversation.user;
            }
        }
    }
}

} // namespace
} // namespace brakenvale::support
