// The support chat's conversation list: an administrator's load (contacts merged with the
// inbox, merged with the list held and sorted), and one live message into a held list, as the
// state holder takes it on the UI thread.
#include "features/support_chat/data/support_repository_impl.h"
#include "features/support_chat/presentation/support_bloc.h"
#include "features/support_chat/presentation/support_live_alerts.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace brakenvale;
using namespace brakenvale::support;

namespace {

// Times as the records read them: instants in UTC.
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Builds the contact list or the inbox from the same indexes, so that row i has the same peer id
// in both and the merge finds a counterpart for every contact. Contacts have no unread count and
// all carry the start time.
QList<SupportConversationEntity> rows(int count, bool inbox) {
    QList<SupportConversationEntity> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        SupportConversationEntity c;
        c.peerProfileId = 1000 + i;
        // Half the inbox rows share a contact's conversation, half only its peer.
        c.conversationId = inbox || i % 2 == 0 ? QStringLiteral("c%1").arg(i) : QString();
        // Derived from the two ids set above, so both must be filled in first; odd contacts pass
        // an empty conversation id.
        c.id = SupportConversationEntity::listIdFor(c.conversationId, c.peerProfileId);
        c.name = QStringLiteral("User %1").arg(i);
        c.username = QStringLiteral("user%1").arg(i);
        c.role = QStringLiteral("CLIENT");
        c.subtitle = inbox ? QStringLiteral("last words %1").arg(i) : QStringLiteral("CLIENT");
        c.unreadCount = inbox ? i % 3 : 0;
        // Inbox times wrap at 5,000 seconds: row 714 gets 4998 and row 715 gets 5, so 1,000 rows
        // are not in time order and the sort has rows to move. Up to 5,000 rows no two times are
        // equal, as 7 and 5,000 share no factor.
        c.lastAt = kStart.addSecs(inbox ? i * 7 % 5000 : 0);
        c.serverLogo = i % 5 == 0 ? QStringLiteral("/uploads/logos/s%1.png").arg(i % 20) : QString();
        c.isAdminDeskThread = inbox;
        out.append(c);
    }
    return out;
}

void BM_AdministratorLoadMergeAndSort(benchmark::State& state) {
    const int count = int(state.range(0));
    const QList<SupportConversationEntity> contacts = rows(count, false);
    const QList<SupportConversationEntity> inbox = rows(count, true);
    // The held list comes from the same rows as the timed load, so the merge runs against a list
    // of the same conversations, as on a reload. It is built outside the timed loop.
    const QList<SupportConversationEntity> held =
        sortSupportConversations(mergeSupportContactsAndInbox(contacts, inbox));
    for (auto _ : state) {
        // Starts empty on every pass, so nothing carries over from the pass before.
        QSet<QString> acked;
        QList<SupportConversationEntity> list = sortSupportConversations(
            mergeSupportConversations(mergeSupportContactsAndInbox(contacts, inbox), held, acked));
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_AdministratorLoadMergeAndSort)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A repository that answers the load at once with the list given.
class ListedRepository final : public SupportRepository {
public:
    explicit ListedRepository(QList<SupportConversationEntity> list) : m_list(std::move(list)) {}
    QCoro::Task<Result<QList<SupportConversationEntity>>> getSupportContacts(QString) override {
        // Returns a copy, which shares its data with m_list until one of them is changed. The body
        // never suspends, so the task is complete when the call returns.
        co_return QList<SupportConversationEntity>(m_list);
    }
    // This call and the message calls below answer with a failure at once; the benchmark needs
    // just the contact list from the repository.
    QCoro::Task<Result<SupportConversationEntity>> openConversation(bool, qint64) override {
        co_return ServerFailure(QString());
    }
    QCoro::Task<Result<QList<SupportMessageEntity>>> getMessages(QString) override {
        co_return ServerFailure(QString());
    }
    QCoro::Task<Result<SupportMessageEntity>> sendTextMessage(QString, qint64, std::optional<QString>,
                                                              QList<SupportMention>) override {
        co_return ServerFailure(QString());
    }
    QCoro::Task<Result<SupportMessageEntity>> sendMediaMessage(SupportMediaSend) override {
        co_return ServerFailure(QString());
    }
    QCoro::Task<Result<SupportBulkSendResult>> sendBulkMessages(QString, QString, QList<qint64>) override {
        co_return ServerFailure(QString());
    }
    QCoro::Task<Result<SupportMessageEntity>> editMessage(QString, QString) override {
        co_return ServerFailure(QString());
    }
    QCoro::Task<Result<SupportMessageEntity>> deleteMessage(QString) override { co_return ServerFailure(QString()); }
    // The two mark calls report success without doing anything, so a caller that marks a message
    // meets no error.
    QCoro::Task<Result<Unit>> markConversationRead(QString) override { co_return Unit{}; }
    QCoro::Task<Result<Unit>> markConversationDelivered(QString, std::optional<QString>) override { co_return Unit{}; }
    bool canEditDeleteOwnMessages() const override { return true; }

private:
    QList<SupportConversationEntity> m_list;
};

// Loads the bloc once, then publishes one message per pass on its bus. The bus and the session are
// handed over as plain pointers and are declared before the bloc, so they are destroyed after it.
void BM_LiveMessageIntoHeldList(benchmark::State& state) {
    const int count = int(state.range(0));
    SupportChatRealtimeBus bus;
    SupportChatActiveSession session;
    SupportBloc::Dependencies deps;
    deps.repository = std::make_shared<ListedRepository>(rows(count, true));
    deps.bus = &bus;
    deps.session = &session;
    SupportBloc bloc(std::move(deps));
    bloc.add(LoadSupportData{});
    // No event loop runs here, so the load has to finish inside add(). A list that is missing or
    // of another length would make the timings meaningless, so the benchmark stops with an error.
    if (!bloc.state().isLoaded() || bloc.state().conversations.size() != count) {
        state.SkipWithError("the list did not load");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        SupportChatWsEvent event;
        // Spreads the messages over the list: with 100 rows the targets run 0, 37, 74, 11. As 37
        // shares no factor with 100 or 1,000, every row is hit once before one repeats.
        const int target = (n * 37) % count;
        event.conversationId = QStringLiteral("c%1").arg(target);
        // The same formula as peerProfileId in rows(), so the sender is the peer of the
        // conversation named above.
        event.senderProfileId = 1000 + target;
        QJsonObject data;
        data.insert(QStringLiteral("message_id"), QStringLiteral("m%1").arg(n));
        data.insert(QStringLiteral("body"), QStringLiteral("hello"));
        data.insert(QStringLiteral("sender_profile_id"), 1000 + target);
        // Held rows end at 4,999 seconds after the start, so a message at 10,000 + n is newer than
        // all of them and than the messages before it.
        data.insert(QStringLiteral("created_at"), kStart.addSecs(10'000 + n).toUTC().toString(Qt::ISODate));
        event.payload.insert(QStringLiteral("data"), data);
        ++n;
        // Building the event is part of the timed pass too, so the figure is slightly more than
        // the cost of publishing.
        bus.publish(event);
        benchmark::DoNotOptimize(bloc.state());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveMessageIntoHeldList)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // exec() is never called, so the benchmarks rely on work that completes within their own
    // calls.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
