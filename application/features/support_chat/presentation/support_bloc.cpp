#include "features/support_chat/presentation/support_bloc.h"

#include "features/support_chat/presentation/support_live_alerts.h"

#include <algorithm>
#include <vector>

namespace brakenvale::support {

namespace {

// Live message ids remembered for the conversations not on screen (so that a repeated live
// message counts once); the set is emptied when it grows past this.
constexpr qsizetype kSeenLiveLimit = 10'000;

QString failureText(const Failure& failure) {
    const QString text = failure.message().trimmed();
    return text.isEmpty() ? QStringLiteral("Something went wrong.") : text;
}

QDateTime activityOf(const SupportConversationEntity& row) {
    if (row.lastAt)
        return *row.lastAt;
    if (!row.messages.isEmpty())
        return row.messages.last().createdAt;
    return QDateTime::fromMSecsSinceEpoch(0);
}

bool isMessageValid(const SupportMessageEntity& m) {
    if (!m.text.trimmed().isEmpty())
        return true;
    if (m.type == SupportMessageType::text)
        return false;
    return !m.attachmentPath.value_or(QString()).trimmed().isEmpty() ||
           !m.attachmentName.value_or(QString()).trimmed().isEmpty();
}

bool isEditableType(SupportMessageType type) {
    switch (type) {
    case SupportMessageType::text:
    case SupportMessageType::document:
    case SupportMessageType::image:
    case SupportMessageType::video:
    case SupportMessageType::audioFile:
    case SupportMessageType::cameraImage:
        return true;
    default:
        return false;
    }
}

qsizetype messageIndex(const SupportConversationEntity& row, const QString& id) {
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < row.messages.size(); ++i)
        if (row.messages.at(i).id == id)
            return i;
    return -1;
}

QString mediaCaption(const SupportMessageEntity& m) {
    if (m.type == SupportMessageType::voiceNote || m.type == SupportMessageType::sticker)
        return QString();
    return m.text.trimmed();
}

// The conversation's preview from its newest message that is not deleted.
void refreshPreview(SupportConversationEntity& row) {
    for (auto it = row.messages.crbegin(); it != row.messages.crend(); ++it) {
        if (it->isDeleted)
            continue;
        row.subtitle = supportConversationPreview(*it);
        row.lastAt = it->createdAt;
        return;
    }
    row.subtitle = row.role.isEmpty() ? QStringLiteral("Tap to chat") : row.role;
}

bool isAcked(const QSet<QString>& acked, const SupportConversationEntity& row) {
    const QString conversation = row.conversationId.trimmed();
    return (!conversation.isEmpty() && acked.contains(conversation)) || acked.contains(row.id);
}

void forget(QSet<QString>& acked, const SupportConversationEntity& row) {
    acked.remove(row.conversationId.trimmed());
    acked.remove(row.id);
}

// The fresh row with what the held row knows better.
SupportConversationEntity mergeOne(const SupportConversationEntity& f, const SupportConversationEntity& h,
                                   QSet<QString>& acked) {
    SupportConversationEntity out = f;
    const bool heldNewer = h.lastAt && (!f.lastAt || *f.lastAt < *h.lastAt);
    if (heldNewer || (isSupportRoleOnlySubtitle(f, f.subtitle) && !isSupportRoleOnlySubtitle(h, h.subtitle))) {
        out.subtitle = h.subtitle;
        out.lastAt = h.lastAt;
    }
    out.messages = h.messages.isEmpty() ? f.messages : h.messages;
    out.isLoadingMessages = h.isLoadingMessages;
    if (heldNewer) {
        out.unreadCount = h.unreadCount;
    } else if (!isAcked(acked, f) && !isAcked(acked, h)) {
        out.unreadCount = std::max(f.unreadCount, h.unreadCount);
    } else if (f.lastAt && (!h.lastAt || *h.lastAt < *f.lastAt) && f.unreadCount > 0) {
        // The server has news after the read this holder applied.
        forget(acked, f);
        forget(acked, h);
        out.unreadCount = f.unreadCount;
    } else {
        out.unreadCount = 0;
    }
    out.conversationId = !f.conversationId.trimmed().isEmpty() ? f.conversationId : h.conversationId;
    out.id = f.conversationId.trimmed().isEmpty() && !h.conversationId.trimmed().isEmpty() ? h.id : f.id;
    out.serverId = f.serverId ? f.serverId : h.serverId;
    out.serverName = !f.serverName.trimmed().isEmpty() ? f.serverName : h.serverName;
    out.serverLogo = !f.serverLogo.trimmed().isEmpty() ? f.serverLogo : h.serverLogo;
    out.isAdminDeskThread = f.isAdminDeskThread || h.isAdminDeskThread;
    return out;
}

} // namespace

bool isSupportRoleOnlySubtitle(const SupportConversationEntity& row, const QString& subtitle) {
    // Compared without case and without copies: this runs for every row of every load.
    static constexpr QLatin1StringView roleTexts[] = {
        QLatin1StringView("tap to chat"), QLatin1StringView("admin support desk"),
        QLatin1StringView("shared desk"), QLatin1StringView("client"),
        QLatin1StringView("master"),      QLatin1StringView("sub_master"),
        QLatin1StringView("admin"),       QLatin1StringView("super_admin"),
        QLatin1StringView("admin_pool")};
    const QStringView s = QStringView(subtitle).trimmed();
    if (s.isEmpty() || s.compare(QStringView(row.role).trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    return std::any_of(std::begin(roleTexts), std::end(roleTexts),
                       [s](QLatin1StringView text) { return s.compare(text, Qt::CaseInsensitive) == 0; });
}

QList<SupportConversationEntity> sortSupportConversations(QList<SupportConversationEntity> list) {
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.emplace_back(activityOf(list.at(i)).toMSecsSinceEpoch(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<SupportConversationEntity> out;
    out.reserve(list.size());
    for (const auto& key : keys)
        out.append(std::move(list[key.second]));
    return out;
}

QList<SupportConversationEntity> mergeSupportConversations(const QList<SupportConversationEntity>& fresh,
                                                           const QList<SupportConversationEntity>& held,
                                                           QSet<QString>& readAckedIds) {
    if (held.isEmpty())
        return fresh;
    QHash<QString, qsizetype> byId;
    QHash<QString, qsizetype> byConversation;
    QHash<qint64, qsizetype> byPeer;
    for (qsizetype i = held.size() - 1; i >= 0; --i) {
        const SupportConversationEntity& row = held.at(i);
        byId.insert(row.id, i);
        if (!row.conversationId.trimmed().isEmpty())
            byConversation.insert(row.conversationId.trimmed(), i);
        if (row.peerProfileId != 0)
            byPeer.insert(row.peerProfileId, i);
    }
    QList<SupportConversationEntity> out;
    out.reserve(fresh.size());
    for (const SupportConversationEntity& row : fresh) {
        qsizetype at = byId.value(row.id, -1);
        if (at < 0 && !row.conversationId.trimmed().isEmpty())
            at = byConversation.value(row.conversationId.trimmed(), -1);
        if (at < 0 && row.peerProfileId != 0)
            at = byPeer.value(row.peerProfileId, -1);
        out.append(at < 0 ? row : mergeOne(row, held.at(at), readAckedIds));
    }
    return out;
}

SupportBloc::SupportBloc(Dependencies deps, QObject* parent)
    : Bloc<SupportState, LoadSupportData, SearchSupportConversations, SelectSupportConversation,
           EnterSupportBulkSelectMode, ExitSupportBulkSelectMode, ToggleSupportBulkSelection,
           SelectAllSupportBulkSelection, ClearSupportBulkSelection, MarkSelectedSupportChatsRead,
           SendBulkSupportMessage, SendSupportMessage, EditSupportMessage, DeleteSupportMessage,
           SupportChatRealtimeMessage, SupportChatRealtimeReceipt, ClearSupportBanner>(SupportState{}, parent),
      m_deps(std::move(deps)) {
    if (!m_deps.profileId)
        m_deps.profileId = [] { return qint64(0); };
    if (!m_deps.sessionValue)
        m_deps.sessionValue = [](const QString&) { return QString(); };
    if (!m_deps.clock)
        m_deps.clock = [] { return QDateTime::currentDateTimeUtc(); };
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

SupportBloc::~SupportBloc() {
    QObject::disconnect(m_messages);
    QObject::disconnect(m_receipts);
}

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

qsizetype SupportBloc::indexOf(const QString& key) const {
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

SupportConversationEntity SupportBloc::withSessionLogo(SupportConversationEntity row) const {
    if (!row.serverLogo.trimmed().isEmpty())
        return row;
    const QString logo = m_deps.sessionValue(QStringLiteral("brakenvale_server_logo")).trimmed();
    if (logo.isEmpty())
        return row;
    const QString serverId = m_deps.sessionValue(QStringLiteral("brakenvale_server_id")).trimmed();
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

SupportState SupportBloc::buildLoaded(std::optional<QString> banner, bool isError) {
    SupportState s;
    s.kind = SupportState::Kind::loaded;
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
        s.bannerVersion = ++m_bannerVersion;
    }
    s.isBulkSelectMode = m_bulkMode;
    s.bulkSelectedIds = m_bulkSelected;
    s.isBulkSending = m_bulkSending;
    s.isMarkingRead = m_markingRead;
    return s;
}

void SupportBloc::emitLoaded(const Emit& emit, std::optional<QString> banner, bool isError) {
    if (emit.isActive())
        emit(buildLoaded(std::move(banner), isError));
}

void SupportBloc::emitFailure(const Emit& emit, const Failure& failure) {
    emitLoaded(emit, failureText(failure), true);
}

QCoro::Task<> SupportBloc::onLoad(LoadSupportData event, Emit emit) {
    if (!event.silent)
        emit(SupportState{});
    const RequestTicket ticket = m_loads.begin();
    auto reading = m_deps.repository->getSupportContacts(QString());
    const Result<QList<SupportConversationEntity>> fresh = co_await reading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (fresh.isFailure()) {
        SupportState error;
        error.kind = SupportState::Kind::error;
        error.errorMessage = failureText(fresh.failure());
        emit(error);
        co_return;
    }
    QList<SupportConversationEntity> rows;
    rows.reserve(fresh.value().size());
    for (const SupportConversationEntity& row : fresh.value())
        rows.append(withSessionLogo(row));
    m_conversations = sortSupportConversations(mergeSupportConversations(rows, m_conversations, m_readAckedIds));
    m_titlesDirty = true;
    if (!event.silent || (m_selectedId && indexOf(*m_selectedId) < 0))
        m_selectedId.reset();
    emitLoaded(emit);
    prefetch();
}

QCoro::Task<> SupportBloc::onSearch(SearchSupportConversations event, Emit emit) {
    const bool wasLoaded = state().isLoaded();
    m_searchQuery = event.query.trimmed();
    emitLoaded(emit);
    if (!wasLoaded || m_searchQuery.isEmpty())
        co_return;
    const RequestTicket ticket = m_searches.begin();
    auto searching = m_deps.repository->getSupportContacts(m_searchQuery);
    const Result<QList<SupportConversationEntity>> found = co_await searching;
    if (!ticket.isCurrent() || !emit.isActive() || found.isFailure())
        co_return;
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
            byPeer.insert(row.peerProfileId, mergeOne(row, *held, m_readAckedIds));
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
    if (m_bulkMode) {
        add(ToggleSupportBulkSelection{event.conversationId});
        co_return;
    }
    m_selectedId = event.conversationId;
    qsizetype at = indexOf(event.conversationId);
    if (at < 0) {
        emitLoaded(emit);
        co_return;
    }
    SupportConversationEntity row = m_conversations.at(at);
    if (!row.conversationId.trimmed().isEmpty())
        dismissAlerts(row.conversationId);
    row.isLoadingMessages = true;
    row.unreadCount = 0;
    m_conversations[at] = row;
    emitLoaded(emit);
    QString listId = row.id;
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
        SupportConversationEntity held = now >= 0 ? m_conversations.at(now) : row;
        const SupportConversationEntity& thread = opened.value();
        held.conversationId = thread.conversationId;
        held.id = SupportConversationEntity::listIdFor(thread.conversationId, held.peerProfileId);
        held.isAdminDeskThread = held.isAdminDeskThread || thread.isAdminDeskThread;
        if (!held.serverId)
            held.serverId = thread.serverId;
        if (held.serverName.trimmed().isEmpty())
            held.serverName = thread.serverName;
        if (held.serverLogo.trimmed().isEmpty())
            held.serverLogo = thread.serverLogo;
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
    if (at >= 0) {
        SupportConversationEntity& held = m_conversations[at];
        held.messages = messages.value();
        held.isLoadingMessages = false;
        held.unreadCount = 0;
        if (!held.messages.isEmpty()) {
            held.subtitle = supportConversationPreview(held.messages.last());
            held.lastAt = held.messages.last().createdAt;
        }
        emitLoaded(emit);
    }
    for (auto it = messages.value().crbegin(); it != messages.value().crend(); ++it)
        if (!it->isSentByCurrentUser) {
            lastIncoming = it->id;
            break;
        }
    auto acknowledging = acknowledgeOpened(conversationId, lastIncoming);
    co_await acknowledging;
}

QCoro::Task<> SupportBloc::acknowledgeOpened(QString conversationId, std::optional<QString> messageId) {
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        co_return;
    dismissAlerts(id);
    std::shared_ptr<SupportRepository> repository = m_deps.repository;
    auto delivered = repository->markConversationDelivered(id, messageId);
    [[maybe_unused]] const Result<Unit> deliveredDone = co_await delivered;
    auto read = repository->markConversationRead(id);
    [[maybe_unused]] const Result<Unit> readDone = co_await read;
}

void SupportBloc::onRealtimeMessage(const SupportChatWsEvent& event, const Emit& emit) {
    const SupportMessageEntity message = supportEventMessage(event, m_deps.profileId());
    if (event.kind == SupportChatWsKind::edited || event.kind == SupportChatWsKind::deleted) {
        onRemoteMutation(event, message, emit);
        return;
    }
    const QString key = event.conversationId.trimmed();
    if (key.isEmpty())
        return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_conversations.size() && at < 0; ++i) {
        const SupportConversationEntity& row = m_conversations.at(i);
        if (row.conversationId == key || row.id == key ||
            (row.peerProfileId != 0 &&
             (row.peerProfileId == event.senderProfileId || row.peerProfileId == event.recipientProfileId)))
            at = i;
    }
    if (at < 0) {
        add(LoadSupportData{true});
        return;
    }
    SupportConversationEntity& row = m_conversations[at];
    const QString selected = m_selectedId.value_or(QString()).trimmed();
    const bool open =
        !selected.isEmpty() && (selected == row.id || selected == key ||
                                (!row.conversationId.trimmed().isEmpty() && selected == row.conversationId.trimmed()));
    const QString seenKey = key + u'\n' + message.id;
    if (messageIndex(row, message.id) >= 0 || (!message.id.isEmpty() && !open && m_seenLiveIds.contains(seenKey))) {
        if (open || message.isSentByCurrentUser)
            return;
        row.subtitle = supportConversationPreview(message);
        row.lastAt = message.createdAt;
        resort();
        emitLoaded(emit);
        return;
    }
    if (!message.id.isEmpty()) {
        if (m_seenLiveIds.size() > kSeenLiveLimit)
            m_seenLiveIds.clear();
        m_seenLiveIds.insert(seenKey);
    }
    row.messages.removeIf([&message](const SupportMessageEntity& m) {
        return m.isSending && m.isSentByCurrentUser && m.text == message.text && m.type == message.type;
    });
    if (open)
        row.messages.append(message);
    if (open)
        row.unreadCount = 0;
    else if (!message.isSentByCurrentUser)
        row.unreadCount += 1;
    if (row.id != key || row.conversationId != key)
        m_titlesDirty = true;
    row.id = key;
    row.conversationId = key;
    row.subtitle = supportConversationPreview(message);
    row.lastAt = message.createdAt;
    if (open) {
        m_selectedId = key;
        std::optional<QString> incoming;
        if (!message.isSentByCurrentUser)
            incoming = message.id;
        [[maybe_unused]] auto acknowledging = acknowledgeOpened(key, incoming);
    }
    resort();
    emitLoaded(emit);
}

void SupportBloc::onRemoteMutation(const SupportChatWsEvent& event, const SupportMessageEntity& message,
                                   const Emit& emit) {
    const QString key = message.id.trimmed();
    if (key.isEmpty())
        return;
    const QString conversation = event.conversationId.trimmed();
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_conversations.size() && at < 0; ++i) {
        const SupportConversationEntity& row = m_conversations.at(i);
        if ((!conversation.isEmpty() && (row.conversationId == conversation || row.id == conversation)) ||
            messageIndex(row, key) >= 0)
            at = i;
    }
    if (at < 0)
        return;
    SupportConversationEntity& row = m_conversations[at];
    const bool deletion = event.kind == SupportChatWsKind::deleted;
    const qsizetype index = messageIndex(row, key);
    if (index < 0) {
        if (!deletion)
            return;
        row.subtitle = QStringLiteral("Message deleted");
        row.lastAt = message.createdAt;
        resort();
        emitLoaded(emit);
        return;
    }
    SupportMessageEntity& held = row.messages[index];
    if (deletion || message.isDeleted) {
        held.isDeleted = true;
        held.text.clear();
    } else {
        held.text = message.text;
        held.editedAt = message.editedAt ? message.editedAt : std::optional<QDateTime>(m_deps.clock());
        held.isDeleted = false;
    }
    refreshPreview(row);
    resort();
    emitLoaded(emit);
}

void SupportBloc::onReceipt(const SupportChatReceiptEvent& receipt, const Emit& emit) {
    const QString key = receipt.conversationId.trimmed();
    const qsizetype at = indexOf(key);
    if (at < 0)
        return;
    const bool read = receipt.status.trimmed().toLower() == u"read";
    const SupportMessageDeliveryStatus status =
        read ? SupportMessageDeliveryStatus::read : SupportMessageDeliveryStatus::delivered;
    const std::optional<QDateTime> cutOff =
        read ? (receipt.lastReadAt ? receipt.lastReadAt : receipt.lastDeliveredAt) : receipt.lastDeliveredAt;
    for (SupportMessageEntity& m : m_conversations[at].messages) {
        if (!m.isSentByCurrentUser || m.isSending || m.sendFailed)
            continue;
        if (cutOff && m.createdAt > *cutOff)
            continue;
        if (m.deliveryStatus < status)
            m.deliveryStatus = status;
    }
    emitLoaded(emit);
}

// Message actions.

QCoro::Task<> SupportBloc::onSend(SendSupportMessage event, Emit emit) {
    if (m_bulkMode) {
        add(SendBulkSupportMessage{event.message});
        co_return;
    }
    if (!m_selectedId || !isMessageValid(event.message))
        co_return;
    qsizetype at = indexOf(*m_selectedId);
    if (at < 0)
        co_return;
    const QString localId = event.message.id;
    // A repeated press of one message sends it once; only a failed copy may go again.
    const qsizetype existing = messageIndex(m_conversations.at(at), localId);
    if (m_sentLocalIds.contains(localId) || (existing >= 0 && !m_conversations.at(at).messages.at(existing).sendFailed))
        co_return;
    if (!localId.isEmpty())
        m_sentLocalIds.insert(localId);
    SupportMessageEntity optimistic = event.message;
    optimistic.isSentByCurrentUser = true;
    optimistic.isSending = true;
    optimistic.sendFailed = false;
    optimistic.deliveryStatus = SupportMessageDeliveryStatus::sending;
    SupportConversationEntity& row = m_conversations[at];
    if (existing >= 0)
        row.messages.removeAt(existing);
    row.messages.append(optimistic);
    row.subtitle = supportConversationPreview(optimistic);
    row.lastAt = optimistic.createdAt;
    row.unreadCount = 0;
    const QString listId = row.id;
    const QString conversationId = row.conversationId.trimmed();
    const qint64 peer = row.isAdminPool() ? 0 : row.peerProfileId;
    resort();
    emitLoaded(emit);

    Result<SupportMessageEntity> sent = ServerFailure(QString());
    if (optimistic.type == SupportMessageType::text) {
        std::optional<QString> target;
        if (!conversationId.isEmpty())
            target = conversationId;
        auto sending = m_deps.repository->sendTextMessage(optimistic.text.trimmed(), peer, target, optimistic.mentions);
        sent = co_await sending;
    } else {
        SupportMediaSend media;
        media.caption = mediaCaption(optimistic);
        media.durationMs = optimistic.durationMs;
        media.path = optimistic.attachmentPath.value_or(QString());
        media.fileName = optimistic.attachmentName;
        media.peerProfileId = peer;
        media.type = optimistic.type;
        if (!conversationId.isEmpty())
            media.conversationId = conversationId;
        auto sending = m_deps.repository->sendMediaMessage(media);
        sent = co_await sending;
    }
    if (!emit.isActive())
        co_return;
    // The reply goes to the conversation that holds the copy, wherever the list moved it.
    qsizetype target = -1;
    for (qsizetype i = 0; i < m_conversations.size() && target < 0; ++i)
        if (messageIndex(m_conversations.at(i), localId) >= 0)
            target = i;
    if (target < 0)
        target = indexOf(conversationId.isEmpty() ? listId : conversationId);
    if (sent.isFailure()) {
        m_sentLocalIds.remove(localId);
        if (target >= 0) {
            const qsizetype index = messageIndex(m_conversations.at(target), localId);
            if (index >= 0) {
                m_conversations[target].messages[index].isSending = false;
                m_conversations[target].messages[index].sendFailed = true;
            }
        }
        emitFailure(emit, sent.failure());
        co_return;
    }
    SupportMessageEntity stored = sent.value();
    if (!stored.attachmentPath)
        stored.attachmentPath = optimistic.attachmentPath;
    if (stored.deliveryStatus == SupportMessageDeliveryStatus::sending)
        stored.deliveryStatus = SupportMessageDeliveryStatus::sent;
    stored.isSending = false;
    stored.sendFailed = false;
    if (target >= 0) {
        SupportConversationEntity& held = m_conversations[target];
        const qsizetype index = messageIndex(held, localId);
        if (index >= 0) {
            // A live copy that came first stays the only copy.
            if (messageIndex(held, stored.id) >= 0 && stored.id != localId)
                held.messages.removeAt(index);
            else
                held.messages[index] = stored;
        }
        held.subtitle = supportConversationPreview(stored);
        held.lastAt = stored.createdAt;
    }
    resort();
    emitLoaded(emit);
}

QCoro::Task<> SupportBloc::onEdit(EditSupportMessage event, Emit emit) {
    const QString id = event.messageId.trimmed();
    const QString text = event.text.trimmed();
    if (!isAdministrator() || id.isEmpty() || text.isEmpty() || !m_selectedId)
        co_return;
    const qsizetype at = indexOf(*m_selectedId);
    if (at < 0)
        co_return;
    const qsizetype index = messageIndex(m_conversations.at(at), id);
    if (index < 0)
        co_return;
    const SupportMessageEntity before = m_conversations.at(at).messages.at(index);
    if (!before.isSentByCurrentUser || before.isDeleted || before.isSending || before.sendFailed ||
        !isEditableType(before.type))
        co_return;
    const QString listId = m_conversations.at(at).id;
    m_conversations[at].messages[index].text = text;
    m_conversations[at].messages[index].editedAt = m_deps.clock();
    emitLoaded(emit);
    auto editing = m_deps.repository->editMessage(text, id);
    const Result<SupportMessageEntity> edited = co_await editing;
    if (!emit.isActive())
        co_return;
    const qsizetype now = indexOf(listId);
    const qsizetype held = now >= 0 ? messageIndex(m_conversations.at(now), id) : -1;
    if (edited.isFailure()) {
        if (held >= 0)
            m_conversations[now].messages[held] = before;
        emitFailure(emit, edited.failure());
        co_return;
    }
    if (held >= 0) {
        SupportMessageEntity after = before;
        after.text = edited.value().text;
        after.editedAt = edited.value().editedAt ? edited.value().editedAt : std::optional<QDateTime>(m_deps.clock());
        after.isDeleted = false;
        m_conversations[now].messages[held] = after;
        refreshPreview(m_conversations[now]);
        resort();
    }
    emitLoaded(emit);
}

QCoro::Task<> SupportBloc::onDelete(DeleteSupportMessage event, Emit emit) {
    const QString id = event.messageId.trimmed();
    if (!isAdministrator() || id.isEmpty() || !m_selectedId)
        co_return;
    const qsizetype at = indexOf(*m_selectedId);
    if (at < 0)
        co_return;
    const qsizetype index = messageIndex(m_conversations.at(at), id);
    if (index < 0)
        co_return;
    const SupportMessageEntity before = m_conversations.at(at).messages.at(index);
    if (!before.isSentByCurrentUser || before.isDeleted || before.isSending)
        co_return;
    const QString listId = m_conversations.at(at).id;
    m_conversations[at].messages[index].isDeleted = true;
    m_conversations[at].messages[index].text.clear();
    refreshPreview(m_conversations[at]);
    resort();
    emitLoaded(emit);
    auto deleting = m_deps.repository->deleteMessage(id);
    const Result<SupportMessageEntity> deleted = co_await deleting;
    if (!emit.isActive())
        co_return;
    const qsizetype now = indexOf(listId);
    const qsizetype held = now >= 0 ? messageIndex(m_conversations.at(now), id) : -1;
    if (held >= 0) {
        SupportMessageEntity after = before;
        if (deleted.isOk()) {
            after.isDeleted = true;
            after.text.clear();
            after.editedAt = deleted.value().editedAt;
        }
        m_conversations[now].messages[held] = after;
        refreshPreview(m_conversations[now]);
        resort();
    }
    if (deleted.isFailure())
        emitFailure(emit, deleted.failure());
    else
        emitLoaded(emit);
}

// Multi-select and bulk operations, for administrators.

void SupportBloc::onEnterBulk(const EnterSupportBulkSelectMode& event, const Emit& emit) {
    if (!isAdministrator())
        return;
    m_bulkMode = true;
    m_selectedId.reset();
    m_bulkSelected.clear();
    const QString first = event.initialConversationId.value_or(QString()).trimmed();
    if (!first.isEmpty() && isBulkSelectable(first))
        m_bulkSelected.append(first);
    emitLoaded(emit);
}

void SupportBloc::onExitBulk(const Emit& emit) {
    m_bulkMode = false;
    m_bulkSelected.clear();
    m_bulkSending = false;
    emitLoaded(emit);
}

void SupportBloc::onToggleBulk(const ToggleSupportBulkSelection& event, const Emit& emit) {
    if (!m_bulkMode || !isAdministrator() || m_bulkSending || m_markingRead)
        return;
    const QString id = event.conversationId.trimmed();
    if (id.isEmpty() || !isBulkSelectable(id))
        return;
    if (m_bulkSelected.contains(id))
        m_bulkSelected.removeAll(id);
    else
        m_bulkSelected.append(id);
    emitLoaded(emit);
}

void SupportBloc::onSelectAllBulk(const Emit& emit) {
    if (!m_bulkMode || !isAdministrator() || m_bulkSending || m_markingRead)
        return;
    const SupportState visible = buildLoaded();
    for (const SupportConversationEntity& row : visible.visibleConversations)
        if (row.peerProfileId >= 1 && !row.isAdminPool() && !m_bulkSelected.contains(row.id))
            m_bulkSelected.append(row.id);
    emitLoaded(emit);
}

void SupportBloc::onClearBulk(const Emit& emit) {
    if (!m_bulkMode)
        return;
    m_bulkSelected.clear();
    emitLoaded(emit);
}

QCoro::Task<> SupportBloc::onSendBulk(SendBulkSupportMessage event, Emit emit) {
    if (!isAdministrator() || !m_bulkMode || m_bulkSelected.isEmpty() || !isMessageValid(event.message) ||
        m_bulkSending || m_markingRead)
        co_return;
    QList<qint64> recipients;
    for (const QString& tick : m_bulkSelected) {
        const qsizetype at = indexOf(tick);
        if (at < 0)
            continue;
        const SupportConversationEntity& row = m_conversations.at(at);
        if (row.peerProfileId < 1 || row.isAdminPool() || recipients.contains(row.peerProfileId))
            continue;
        recipients.append(row.peerProfileId);
        if (recipients.size() == kBulkRecipientLimit)
            break;
    }
    if (recipients.isEmpty()) {
        emitLoaded(emit, QStringLiteral("Select at least one user to message."), true);
        co_return;
    }
    m_bulkSending = true;
    emitLoaded(emit);
    const SupportMessageEntity message = event.message;
    if (message.type == SupportMessageType::text) {
        auto sending = m_deps.repository->sendBulkMessages(message.text.trimmed(), QStringLiteral("text"), recipients);
        const Result<SupportBulkSendResult> sent = co_await sending;
        if (!emit.isActive())
            co_return;
        m_bulkSending = false;
        if (sent.isFailure()) {
            emitFailure(emit, sent.failure());
            co_return;
        }
        m_bulkMode = false;
        m_bulkSelected.clear();
        emitLoaded(emit, sent.value().summaryMessage(), sent.value().sent < 1);
        add(LoadSupportData{true});
        co_return;
    }
    int ok = 0;
    int failed = 0;
    for (const qint64 peer : recipients) {
        SupportMediaSend media;
        media.caption = mediaCaption(message);
        media.durationMs = message.durationMs;
        media.path = message.attachmentPath.value_or(QString());
        media.fileName = message.attachmentName;
        media.peerProfileId = peer;
        media.type = message.type;
        auto sending = m_deps.repository->sendMediaMessage(media);
        const Result<SupportMessageEntity> sent = co_await sending;
        if (!emit.isActive())
            co_return;
        if (sent.isOk())
            ++ok;
        else
            ++failed;
    }
    m_bulkSending = false;
    m_bulkMode = false;
    m_bulkSelected.clear();
    QString banner;
    if (ok == 0)
        banner = QStringLiteral("Could not send to selected users.");
    else if (failed > 0)
        banner = QStringLiteral("Sent to ") + QString::number(ok) + QStringLiteral(" \u00b7 failed ") +
                 QString::number(failed) + u'.';
    else if (ok == 1)
        banner = QStringLiteral("Message sent to 1 user.");
    else
        banner = QStringLiteral("Message sent to ") + QString::number(ok) + QStringLiteral(" users.");
    emitLoaded(emit, banner, ok == 0);
    add(LoadSupportData{true});
}

void SupportBloc::applyReadLocally(const QString& listId) {
    const qsizetype at = indexOf(listId);
    const QString conversation = at >= 0 ? m_conversations.at(at).conversationId.trimmed() : QString();
    if (!conversation.isEmpty()) {
        m_readAckedIds.insert(conversation);
        dismissAlerts(conversation);
    }
    m_readAckedIds.insert(listId);
    m_bulkSelected.removeAll(listId);
    if (at >= 0)
        m_conversations[at].unreadCount = 0;
}

QCoro::Task<> SupportBloc::onMarkSelectedRead(Emit emit) {
    if (!m_bulkMode || !isAdministrator() || m_bulkSending || m_markingRead)
        co_return;
    if (m_bulkSelected.isEmpty()) {
        emitLoaded(emit, QStringLiteral("Select chats to mark as read."), true);
        co_return;
    }
    struct Target {
        QString listId;
        QString conversationId;
    };
    QList<Target> targets;
    QSet<QString> seen;
    for (const QString& tick : m_bulkSelected) {
        const qsizetype at = indexOf(tick);
        if (at < 0)
            continue;
        const SupportConversationEntity& row = m_conversations.at(at);
        const QString conversation = row.conversationId.trimmed();
        if (conversation.isEmpty() || row.unreadCount <= 0 || seen.contains(conversation))
            continue;
        seen.insert(conversation);
        targets.append(Target{row.id, conversation});
    }
    if (targets.isEmpty()) {
        emitLoaded(emit, QStringLiteral("Selected chats are already read."), false);
        co_return;
    }
    m_markingRead = true;
    emitLoaded(emit);
    std::shared_ptr<SupportRepository> repository = m_deps.repository;
    int ok = 0;
    int failed = 0;
    std::optional<QString> firstFailure;
    for (qsizetype from = 0; from < targets.size(); from += kMarkReadBatch) {
        const qsizetype to = std::min(targets.size(), from + kMarkReadBatch);
        std::vector<QCoro::Task<Result<Unit>>> batch;
        batch.reserve(size_t(to - from));
        for (qsizetype i = from; i < to; ++i)
            batch.push_back(repository->markConversationRead(targets.at(i).conversationId));
        QList<Result<Unit>> results;
        for (QCoro::Task<Result<Unit>>& request : batch) {
            const Result<Unit> result = co_await request;
            results.append(result);
        }
        if (!emit.isActive())
            co_return;
        for (qsizetype i = 0; i < results.size(); ++i) {
            if (results.at(i).isOk()) {
                ++ok;
                applyReadLocally(targets.at(from + i).listId);
            } else {
                ++failed;
                if (!firstFailure)
                    firstFailure = failureText(results.at(i).failure());
            }
        }
    }
    m_markingRead = false;
    if (ok > 0 && failed == 0 && m_bulkMode) {
        m_bulkMode = false;
        m_bulkSelected.clear();
    }
    QString banner;
    if (ok > 0 && failed > 0)
        banner = QStringLiteral("Marked ") + QString::number(ok) + QStringLiteral(" as read. ") +
                 QString::number(failed) + QStringLiteral(" failed.");
    else if (ok == 1)
        banner = QStringLiteral("Marked 1 chat as read.");
    else if (ok > 1)
        banner = QStringLiteral("Marked ") + QString::number(ok) + QStringLiteral(" chats as read.");
    else
        banner = firstFailure.value_or(QStringLiteral("Could not mark chats as read."));
    emitLoaded(emit, banner, ok == 0);
}

} // namespace brakenvale::support
