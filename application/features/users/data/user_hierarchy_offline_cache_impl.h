#pragma once

#include "core/storage/shared_box_opener.h"
#include "features/users/domain/user_hierarchy_offline_cache.h"

#include <QCborValue>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace brakenvale {

class BoxFile;

// The tree cache in a box of its own ("brakenvale_user_hierarchy_cache_v1", key
// "brakenvale_tree"): one JSON text with the owner, the save time, the counts and the nodes,
// kept compressed (a value read as text, the earlier layout, reads too). The owner is the
// session's profile id, else its user id; without one nothing is read or kept. The box opens
// once, at the first operation (every caller waits for the same opening; a failed one is tried
// again next time). Encoding and decoding run on one worker thread of the cache's own, and the
// box writes on its own writer, so a save of a large tree costs the UI thread nothing but
// handing the tree over. A saved tree is held in memory only until the box holds it (or while
// there is no box); a load reads it back from the box. A save that a later save or a clear
// overtook while it was encoded is not written (the latest wins, and nothing of an ended
// session is written after its clearing).
class UserHierarchyOfflineCacheImpl final : public QObject, public UserHierarchyOfflineCache {
    Q_OBJECT
public:
    static constexpr auto kBoxName = "brakenvale_user_hierarchy_cache_v1";
    static constexpr auto kTreeKey = "brakenvale_tree";

    using BoxOpener = std::function<QCoro::Task<Result<std::shared_ptr<BoxFile>>>()>;
    using SessionRead = std::function<std::optional<QString>(const QString& key)>;

    UserHierarchyOfflineCacheImpl(BoxOpener opener, SessionRead readSession, QObject* parent = nullptr);
    ~UserHierarchyOfflineCacheImpl() override;

    QCoro::Task<std::optional<UserHierarchyTreeResult>> load() override;
    QCoro::Task<> save(UserHierarchyTreeResult tree) override;
    QCoro::Task<> clear() override;
    QCoro::Task<> ensureReady();

    // The stored layout of one node and its subtree, and back (the user through the API record
    // reader with the node's role, or the flat layout when the node has no user object; a node
    // reads back collapsed).
    static QJsonObject nodeToCache(const UserHierarchyNode& node);
    static Result<UserHierarchyNode> nodeFromCache(const QJsonObject& node);
    // The stored tree (a JSON text) of `owner`: none when absent, another user's or no tree; a
    // text that is no JSON, or a node that cannot be read, is the error to log (and none).
    struct StoredTreeRead {
        std::optional<UserHierarchyTreeResult> tree{};
        QString error{}; // not empty: logged, and the load gives none
    };
    static StoredTreeRead storedTreeRead(const std::optional<QCborValue>& stored, const QString& owner);

private:
    std::optional<QString> ownerId() const;

    SharedBoxOpener m_boxOpener; // opens the box once; callers meanwhile wait for that open
    SessionRead m_readSession;
    std::shared_ptr<BoxFile> m_box;
    // The tree of the latest save until the box holds it (or while there is no box).
    std::optional<UserHierarchyTreeResult> m_memory;
    QString m_memoryOwner;
    // Raised by every save and clear: a box read that started before one is out of date.
    quint64 m_generation = 0;
    // One thread, first in first out: the box is used by one thread at a time, in order.
    QThreadPool m_worker;
};

} // namespace brakenvale
