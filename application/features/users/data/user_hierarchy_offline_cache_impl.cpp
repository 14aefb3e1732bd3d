#include "features/users/data/user_hierarchy_offline_cache_impl.h"

#include "core/network/session_value_store.h"
#include "core/storage/box_file.h"
#include "core/utils/let_go_off_thread.h"
#include "features/hierarchy/user_records.h"
#include "features/users/data/users_logging.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QtConcurrent>

#include <utility>

namespace brakenvale {

namespace {

QCborValue treeKey() {
    return QCborValue(QLatin1String(UserHierarchyOfflineCacheImpl::kTreeKey));
}

// The stored value, made off the UI thread: the JSON text, compressed (a broker's tree runs to
// tens of megabytes of text, and the box holds its values in memory for as long as it is open).
QCborValue storedTree(const UserHierarchyTreeResult& tree, const QString& owner, const QDateTime& savedAt) {
    QJsonArray roots;
    for (const UserHierarchyNode& node : tree.roots)
        roots.append(UserHierarchyOfflineCacheImpl::nodeToCache(node));
    const QJsonObject counts{{"admin_count", tree.counts.adminCount},
                             {"client_count", tree.counts.clientCount},
                             {"root_master_count", tree.counts.rootMasterCount},
                             {"sub_master_count", tree.counts.subMasterCount}};
    QJsonObject stored{
        {"owner_id", owner}, {"cached_at", savedAt.toString(Qt::ISODateWithMs)}, {"counts", counts}, {"roots", roots}};
    roots = QJsonArray();
    QByteArray text = QJsonDocument(stored).toJson(QJsonDocument::Compact);
    stored = QJsonObject();
    return QCborValue(qCompress(std::exchange(text, QByteArray())));
}

// The box opener as the shared opener takes it: a failed open is logged and gives no box (the
// next use tries again). The opener is held by the open's own frame, not by a closure.
QCoro::Task<std::shared_ptr<BoxFile>> openLoggingFailure(UserHierarchyOfflineCacheImpl::BoxOpener opener) {
    auto open = opener();
    Result<std::shared_ptr<BoxFile>> box = co_await open;
    if (box.isFailure()) {
        usersLog(QStringLiteral("UserHierarchyOfflineCache open failed: ") + box.failure().message());
        co_return std::shared_ptr<BoxFile>();
    }
    co_return box.value();
}

SharedBoxOpener::Open openerLoggingItsFailure(UserHierarchyOfflineCacheImpl::BoxOpener opener) {
    if (!opener)
        return {};
    return [opener = std::move(opener)] { return openLoggingFailure(opener); };
}

} // namespace

UserHierarchyOfflineCacheImpl::UserHierarchyOfflineCacheImpl(BoxOpener opener, SessionRead readSession, QObject* parent)
    : QObject(parent), m_boxOpener(openerLoggingItsFailure(std::move(opener))), m_readSession(std::move(readSession)) {
    m_worker.setMaxThreadCount(1);
}

UserHierarchyOfflineCacheImpl::~UserHierarchyOfflineCacheImpl() {
    m_worker.waitForDone();
}

std::optional<QString> UserHierarchyOfflineCacheImpl::ownerId() const {
    if (!m_readSession)
        return std::nullopt;
    for (QLatin1StringView key : {SessionKeys::profileId, SessionKeys::userId}) {
        const QString id = m_readSession(key).value_or(QString()).trimmed();
        if (!id.isEmpty())
            return id;
    }
    return std::nullopt;
}

QCoro::Task<> UserHierarchyOfflineCacheImpl::ensureReady() {
    if (m_box)
        co_return;
    QPointer<UserHierarchyOfflineCacheImpl> self(this);
    auto opening = m_boxOpener.box();
    std::shared_ptr<BoxFile> box = co_await opening;
    if (self && !m_box)
        m_box = std::move(box);
}

QCoro::Task<std::optional<UserHierarchyTreeResult>> UserHierarchyOfflineCacheImpl::load() {
    const std::optional<QString> owner = ownerId();
    if (!owner)
        co_return std::nullopt;
    const QString ownerText = *owner;
    QPointer<UserHierarchyOfflineCacheImpl> self(this);
    for (;;) {
        // A tree not yet handed to the box (still encoded, or with no box to take it).
        if (m_memory && m_memoryOwner == ownerText) {
            // A copy: returning the member itself would move the memory tree out.
            std::optional<UserHierarchyTreeResult> kept = m_memory;
            co_return kept;
        }
        const quint64 generation = m_generation;
        auto ready = ensureReady();
        co_await ready;
        if (!self || !m_box)
            co_return std::nullopt;
        if (generation != m_generation)
            continue;
        // The box answers from memory (a write still queued included); the value is read into
        // the tree on the worker.
        const std::optional<QCborValue> stored = m_box->value(treeKey());
        auto reading = QtConcurrent::run(&m_worker, [stored, ownerText] { return storedTreeRead(stored, ownerText); });
        StoredTreeRead read = co_await reading;
        if (!self)
            co_return std::nullopt;
        // A save or clear while the box was read decides: the stored tree is older than it.
        if (generation != m_generation) {
            letGoOffThread(std::move(read.tree));
            continue;
        }
        if (!read.error.isEmpty()) {
            usersLog(QStringLiteral("UserHierarchyOfflineCache.load failed: ") + read.error);
            co_return std::nullopt;
        }
        co_return std::move(read.tree);
    }
}

QCoro::Task<> UserHierarchyOfflineCacheImpl::save(UserHierarchyTreeResult tree) {
    const std::optional<QString> owner = ownerId();
    if (!owner)
        co_return;
    // Memory answers loads until the box holds the tree (or while there is no box); the tree
    // kept before (a broker's 100,000 users) is let go of on a worker.
    letGoOffThread(std::exchange(m_memory, tree));
    m_memoryOwner = *owner;
    const quint64 generation = ++m_generation;
    QPointer<UserHierarchyOfflineCacheImpl> self(this);
    auto ready = ensureReady();
    co_await ready;
    if (!self || !m_box || generation != m_generation)
        co_return;
    const QString ownerText = *owner;
    const QDateTime savedAt = QDateTime::currentDateTime();
    auto encoding = QtConcurrent::run(
        &m_worker, [tree = std::move(tree), ownerText, savedAt] { return storedTree(tree, ownerText, savedAt); });
    QCborValue stored = co_await encoding;
    // A later save or a clear (the session's end) decides: this tree is not written.
    if (!self || !m_box || generation != m_generation)
        co_return;
    std::shared_ptr<BoxFile> box = m_box;
    auto writing = box->queuePut(treeKey(), std::move(stored));
    // The box answers with the stored tree from here on: memory keeps no copy of it.
    letGoOffThread(std::exchange(m_memory, std::nullopt));
    m_memoryOwner.clear();
    const Result<Unit> written = co_await writing;
    if (written.isFailure())
        usersLog(QStringLiteral("UserHierarchyOfflineCache.save failed: ") + written.failure().message());
}

QCoro::Task<> UserHierarchyOfflineCacheImpl::clear() {
    m_memory.reset();
    m_memoryOwner.clear();
    ++m_generation;
    QPointer<UserHierarchyOfflineCacheImpl> self(this);
    auto ready = ensureReady();
    co_await ready;
    if (!self || !m_box)
        co_return;
    std::shared_ptr<BoxFile> box = m_box;
    auto clearing = box->queueRemoveAll(box->keys());
    const Result<Unit> removed = co_await clearing;
    if (removed.isFailure())
        usersLog(QStringLiteral("UserHierarchyOfflineCache.clear failed: ") + removed.failure().message());
}

} // namespace brakenvale
