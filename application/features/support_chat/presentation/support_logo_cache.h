#pragma once

#include "features/support_chat/domain/support_chat_records.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {
class ApiType;
class HttpNetwork;
} // namespace brakenvale

namespace brakenvale::support {

// Which image addresses to try for a conversation's peer logo: its own server logo, then the
// session's, each resolved against the API base and then as given, without repeats.
class SupportPeerAvatar {
public:
    static QStringList candidateUrls(const SupportConversationEntity& conversation, const QString& sessionLogo,
                                     const QString& apiBase);
};

// The peer logos, downloaded once per address for as long as the engine lives (successes and
// failures both remembered) and only kept when the bytes are an image. The session's token goes
// only to the API's own scheme, host and port; any other http(s) host gets a plain request.
// One load per address is in flight at a time; later callers share it.
class SupportLogoBytesCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxLogoBytes = 1024 * 1024;

    struct Dependencies {
        ApiType* api = nullptr;
        HttpNetwork* network = nullptr;
        std::function<QString()> apiBase; // the REST base of the environment in use
    };
    explicit SupportLogoBytesCache(Dependencies deps, QObject* parent = nullptr);
    ~SupportLogoBytesCache() override;

    // The bytes, or none; never fails.
    QCoro::Task<std::optional<QByteArray>> load(QString address);

    static bool looksLikeImage(const QByteArray& bytes);
    // Whether `address` has the scheme, host and port of `apiBase`.
    static bool sameOrigin(const QString& address, const QString& apiBase);

    bool isFailed(const QString& address) const { return m_failed.contains(address.trimmed()); }
    int downloadsStarted() const { return m_downloads; }

Q_SIGNALS:
    void loadFinished(const QString& address);

private:
    QCoro::Task<std::optional<QByteArray>> authenticated(QString address);
    QCoro::Task<std::optional<QByteArray>> plain(QString address);

    Dependencies m_deps;
    QHash<QString, QByteArray> m_memory;
    QSet<QString> m_inFlight;
    QSet<QString> m_failed;
    int m_downloads = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brakenvale::support
