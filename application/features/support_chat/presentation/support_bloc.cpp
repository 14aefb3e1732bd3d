/*
 * Keeps the working list of conversations in members and publishes it as whole SupportState
 * snapshots: handlers change the members, then buildLoaded copies them into a new state. Bus
 * signals are turned into events with add, so live traffic enters by the same route as user
 * actions. Loads and searches hold request tickets, so a reply overtaken by a newer request is
 * dropped, while opening a conversation looks its row up again after its waits. The list can
 * change during a co_await, so an index or reference into m_conversations must not be carried
 * across one.
 */
#include "features/support_chat/presentation/support_bloc.h"

#include "features/support_chat/presentation/support_bloc_internal.h"
#include "features/support_chat/presentation/support_live_alerts.h"

#include <algorithm>

namespace brakenvale::support {

SupportBloc::SupportBloc(Dependencies deps, QObject* parent)
    : Bloc<SupportState, LoadSupportData, SearchSupportConversations, SelectSupportConversation,
           EnterSupportBulkSelectMode, ExitSupportBulkSelectMode, ToggleSupportBulkSelection,
           SelectAllSupportBulkSelection, ClearSupportBulkSelection, MarkSelectedSupportChatsRead,
           SendBulkSupportMessage, SendSupportMessage, EditSupportMessage, DeleteSupportMessage,
           SupportChatRealtimeMessage, SupportChatRealtimeReceipt, ClearSupportBanner>(SupportState{}, parent),
      m_deps(std::move(deps)) {
    // An empty std::function throws when called, and withSessionLogo calls sessionValue without a
    // test, so missing functions get neutral defaults here. prefetchLogos gets none because
    // prefetch tests it first.
    if (!m_deps.profileId)
        m_deps.profileId = [] { return qint64(0); };
    if (!m_deps.sessionValue)
        m_deps.sessionValue = [](const QString&) { return QString(); };
    if (!m_deps.clock)
        m_deps.clock = [] { return QDateTime::currentDateTimeUtc(); };
    // The lambdas hand back the coroutine's task instead of being coroutines themselves. Handlers
    // that wait take their event by value, so it lives in the coroutine frame after this call has
    // returned.
    on<LoadSupportData>([this](LoadSupportData e, Emit emit) { return onLoad(e, emit); });
    on<SearchSupportConversations>([this](SearchSupportConversations e, Emit emit) { return onSearch(e, emit); });
    on<SelectSupportConversation>([this](SelectSupportConversation e, Emit emit) { return onSelect(e, emit); });
    on<EnterSupportBulkSelectMode>([this](EnterSupportBulkSelectMode e, Emit emit) { onEnterBulk(e, emit); });
    on<ExitSupportBulkSelectMode>([this](ExitSupportBulkSelectMode, Emit emit) { onExitBulk(emit); });
    on<ToggleSupportBulkSelection>([this](ToggleSupportBulkSelection e, Emit emit) { onToggleBulk(e, emit); });
    on<SelectAllSupportBulkSelection>([this](SelectAllSupportBulkSelection, Emit emit) { onSelectAllBulk(emit); });
    on<ClearSupportBulkSelection>([this](ClearSupportBulkSelection, Emit emit) { onClearBulk(emit); });
    on<MarkSelectedSupportChatsRead>(
        [this](MarkSelectedSupportChatsRead, Emit emit) { return onMarkSelectedRead(emit); });
    on<SendBulkSupportMessage>([this](SendBulkSupportMessage e, Emit emit) { return onSendBulk(e, emit); });
    on<SendSupportMessage>([this](SendSupportMessage e, Emit emit) { return onSend(e, emit); });
    on<EditSupportMessage>([this](EditSupportMessage e, Emit emit) { return onEdit(e, emit); });
    on<DeleteSupportMessage>([this](DeleteSupportMessage e, Emit emit) { return onDelete(e, emit); });
    on<SupportChatRealtimeMessage>(
        [this](SupportChatRealtimeMessage e, Emit emit) { onRealtimeMessage(e.event, emit); });
    on<SupportChatRealtimeReceipt>([this](SupportChatRealtimeReceipt e, Emit emit) { onReceipt(e.receipt, emit); });
    // A state built without a banner argument has no banner, so publishing again is enough to
    // clear it. While loading or after a failed load nothing is emitted, which keeps that state in
    // place.
    on<ClearSupportBanner>([this](ClearSupportBanner, Emit emit) {
        if (state().isLoaded())
            emitLoaded(emit);
    });
    if (m_deps.bus) {
        m_messages = connect(m_deps.bus, &SupportChatRealtimeBus::messageEvent, this,
                             [this](const SupportChatWsEvent& event) { add(SupportChatRealtimeMessage{event}); });
        m_receipts = connect(m_deps.bus, &SupportChatRealtimeBus::receiptEvent, this,
                             [this](const SupportChatReceiptEvent& r) { add(SupportChatRealtimeReceipt{r}); });
    }
}

// QObject would cut these connections only in its own destructor, after the members of this class
// are gone, so they are cut here first. Disconnecting a second time after shutDown has no effect.
SupportBloc::~SupportBloc() {
    QObject::disconnect(m_messages);
    QObject::disconnect(m_receipts);
}

// The bus is cut off first, so no live event is added while the session is cleared and the bloc
// closes.
void SupportBloc::shutDown() {
    QObject::disconnect(m_messages);
    QObject::disconnect(m_receipts);
    if (m_deps.session)
        m_deps.session->clear();
    close();
}

bool SupportBloc::isAdministrator() const {
    return m_deps.repository && m_deps.repository->canEditDeleteOwnMessages();
}

// Finds a row by its list id or its server conversation id; the first match wins. The index holds
// only until the list is next sorted, merged or prepended to.
qsizetype SupportBloc::indexOf(const QString& key) const {
    // Rows not yet opened have an empty conversationId, so an empty key would otherwise match the
    // first of them.
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_conversations.size(); ++i) {
        const SupportConversationEntity& row = m_conversations.at(i);
        if (row.id == key || row.conversationId == key)
            return i;
    }
    return -1;
}

bool SupportBloc::isBulkSelectable(const QString& key) const {
    const qsizetype at = indexOf(key);
    return at >= 0 && m_conversations.at(at).peerProfileId >= 1 && !m_conversations.at(at).isAdminPool();
}

void SupportBloc::dismissAlerts(const QString& conversationId) {
    if (m_deps.alerts && !conversationId.trimmed().isEmpty())
        m_deps.alerts->dismissConversation(conversationId);
}

// Fills a blank logo from the session and leaves a row's own logo alone.
SupportConversationEntity SupportBloc::withSessionLogo(SupportConversationEntity row) const {
    if (!row.serverLogo.trimmed().isEmpty())
        return row;
    const QString logo = m_deps.sessionValue(QStringLiteral("brakenvale_server_logo")).trimmed();
    if (logo.isEmpty())
        return row;
    const QString serverId = m_deps.sessionValue(QStringLiteral("brakenvale_server_id")).trimmed();
    // The session's logo belongs to the session's server. With session server "8", a row of server
    // 7 stays blank, while a row of server 8, or one without a known server, takes the logo. An
    // empty session id also lets it through.
    if (row.serverId && *row.serverId > 0 && !serverId.isEmpty() && serverId != QString::number(*row.serverId))
        return row;
    row.serverLogo = logo;
    return row;
}

void SupportBloc::resort() {
    m_conversations = sortSupportConversations(std::move(m_conversations));
}

void SupportBloc::prefetch() {
    if (m_deps.prefetchLogos)
        m_deps.prefetchLogos(m_conversations);
}

// More than a copy: it may drop the selection, it updates the active session and the titles, and
// it counts banners. Call it only for a state that will be emitted.
SupportState SupportBloc::buildLoaded(std::optional<QString> banner, bool isError) {
    SupportState s;
    s.status = LoadStatus::loaded;
    s.conversations = m_conversations;
    const QString query = m_searchQuery.toLower();
    if (query.isEmpty()) {
        s.visibleConversations = m_conversations;
    } else {
        for (const SupportConversationEntity& row : m_conversations)
            if (row.name.toLower().contains(query) || row.username.toLower().contains(query) ||
                row.subtitle.toLower().contains(query) || row.role.toLower().contains(query))
                s.visibleConversations.append(row);
    }
    const SupportConversationEntity* selected = nullptr;
    if (m_selectedId) {
        // The selection must be among the visible rows, so a search that hides the open
        // conversation also deselects it. The pointer refers into s.visibleConversations, which
        // must not change before the session has been told.
        for (const SupportConversationEntity& row : s.visibleConversations)
            if (row.id == *m_selectedId)
                selected = &row;
        if (!selected)
            m_selectedId.reset();
    }
    if (m_deps.session) {
        if (selected)
            m_deps.session->setActive(selected->id, selected->conversationId);
        else
            m_deps.session->clear();
    }
    // The titles change only with the rows' names and ids: loads, searches and opened threads.
    if (m_deps.session && m_titlesDirty) {
        m_titlesDirty = false;
        QHash<QString, QString> titles;
        for (const SupportConversationEntity& row : m_conversations) {
            const QString title = row.displayTitle().trimmed();
            if (title.isEmpty())
                continue;
            // One title is stored under up to three keys, so a lookup works with whichever id is
            // at hand. A row with conversation "c9" and peer 42 is filed under "c9", its list id
            // and "peer_42".
            if (!row.conversationId.trimmed().isEmpty())
                titles.insert(row.conversationId.trimmed(), title);
            titles.insert(row.id, title);
            titles.insert(QStringLiteral("peer_") + QString::number(row.peerProfileId), title);
        }
        m_deps.session->upsertTitles(titles);
    }
    s.selectedConversationId = m_selectedId;
    if (banner) {
        s.bannerMessage = banner;
        s.bannerIsError = isError;
        // The first banner gets 1. The count lives in the member because each state is built from
        // scratch, and a state without a banner carries 0.
        s.bannerVersion = ++m_bannerVersion;
    }
    s.isBulkSelectMode = m_bulkMode;
    s.bulkSelectedIds = m_bulkSelected;
    s.isBulkSending = m_bulkSending;
    s.isMarkingRead = m_markingRead;
    return s;
}

// The activity test comes before buildLoaded, so a finished emitter causes none of its side
// effects, such as a dropped selection or a counted banner.
void SupportBloc::emitLoaded(const Emit& emit, std::optional<QString> banner, bool isError) {
    if (emit.isActive())
        emit(buildLoaded(std::move(banner), isError));
}

void SupportBloc::emitBanner(const Emit& emit, QString banner, bool isError, bool byEarlierPress) {
    if (!emit.isActive())
        return;
    SupportState next = buildLoaded(std::move(banner), isError);
    next.bannerByEarlierPress = byEarlierPress;
    emit(next);
}

// Shows the failure as an error banner over the loaded list, so the rows stay on screen. Only
// onLoad uses the separate failure state.
void SupportBloc::emitFailure(const Emit& emit, const Failure& failure) {
    emitLoaded(emit, failureText(failure), true);
}

QCoro::Task<> SupportBloc::onLoad(LoadSupportData event, Emit emit) {
    // A default state has the loading status, so a normal load blanks the screen at once; a silent
    // one leaves the present state up until the reply.
    if (!event.silent)
        emit(SupportState{});
    const RequestTicket ticket = m_loads.begin();
    auto reading = m_deps.repository->getSupportContacts(QString());
    const Result<QList<SupportConversationEntity>> fresh = co_await reading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (fresh.isFailure()) {
        SupportState error;
        error.status = LoadStatus::failure;
        error.errorMessage = failureText(fresh.failure());
        emit(error);
        co_return;
    }
    QList<SupportConversationEntity> rows;
    rows.reserve(fresh.value().size());
    for (const SupportConversationEntity& row : fresh.value())
        rows.append(withSessionLogo(row));
    // The merge reads m_conversations after the wait, so changes made to the held rows during the
    // request are taken into account.
    m_conversations = sortSupportConversations(mergeSupportConversations(rows, m_conversations, m_readAckedIds));
    m_titlesDirty = true;
    // A normal load closes the open conversation. A silent one keeps it as long as its row
    // survived the merge.
    if (!event.silent || (m_selectedId && indexOf(*m_selectedId) < 0))
        m_selectedId.reset();
    emitLoaded(emit);
    prefetch();
}

// Answers in two steps: the held rows are filtered at once, then the server's matches are merged
// in and the filter runs again.
QCoro::Task<> SupportBloc::onSearch(SearchSupportConversations event, Emit emit) {
    // Must be read before emitLoaded, which itself publishes a loaded state and would let the test
    // below pass before the first load.
    const bool wasLoaded = state().isLoaded();
    m_searchQuery = event.query.trimmed();
    emitLoaded(emit);
    if (!wasLoaded || m_searchQuery.isEmpty())
        co_return;
    const RequestTicket ticket = m_searches.begin();
    auto searching = m_deps.repository->getSupportContacts(m_searchQuery);
    const Result<QList<SupportConversationEntity>> found = co_await searching;
    // A failed search shows no banner; the local matches already published simply stay.
    if (!ticket.isCurrent() || !emit.isActive() || found.isFailure())
        co_return;
    // QHash keeps no order, so the peers' sequence is held beside it. Held peers 5 and 9 with
    // found peers 9 and 12 give 5, 9, 12, where 9 is merged. Unlike a load, a search keeps held
    // rows that the reply lacks.
    QList<qint64> order;
    QHash<qint64, SupportConversationEntity> byPeer;
    for (const SupportConversationEntity& row : m_conversations) {
        if (!byPeer.contains(row.peerProfileId))
            order.append(row.peerProfileId);
        byPeer.insert(row.peerProfileId, row);
    }
    for (const SupportConversationEntity& result : found.value()) {
        const SupportConversationEntity row = withSessionLogo(result);
        const auto held = byPeer.constFind(row.peerProfileId);
        if (held == byPeer.constEnd()) {
            order.append(row.peerProfileId);
            byPeer.insert(row.peerProfileId, row);
        } else {
            byPeer.insert(row.peerProfileId, mergeSupportConversation(row, *held, m_readAckedIds));
        }
    }
    QList<SupportConversationEntity> rows;
    rows.reserve(order.size());
    for (const qint64 peer : order)
        rows.append(byPeer.value(peer));
    m_conversations = sortSupportConversations(std::move(rows));
    m_titlesDirty = true;
    emitLoaded(emit);
    prefetch();
}

QCoro::Task<> SupportBloc::onSelect(SelectSupportConversation event, Emit emit) {
    // In bulk mode a press ticks the row instead of opening it, and goes through add so that it is
    // handled as a toggle event of its own.
    if (m_bulkMode) {
        add(ToggleSupportBulkSelection{event.conversationId});
        co_return;
    }
    m_selectedId = event.conversationId;
    qsizetype at = indexOf(event.conversationId);
    // With no such row, buildLoaded finds nothing to match the new selection and resets it, so
    // this publishes a list with nothing open.
    if (at < 0) {
        emitLoaded(emit);
        co_return;
    }
    SupportConversationEntity row = m_conversations.at(at);
    if (!row.conversationId.trimmed().isEmpty())
        dismissAlerts(row.conversationId);
    // Published before any request, so the loading mark and the cleared unread count show at once.
    // Lists are implicitly shared, so writing here detaches from the copies in states already
    // emitted.
    row.isLoadingMessages = true;
    row.unreadCount = 0;
    m_conversations[at] = row;
    emitLoaded(emit);
    QString listId = row.id;
    // A contact without a server conversation has to be opened first, since the messages are
    // requested by conversation id.
    if (row.conversationId.trimmed().isEmpty()) {
        auto opening = m_deps.repository->openConversation(row.isAdminPool(), row.peerProfileId);
        const Result<SupportConversationEntity> opened = co_await opening;
        if (!emit.isActive())
            co_return;
        const qsizetype now = indexOf(event.conversationId);
        if (opened.isFailure()) {
            if (now >= 0)
                m_conversations[now].isLoadingMessages = false;
            emitFailure(emit, opened.failure());
            co_return;
        }
        // If the row left the list during the wait, the copy taken beforehand stands in and is put
        // back at the front below.
        SupportConversationEntity held = now >= 0 ? m_conversations.at(now) : row;
        const SupportConversationEntity& thread = opened.value();
        held.conversationId = thread.conversationId;
        held.id = SupportConversationEntity::listIdFor(thread.conversationId, held.peerProfileId);
        held.isAdminDeskThread = held.isAdminDeskThread || thread.isAdminDeskThread;
        // Server details from the opened thread only fill gaps; what the row already knows wins.
        if (!held.serverId)
            held.serverId = thread.serverId;
        if (held.serverName.trimmed().isEmpty())
            held.serverName = thread.serverName;
        if (held.serverLogo.trimmed().isEmpty())
            held.serverLogo = thread.serverLogo;
        // The row's list id may just have changed, and a selection left on the old id would be
        // dropped by buildLoaded. The test leaves a choice made during the wait alone.
        if (m_selectedId == event.conversationId)
            m_selectedId = held.id;
        if (now >= 0)
            m_conversations[now] = held;
        else
            m_conversations.prepend(held);
        listId = held.id;
        row = held;
        m_titlesDirty = true;
    }
    const QString conversationId = row.conversationId.trimmed();
    auto reading = m_deps.repository->getMessages(conversationId);
    const Result<QList<SupportMessageEntity>> messages = co_await reading;
    if (!emit.isActive())
        co_return;
    // The reply belongs to the conversation it was asked for, wherever the list has moved it.
    at = indexOf(listId);
    if (messages.isFailure()) {
        if (at >= 0)
            m_conversations[at].isLoadingMessages = false;
        emitFailure(emit, messages.failure());
        co_return;
    }
    std::optional<QString> lastIncoming;
    // If the row is gone the messages are discarded, but the acknowledgement below is still sent.
    if (at >= 0) {
        SupportConversationEntity& held = m_conversations[at];
        held.messages = messages.value();
        held.isLoadingMessages = false;
        held.unreadCount = 0;
        // Messages come oldest first, so the last one supplies the preview and the time. An empty
        // conversation keeps its former subtitle and lastAt.
        if (!held.messages.isEmpty()) {
            held.subtitle = supportConversationPreview(held.messages.last());
            held.lastAt = held.messages.last().createdAt;
        }
        emitLoaded(emit);
    }
    // Walks back to the newest message from the other side: for incoming a, incoming b, own c it
    // picks b. With own messages only, no id is passed on.
    for (auto it = messages.value().crbegin(); it != messages.value().crend(); ++it)
        if (!it->isSentByCurrentUser) {
            lastIncoming = it->id;
            break;
        }
    auto acknowledging = acknowledgeOpened(conversationId, lastIncoming);
    co_await acknowledging;
}

// Reports delivery, then reading, one after the other. Both results are ignored: a failure raises
// no banner, and the read request goes out even when the delivery one failed.
QCoro::Task<> SupportBloc::acknowledgeOpened(QString conversationId, std::optional<QString> messageId) {
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        co_return;
    dismissAlerts(id);
    // This copy keeps the repository alive through both waits, and from here on the coroutine uses
    // only its own locals and parameters.
    std::shared_ptr<SupportRepository> repository = m_deps.repository;
    auto delivered = repository->markConversationDelivered(id, messageId);
    [[maybe_unused]] const Result<Unit> deliveredDone = co_await delivered;
    auto read = repository->markConversationRead(id);
    [[maybe_unused]] const Result<Unit> readDone = co_await read;
}

} // namespace brakenvale::support
