#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/support_chat_realtime_bus.h"
#include "features/support_chat/domain/support_repository.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::support {

class SupportChatActiveSession;
class SupportLiveAlertsCubit;

struct SupportState {
    LoadStatus status = LoadStatus::loading;
    QString errorMessage{};                                  // of the error state
    QList<SupportConversationEntity> conversations{};        // newest activity first
    QList<SupportConversationEntity> visibleConversations{}; // filtered by the search
    std::optional<QString> selectedConversationId{};         // a list id
    std::optional<QString> bannerMessage{};
    bool bannerIsError = false;
    // The banner tells what an earlier press of the form did (the server gave its answer again).
    bool bannerByEarlierPress = false;
    // Grows with every banner, so that the same text twice is shown twice.
    int bannerVersion = 0;
    bool isBulkSelectMode = false;
    QStringList bulkSelectedIds{}; // in ticking order
    bool isBulkSending = false;
    bool isMarkingRead = false;

    bool isLoaded() const { return status == LoadStatus::loaded; }
    bool operator==(const SupportState&) const = default;
};

struct LoadSupportData {
    bool silent = false;
    bool operator==(const LoadSupportData&) const = default;
};
struct SearchSupportConversations {
    QString query{};
    bool operator==(const SearchSupportConversations&) const = default;
};
struct SelectSupportConversation {
    QString conversationId{}; // a list id or a server conversation id
    bool operator==(const SelectSupportConversation&) const = default;
};
struct EnterSupportBulkSelectMode {
    std::optional<QString> initialConversationId{};
    bool operator==(const EnterSupportBulkSelectMode&) const = default;
};
struct ExitSupportBulkSelectMode {
    bool operator==(const ExitSupportBulkSelectMode&) const = default;
};
struct ToggleSupportBulkSelection {
    QString conversationId{};
    bool operator==(const ToggleSupportBulkSelection&) const = default;
};
struct SelectAllSupportBulkSelection {
    bool operator==(const SelectAllSupportBulkSelection&) const = default;
};
struct ClearSupportBulkSelection {
    bool operator==(const ClearSupportBulkSelection&) const = default;
};
struct MarkSelectedSupportChatsRead {
    bool operator==(const MarkSelectedSupportChatsRead&) const = default;
};
struct SendBulkSupportMessage {
    SupportMessageEntity message{};
    bool operator==(const SendBulkSupportMessage&) const = default;
};
struct SendSupportMessage {
    SupportMessageEntity message{}; // its id is the sender's local id
    bool operator==(const SendSupportMessage&) const = default;
};
struct EditSupportMessage {
    QString messageId{};
    QString text{};
    bool operator==(const EditSupportMessage&) const = default;
};
struct DeleteSupportMessage {
    QString messageId{};
    bool operator==(const DeleteSupportMessage&) const = default;
};
struct SupportChatRealtimeMessage {
    SupportChatWsEvent event{};
};
struct SupportChatRealtimeReceipt {
    SupportChatReceiptEvent receipt{};
};
struct ClearSupportBanner {
    bool operator==(const ClearSupportBanner&) const = default;
};

// Newest activity first: `lastAt`, else the last message's time, else the epoch.
QList<SupportConversationEntity> sortSupportConversations(QList<SupportConversationEntity> list);
// The fresh list with what only the held list knows (previews, messages, reads acknowledged
// here); held rows without a fresh counterpart go.
QList<SupportConversationEntity> mergeSupportConversations(const QList<SupportConversationEntity>& fresh,
                                                           const QList<SupportConversationEntity>& held,
                                                           QSet<QString>& readAckedIds);
// A subtitle that says nothing but the role ("Tap to chat", "client", ...).
bool isSupportRoleOnlySubtitle(const SupportConversationEntity& row, const QString& subtitle);

// The support chat's conversation list: contacts and, for administrators, their inbox, the open
// conversation's messages, a search, live messages and receipts from the bus, sending, editing
// and deleting messages, and the administrators' bulk messages and bulk mark-as-read. Made on
// request from the registry; no screen asks for one.
class SupportBloc : public Bloc<SupportState, LoadSupportData, SearchSupportConversations, SelectSupportConversation,
                                EnterSupportBulkSelectMode, ExitSupportBulkSelectMode, ToggleSupportBulkSelection,
                                SelectAllSupportBulkSelection, ClearSupportBulkSelection, MarkSelectedSupportChatsRead,
                                SendBulkSupportMessage, SendSupportMessage, EditSupportMessage, DeleteSupportMessage,
                                SupportChatRealtimeMessage, SupportChatRealtimeReceipt, ClearSupportBanner> {
public:
    static constexpr int kBulkRecipientLimit = 50;
    static constexpr int kMarkReadBatch = 6;

    struct Dependencies {
        std::shared_ptr<SupportRepository> repository{};
        SupportChatRealtimeBus* bus = nullptr;
        SupportChatActiveSession* session = nullptr;
        SupportLiveAlertsCubit* alerts = nullptr;
        // The signed-in profile, for reading live messages.
        std::function<qint64()> profileId;
        // A session value ("brakenvale_server_id", "brakenvale_server_logo"); empty when none.
        std::function<QString(const QString&)> sessionValue;
        // Starts the logo downloads of the list's peers; not awaited.
        std::function<void(const QList<SupportConversationEntity>&)> prefetchLogos;
        std::function<QDateTime()> clock;
    };
    explicit SupportBloc(Dependencies deps, QObject* parent = nullptr);
    ~SupportBloc() override;

    // Ends the bus subscriptions, forgets the conversation on screen, and closes.
    void shutDown();

private:
    using Emit = Emitter<SupportState>;

    QCoro::Task<> onLoad(LoadSupportData event, Emit emit);
    QCoro::Task<> onSearch(SearchSupportConversations event, Emit emit);
    QCoro::Task<> onSelect(SelectSupportConversation event, Emit emit);
    void onEnterBulk(const EnterSupportBulkSelectMode& event, const Emit& emit);
    void onExitBulk(const Emit& emit);
    void onToggleBulk(const ToggleSupportBulkSelection& event, const Emit& emit);
    void onSelectAllBulk(const Emit& emit);
    void onClearBulk(const Emit& emit);
    QCoro::Task<> onMarkSelectedRead(Emit emit);
    QCoro::Task<> onSendBulk(SendBulkSupportMessage event, Emit emit);
    QCoro::Task<> onSend(SendSupportMessage event, Emit emit);
    QCoro::Task<> onEdit(EditSupportMessage event, Emit emit);
    QCoro::Task<> onDelete(DeleteSupportMessage event, Emit emit);
    void onRealtimeMessage(const SupportChatWsEvent& event, const Emit& emit);
    void onRemoteMutation(const SupportChatWsEvent& event, const SupportMessageEntity& message, const Emit& emit);
    void onReceipt(const SupportChatReceiptEvent& receipt, const Emit& emit);
    QCoro::Task<> acknowledgeOpened(QString conversationId, std::optional<QString> messageId);

    SupportState buildLoaded(std::optional<QString> banner = std::nullopt, bool isError = false);
    void emitLoaded(const Emit& emit, std::optional<QString> banner = std::nullopt, bool isError = false);
    // The loaded state with a bulk send's banner, told as an earlier press's when `byEarlierPress`.
    void emitBanner(const Emit& emit, QString banner, bool isError, bool byEarlierPress);
    void emitFailure(const Emit& emit, const Failure& failure);
    qsizetype indexOf(const QString& key) const;
    bool isAdministrator() const;
    bool isBulkSelectable(const QString& key) const;
    void dismissAlerts(const QString& conversationId);
    void applyReadLocally(const QString& listId);
    SupportConversationEntity withSessionLogo(SupportConversationEntity row) const;
    void resort();
    void prefetch();

    Dependencies m_deps;
    QList<SupportConversationEntity> m_conversations;
    QString m_searchQuery;
    std::optional<QString> m_selectedId;
    bool m_bulkMode = false;
    QStringList m_bulkSelected;
    bool m_bulkSending = false;
    bool m_markingRead = false;
    QSet<QString> m_readAckedIds;
    // Local ids of the single sends in flight or done: a repeated send posts nothing.
    QSet<QString> m_sentLocalIds;
    // "<conversation>\n<message id>" of the live messages taken in, so a repeat counts once.
    QSet<QString> m_seenLiveIds;
    int m_bannerVersion = 0;
    bool m_titlesDirty = true;
    RequestGeneration m_loads{this};
    RequestGeneration m_searches{this};
    QMetaObject::Connection m_messages;
    QMetaObject::Connection m_receipts;
};

} // namespace brakenvale::support
