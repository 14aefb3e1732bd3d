#pragma once

#include "core/state/cubit.h"
#include "core/utils/search_debouncer.h"
#include "features/account_stream/domain/support_chat_realtime_bus.h"
#include "features/support_chat/domain/support_chat_records.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::support {

// The full message of a live event, read from the payload the stream kept; `profileId` is the
// signed-in profile.
SupportMessageEntity supportEventMessage(const SupportChatWsEvent& event, qint64 profileId);

// Which conversation is on screen (no toast and no sound for it) and the titles the toasts and
// notifications show. One per engine; cleared at sign-out.
class SupportChatActiveSession {
public:
    void setActive(const QString& listId, const std::optional<QString>& conversationId = std::nullopt);
    void clear();
    void clearAll();
    void upsertTitles(const QHash<QString, QString>& titles);
    std::optional<QString> titleFor(const QString& conversationId, qint64 peerProfileId) const;
    bool isViewingConversation(const QString& id) const;

    const std::optional<QString>& activeConversationId() const { return m_activeConversationId; }
    const std::optional<QString>& activeListId() const { return m_activeListId; }
    const QHash<QString, QString>& titles() const { return m_titles; }

private:
    std::optional<QString> m_activeConversationId;
    std::optional<QString> m_activeListId;
    QHash<QString, QString> m_titles;
};

struct SupportLiveAlertsState {
    QList<SupportLiveAlert> alerts{}; // newest first, at most one per conversation
    std::optional<SupportLiveAlert> latestToast{};
    bool operator==(const SupportLiveAlertsState&) const = default;
};

// The support toasts: one alert per conversation, the newest as the toast for 8 seconds. Nothing
// draws them; the state is kept for whatever screen shows it. Own messages and the conversation
// on screen raise none.
class SupportLiveAlertsCubit : public Cubit<SupportLiveAlertsState> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kToastDuration{8000};

    struct Dependencies {
        SupportChatRealtimeBus* bus = nullptr;
        SupportChatActiveSession* session = nullptr;
        std::function<qint64()> profileId;
        std::unique_ptr<DebounceTimer> toastTimer{};
    };
    explicit SupportLiveAlertsCubit(Dependencies deps, QObject* parent = nullptr);
    ~SupportLiveAlertsCubit() override;

    void start();
    void stop();
    void dismissToast();
    void dismissConversation(const QString& conversationId);
    void onEvent(const SupportChatWsEvent& event);

private:
    QPointer<SupportChatRealtimeBus> m_bus;
    SupportChatActiveSession* m_session;
    std::function<qint64()> m_profileId;
    std::unique_ptr<DebounceTimer> m_toastTimer;
    QMetaObject::Connection m_subscription;
};

// The notification sound (and the desktop notification, a log line on this platform) for each
// incoming support message: own messages, the conversation on screen, a blank preview and a
// repeat within 30 seconds raise nothing.
class SupportChatNotificationCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSeenWindowMs = 30'000;

    struct Dependencies {
        SupportChatRealtimeBus* bus = nullptr;
        SupportChatActiveSession* session = nullptr;
        std::function<qint64()> profileId;
        std::function<void()> playSound;
        // Shows nothing here; the request is logged.
        std::function<void(const QString& title, const QString& body, int id, const QString& payload)> notify;
        std::function<QDateTime()> clock;
    };
    explicit SupportChatNotificationCoordinator(Dependencies deps, QObject* parent = nullptr);

    void start();
    void stop();
    void onEvent(const SupportChatWsEvent& event);
    bool isStarted() const { return m_started; }

private:
    Dependencies m_deps;
    QPointer<SupportChatRealtimeBus> m_bus;
    bool m_started = false;
    QMetaObject::Connection m_subscription;
    QHash<QString, QDateTime> m_seen;
};

} // namespace brakenvale::support
