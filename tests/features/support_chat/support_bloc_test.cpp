/*
 * Drives a SupportBloc with events and live bus traffic against an in-memory repository, and
 * checks the state that comes out. A test fills the repository, loads, adds events and then waits,
 * because much of the work ends later on the event loop. The fixture and the bloc share one
 * repository, bus and session, so a test can change a reply or publish a live event at any point.
 * The fake also records its calls, which shows how many requests an event caused and not just what
 * the state says.
 */
#include "core/utils/lost_answer_words.h"
#include "features/support_chat/presentation/support_bloc.h"
#include "features/support_chat/presentation/support_live_alerts.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::support {
namespace {

using brakenvale::test::waitUntil;

// Fixed UTC instants in whole minutes, free of the wall clock: at(1) lies 60 seconds after at(0),
// so small numbers decide which row or message is newer.
QDateTime at(int minute) {
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + minute * 60, Qt::UTC);
}

SupportConversationEntity conversation(const QString& id, qint64 peer, int unread = 0, int minute = 0) {
    SupportConversationEntity c;
    c.id = id;
    // A "peer_" id stands for a contact with no conversation yet, so conversationId stays empty
    // and such a row can be matched by its peer id alone.
    c.conversationId = id.startsWith("peer_") ? QString() : id;
    c.peerProfileId = peer;
    c.name = QStringLiteral("user") + QString::number(peer);
    c.username = c.name;
    c.role = "CLIENT";
    // The merge test counts on this being placeholder text: a held preview outlasts it, while real
    // words in a newer fresh row replace the preview.
    c.subtitle = "Tap to chat";
    c.unreadCount = unread;
    c.lastAt = at(minute);
    return c;
}

SupportMessageEntity message(const QString& id, const QString& text, bool mine, int minute = 1) {
    SupportMessageEntity m;
    m.id = id;
    m.text = text;
    m.isSentByCurrentUser = mine;
    m.createdAt = at(minute);
    return m;
}

// A repository whose replies the test holds back or gives at once.
class FakeRepository final : public SupportRepository {
public:
    QList<SupportConversationEntity> contacts;
    QList<SupportMessageEntity> messages;
    bool administrator = true;
    // Read by text sends and edits after their sleep, not when they start, so a value set now also
    // reaches a call already in flight. It holds until a test resets it.
    std::optional<Failure> sendFailure;
    QStringList readRequests;
    // One entry for each wave of overlapping read requests, holding how many requests joined that
    // wave.
    QList<int> readBatchSizes;
    // Read requests started but not yet ended; TearDown waits for this to reach zero.
    int pendingReads = 0;
    int textSends = 0;
    int bulkSends = 0;
    QList<qint64> bulkIds;
    // Every media attempt in call order, including those that then fail, so it shows who was tried
    // and not who received the message.
    QList<qint64> mediaPeers;
    QSet<qint64> unknownMediaPeers; // their media messages' outcome is not known
    QSet<QString> failingReads;

    QCoro::Task<Result<QList<SupportConversationEntity>>> getSupportContacts(QString) override {
        // Returns a copy, so a reload gets the same rows with their first unread counts, whatever
        // the bloc has marked read meanwhile.
        co_return QList<SupportConversationEntity>(contacts);
    }
    QCoro::Task<Result<SupportConversationEntity>> openConversation(bool, qint64 peer) override {
        SupportConversationEntity c = conversation(QStringLiteral("opened-") + QString::number(peer), peer);
        co_return c;
    }
    QCoro::Task<Result<QList<SupportMessageEntity>>> getMessages(QString) override {
        co_return QList<SupportMessageEntity>(messages);
    }
    QCoro::Task<Result<SupportMessageEntity>> sendTextMessage(QString text, qint64, std::optional<QString>,
                                                              QList<SupportMention>) override {
        // Counted before the sleep, so a second press is seen even while the first send is still
        // in flight.
        ++textSends;
        // Suspending here leaves a stretch in which the test can see the optimistic message with
        // isSending set, before the answer replaces it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (sendFailure)
            co_return Failure(*sendFailure);
        SupportMessageEntity m = message(QStringLiteral("server-") + QString::number(textSends), text, true, 9);
        co_return m;
    }
    QCoro::Task<Result<SupportMessageEntity>> sendMediaMessage(SupportMediaSend send) override {
        mediaPeers.append(send.peerProfileId);
        // Checked before the refusal of peer 13, so a peer listed here gets the unknown outcome
        // whatever its number.
        if (unknownMediaPeers.contains(send.peerProfileId))
            co_return ServerFailure(QString(lost_answer::kOutcomeUnknown));
        // Peer 13 is the user who is always refused: a media send to 11, 12 and 13 gives two
        // successes and one plain failure.
        if (send.peerProfileId == 13)
            co_return ServerFailure("refused");
        co_return message("media", send.caption, true);
    }
    QCoro::Task<Result<SupportBulkSendResult>> sendBulkMessages(QString, QString, QList<qint64> ids) override {
        ++bulkSends;
        bulkIds = ids;
        SupportBulkSendResult r;
        // Reports all the ids as sent, so three ticked users give a count of 3.
        r.sent = int(ids.size());
        co_return r;
    }
    QCoro::Task<Result<SupportMessageEntity>> editMessage(QString text, QString id) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (sendFailure)
            co_return Failure(*sendFailure);
        SupportMessageEntity m = message(id, text, true);
        // A time that no test message is created with; a test that waits for it knows the server's
        // answer has arrived, not just a local change of text.
        m.editedAt = at(30);
        co_return m;
    }
    QCoro::Task<Result<SupportMessageEntity>> deleteMessage(QString id) override {
        SupportMessageEntity m = message(id, QString(), true);
        m.isDeleted = true;
        co_return m;
    }
    QCoro::Task<Result<Unit>> markConversationRead(QString id) override {
        readRequests.append(id);
        ++pendingReads;
        // A new entry starts when nothing else is in flight, that is when the count has just gone
        // from 0 to 1. Six calls at once fill one entry up to 6, and the seventh opens another if
        // it comes after all six have ended. A call that starts while one is still running joins
        // the current entry, so the list tells separate waves from a rolling window.
        if (readBatchSizes.isEmpty() || pendingReads == 1)
            readBatchSizes.append(0);
        ++readBatchSizes.last();
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        --pendingReads;
        // The failure comes after the request was counted and its pending mark taken back, so a
        // failing id still shows up in its wave and cannot hold up TearDown.
        if (failingReads.contains(id))
            co_return ServerFailure("nope");
        co_return Unit{};
    }
    QCoro::Task<Result<Unit>> markConversationDelivered(QString, std::optional<QString>) override { co_return Unit{}; }
    // Read on each call, so a test can withdraw the right halfway through without building a new
    // bloc.
    bool canEditDeleteOwnMessages() const override { return administrator; }
};

class SupportBlocTest : public ::testing::Test {
protected:
    void SetUp() override { make(); }
    // A conversation opened by a live message is marked read without being awaited: that
    // request ends before the test does.
    void TearDown() override {
        EXPECT_TRUE(waitUntil([this] { return repository->pendingReads == 0; }));
    }
    void make() {
        // The former bloc goes first, so two of them never listen on the same bus at once. On the
        // first call there is nothing to drop.
        bloc.reset();
        SupportBloc::Dependencies deps;
        deps.repository = repository;
        deps.bus = &bus;
        deps.session = &session;
        // The signed-in user is 2, so live messages from senders 5 and 6 count as other people's.
        deps.profileId = [] { return qint64(2); };
        bloc = std::make_unique<SupportBloc>(std::move(deps));
        // Every banner shown, in order: a banner lives in one state only.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [this] {
            if (bloc->state().bannerMessage)
                banners.append(*bloc->state().bannerMessage);
        });
    }
    // Searches the whole history, so a banner that a later state has already removed is still
    // found. The same words shown earlier satisfy it at once, so a repeated banner needs something
    // else to wait for.
    bool bannerShown(const QString& text) {
        return waitUntil([&] { return banners.contains(text); });
    }
    bool loaded() {
        bloc->add(LoadSupportData{});
        return waitUntil([&] { return bloc->state().isLoaded(); });
    }
    // Accepts either id, since a contact row has no conversationId. The pointer leads into the
    // bloc's state: look the row up again after each event instead of keeping it, and expect null
    // while the row is absent.
    const SupportConversationEntity* row(const QString& id) const {
        for (const SupportConversationEntity& c : bloc->state().conversations)
            if (c.id == id || c.conversationId == id)
                return &c;
        return nullptr;
    }
    void live(const QString& conversation, const char* data, SupportChatWsKind kind = SupportChatWsKind::message) {
        SupportChatWsEvent e;
        e.conversationId = conversation;
        e.kind = kind;
        e.payload = QJsonDocument::fromJson(QByteArray(data)).object();
        // A payload without a sender, as in the edit and delete events below, gives 0 here, which
        // is not the signed-in user.
        e.senderProfileId = e.payload.value("data").toObject().value("sender_profile_id").toInt();
        bus.publish(e);
    }

    std::shared_ptr<FakeRepository> repository = std::make_shared<FakeRepository>();
    SupportChatRealtimeBus bus;
    SupportChatActiveSession session;
    // Declared after the bus and the session, which it knows by address: members are destroyed in
    // reverse order, so the bloc goes before both.
    std::unique_ptr<SupportBloc> bloc;
    QStringList banners;
};

TEST_F(SupportBlocTest, MergeKeepsLocalReadsUntilTheServerHasNews) {
    SupportConversationEntity held = conversation("c1", 5, 0, 10);
    held.subtitle = "local preview";
    // Both rows have the time at(10), so the server has nothing newer, and the acknowledged read
    // keeps the count at 0 instead of 4.
    SupportConversationEntity fresh = conversation("c1", 5, 4, 10);
    QSet<QString> acked{"c1"};
    auto merged = mergeSupportConversations({fresh}, {held}, acked);
    EXPECT_EQ(merged.first().unreadCount, 0);
    EXPECT_EQ(merged.first().subtitle, u"local preview"); // the fresh one says only the role
    // One minute later counts as news: the server's 4 and its preview win, and the merge takes c1
    // out of the acknowledged set, which it changes in place.
    fresh.lastAt = at(11);
    fresh.subtitle = "new words";
    merged = mergeSupportConversations({fresh}, {held}, acked);
    EXPECT_EQ(merged.first().unreadCount, 4);
    EXPECT_EQ(merged.first().subtitle, u"new words");
    EXPECT_FALSE(acked.contains("c1"));
    // A held row without a fresh one goes; a contact matches by peer.
    merged = mergeSupportConversations({conversation("peer_6", 6)}, {held, conversation("c6", 6, 2, 12)}, acked);
    // The held c1 has no fresh partner and drops out. The fresh contact and the held c6 share peer
    // 6, so they become one row that keeps the conversation's id and its 2 unread.
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first().id, u"c6");
    EXPECT_EQ(merged.first().unreadCount, 2);

    QList<SupportConversationEntity> list{conversation("a", 1, 0, 1), conversation("b", 2, 0, 3)};
    // With no lastAt the newest message stands in: its at(5) is later than the at(3) of "b", so
    // "a" comes first.
    list[0].lastAt.reset();
    list[0].messages.append(message("m", "x", false, 5));
    EXPECT_EQ(sortSupportConversations(list).first().id, u"a");
}

TEST_F(SupportBlocTest, LiveMessagesEditsDeletesAndReceipts) {
    repository->contacts = {conversation("c1", 5, 0, 1), conversation("c2", 6, 0, 2)};
    ASSERT_TRUE(loaded());
    // Set before the select, because opening the conversation is what fetches its messages.
    repository->messages = {message("m1", "old", true, 1)};
    bloc->add(SelectSupportConversation{"c1"});
    ASSERT_TRUE(waitUntil([&] { return row("c1") && row("c1")->messages.size() == 1; }));
    EXPECT_EQ(session.activeConversationId(), u"c1");

    // The open conversation takes the message once, however often it comes.
    live("c1", R"({"data":{"message_id":"m2","sender_profile_id":5,"body":"hi"}})");
    live("c1", R"({"data":{"message_id":"m2","sender_profile_id":5,"body":"hi"}})");
    ASSERT_TRUE(waitUntil([&] { return row("c1")->messages.size() == 2; }));
    // Gives the repeated event its turn. The wait above ends as soon as there are two messages, so
    // a wrongly added third could otherwise go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(row("c1")->messages.size(), 2);
    EXPECT_EQ(row("c1")->unreadCount, 0);
    // c1 was loaded with an earlier time than c2, so being first shows that the live message moved
    // it up.
    EXPECT_EQ(bloc->state().conversations.first().id, u"c1");
    // A closed conversation counts a repeated message once.
    live("c2", R"({"data":{"message_id":"m3","sender_profile_id":6,"body":"yo"}})");
    live("c2", R"({"data":{"message_id":"m3","sender_profile_id":6,"body":"yo"}})");
    ASSERT_TRUE(waitUntil([&] { return row("c2")->unreadCount >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(row("c2")->unreadCount, 1);
    EXPECT_EQ(row("c2")->subtitle, u"yo");

    live("c1", R"({"data":{"message_id":"m1","body":"new","edited_at":"2026-01-01T00:00:00Z"}})",
         SupportChatWsKind::edited);
    ASSERT_TRUE(waitUntil([&] { return row("c1")->messages.first().text == u"new"; }));
    EXPECT_TRUE(row("c1")->messages.first().editedAt);
    // No message "zz" was ever delivered, yet the preview changes: for this closed conversation
    // the event alone is enough.
    live("c2", R"({"data":{"message_id":"zz"}})", SupportChatWsKind::deleted);
    ASSERT_TRUE(waitUntil([&] { return row("c2")->subtitle == u"Message deleted"; }));

    SupportChatReceiptEvent read;
    read.conversationId = "c1";
    read.status = "READ";
    // The status is accepted in capitals here and in small letters below. The receipt's time at(5)
    // covers m1, which was made at at(1).
    read.lastDeliveredAt = at(5);
    bus.publishReceipt(read);
    ASSERT_TRUE(
        waitUntil([&] { return row("c1")->messages.first().deliveryStatus == SupportMessageDeliveryStatus::read; }));
    // A delivered receipt that comes after the read one must not take the status back.
    SupportChatReceiptEvent delivered;
    delivered.conversationId = "c1";
    delivered.status = "delivered";
    bus.publishReceipt(delivered);
    QCoreApplication::processEvents();
    EXPECT_EQ(row("c1")->messages.first().deliveryStatus, SupportMessageDeliveryStatus::read);
}

TEST_F(SupportBlocTest, OptimisticSendIsReplacedAndARepeatedPressSendsOnce) {
    repository->contacts = {conversation("c1", 5, 0, 1)};
    ASSERT_TRUE(loaded());
    bloc->add(SelectSupportConversation{"c1"});
    ASSERT_TRUE(waitUntil([&] { return row("c1") && !row("c1")->isLoadingMessages; }));
    const SupportMessageEntity draft = message("local-1", "hello", false, 8);
    bloc->add(SendSupportMessage{draft});
    bloc->add(SendSupportMessage{draft});
    // Checked without a wait: the first add has already put the draft in the list, and the second
    // has added nothing.
    ASSERT_EQ(row("c1")->messages.size(), 1);
    EXPECT_TRUE(row("c1")->messages.first().isSending);
    ASSERT_TRUE(waitUntil([&] { return !row("c1")->messages.first().isSending; }));
    EXPECT_EQ(row("c1")->messages.first().id, u"server-1");
    EXPECT_EQ(repository->textSends, 1);
    // The list now holds server-1 instead of local-1, so dropping this third press needs a memory
    // of the local id beyond the visible messages.
    bloc->add(SendSupportMessage{draft});
    QCoreApplication::processEvents();
    EXPECT_EQ(repository->textSends, 1);

    // A blank text is no message; a failed one stays marked failed with the banner.
    bloc->add(SendSupportMessage{message("local-2", "  ", false)});
    repository->sendFailure = ServerFailure("");
    bloc->add(SendSupportMessage{message("local-3", "again", false)});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().bannerMessage.has_value(); }));
    // The failure carried no words of its own, so the general text takes their place.
    EXPECT_EQ(bloc->state().bannerMessage, u"Something went wrong.");
    EXPECT_TRUE(row("c1")->messages.last().sendFailed);
    // These are server-1 and local-3; the blank local-2 never entered the list.
    EXPECT_EQ(row("c1")->messages.size(), 2);

    // Edit: only administrators, own, editable; a failed message can be deleted.
    repository->sendFailure.reset();
    bloc->add(EditSupportMessage{"server-1", "changed"});
    ASSERT_TRUE(waitUntil([&] { return row("c1")->messages.first().editedAt == at(30); }));
    EXPECT_EQ(row("c1")->messages.first().text, u"changed");
    bloc->add(EditSupportMessage{"local-3", "x"});
    QCoreApplication::processEvents();
    EXPECT_EQ(row("c1")->messages.last().text, u"again");
    bloc->add(DeleteSupportMessage{"local-3"});
    ASSERT_TRUE(waitUntil([&] { return row("c1")->messages.last().isDeleted; }));
    // With the last message deleted, the preview goes back to the newest one still standing, the
    // edited server-1.
    EXPECT_EQ(row("c1")->subtitle, u"changed");
    repository->administrator = false;
    bloc->add(DeleteSupportMessage{"server-1"});
    QCoreApplication::processEvents();
    EXPECT_FALSE(row("c1")->messages.first().isDeleted);
}

TEST_F(SupportBlocTest, BulkMarkReadGoesSixAtATimeWithItsBanners) {
    for (int i = 1; i <= 13; ++i)
        repository->contacts.append(conversation(QStringLiteral("c%1").arg(i), 100 + i, 2, i));
    // Peer 0 marks the shared desk row. It has unread messages too, so leaving it out of the 13 is
    // not a matter of its count.
    repository->contacts.append(conversation("pool", 0, 3, 20));
    ASSERT_TRUE(loaded());
    bloc->add(EnterSupportBulkSelectMode{});
    bloc->add(MarkSelectedSupportChatsRead{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().bannerMessage == u"Select chats to mark as read."; }));
    bloc->add(SelectAllSupportBulkSelection{});
    EXPECT_EQ(bloc->state().bulkSelectedIds.size(), 13); // never the pool
    bloc->add(MarkSelectedSupportChatsRead{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().bannerMessage == u"Marked 13 chats as read."; }));
    // Thirteen reads in waves of six: each wave ends completely before the next begins, and the
    // last holds the one left over.
    EXPECT_EQ(repository->readBatchSizes, (QList<int>{6, 6, 1}));
    EXPECT_FALSE(bloc->state().isBulkSelectMode);
    EXPECT_FALSE(bloc->state().bannerIsError);
    EXPECT_EQ(row("c4")->unreadCount, 0);
    // A reload keeps the reads made here.
    bloc->add(LoadSupportData{true});
    ASSERT_TRUE(waitUntil([&] { return row("c4") != nullptr; }));
    QCoreApplication::processEvents();
    // The repository's own row still says 2 unread, so a 0 here is the local read outliving the
    // server's number.
    EXPECT_EQ(row("c4")->unreadCount, 0);

    // Entering with an id ticks that row at once. Its count is already 0, so the answer is a
    // notice and not an error.
    bloc->add(EnterSupportBulkSelectMode{"c4"});
    bloc->add(MarkSelectedSupportChatsRead{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().bannerMessage == u"Selected chats are already read."; }));
    EXPECT_FALSE(bloc->state().bannerIsError);
}

TEST_F(SupportBlocTest, BulkSendsTextAtOnceAndMediaOneByOne) {
    for (int i = 11; i <= 13; ++i)
        repository->contacts.append(conversation(QStringLiteral("c%1").arg(i), i, 0, i));
    repository->contacts.append(conversation("pool", 0, 0, 20));
    ASSERT_TRUE(loaded());
    bloc->add(EnterSupportBulkSelectMode{"pool"});
    EXPECT_TRUE(bloc->state().bulkSelectedIds.isEmpty()); // the desk is never ticked
    for (const char* id : {"c11", "c12", "c13"})
        bloc->add(ToggleSupportBulkSelection{QString::fromLatin1(id)});
    // In bulk mode the ordinary send event goes to the ticked users through one bulk request, not
    // to an open conversation.
    bloc->add(SendSupportMessage{message("l2", "news", false)});
    ASSERT_TRUE(bannerShown(QStringLiteral("Message sent to 3 users.")));
    EXPECT_EQ(repository->bulkIds, (QList<qint64>{11, 12, 13}));
    EXPECT_FALSE(bloc->state().isBulkSelectMode);

    bloc->add(EnterSupportBulkSelectMode{});
    bloc->add(SelectAllSupportBulkSelection{});
    // The text is empty, but the attachment makes it a message, unlike the blank text that a
    // single send drops.
    SupportMessageEntity sticker = message("l3", "", false);
    sticker.type = SupportMessageType::sticker;
    sticker.attachmentPath = "/tmp/s.png";
    bloc->add(SendBulkSupportMessage{sticker});
    // 11 and 12 get it and 13 is refused. A refusal is a known outcome, so bulk mode ends here
    // although one send failed.
    ASSERT_TRUE(bannerShown(QStringLiteral("Sent to 2 \u00b7 failed 1.")));
    EXPECT_FALSE(bloc->state().isBulkSelectMode);

    repository->administrator = false;
    bloc->add(EnterSupportBulkSelectMode{});
    EXPECT_FALSE(bloc->state().isBulkSelectMode);
    // Leaving a mode that is not on must not touch the banner, and an unchanged version shows
    // that.
    const int version = bloc->state().bannerVersion;
    bloc->add(ExitSupportBulkSelectMode{});
    EXPECT_EQ(bloc->state().bannerVersion, version);
}

// A media message sent one by one whose outcome is not known for one user: the layer's words, the
// selection left ticked on the users not known to have it (the unknown and the refused), and the
// bulk mode kept for Send again.
TEST_F(SupportBlocTest, ABulkMediaSendWhoseOutcomeIsNotKnownKeepsTheUnsentTicked) {
    for (int i = 11; i <= 13; ++i)
        repository->contacts.append(conversation(QStringLiteral("c%1").arg(i), i, 0, i));
    // One user for each outcome: 11 receives it, 12 stays unknown and 13 is refused by the fake.
    repository->unknownMediaPeers = {12};
    ASSERT_TRUE(loaded());
    bloc->add(EnterSupportBulkSelectMode{});
    for (const char* id : {"c11", "c12", "c13"})
        bloc->add(ToggleSupportBulkSelection{QString::fromLatin1(id)});
    SupportMessageEntity sticker = message("l4", "", false);
    sticker.type = SupportMessageType::sticker;
    sticker.attachmentPath = "/tmp/s.png";
    bloc->add(SendBulkSupportMessage{sticker});
    ASSERT_TRUE(bannerShown(QString(lost_answer::kOutcomeUnknown)));
    EXPECT_TRUE(bloc->state().isBulkSelectMode);
    QStringList ticked = bloc->state().bulkSelectedIds;
    // The rule is about which rows stay ticked, not their order, so both sides are compared
    // sorted.
    ticked.sort();
    EXPECT_EQ(ticked, (QStringList{"c12", "c13"}));

    // Cleared so that the wait below counts the second round alone; the first has already recorded
    // three peers.
    repository->mediaPeers.clear();
    // The same local id goes out again here, whereas a repeated single send of local-1 was
    // dropped.
    bloc->add(SendBulkSupportMessage{sticker});
    ASSERT_TRUE(waitUntil([&] { return repository->mediaPeers.size() == 2; }));
    QList<qint64> again = repository->mediaPeers;
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, (QList<qint64>{12, 13})) << "the user who has it gets nothing twice";
}

} // namespace
} // namespace brakenvale::support
