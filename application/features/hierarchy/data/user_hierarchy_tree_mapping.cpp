// The hierarchy tree mapped off the UI thread: the reading itself is the user records' reader
// (mapHierarchyTree); this runs it on a worker and hands the tree back.
#include "core/utils/worker_pool.h"
#include "features/hierarchy/user_records.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace brakenvale {

QCoro::Task<UserHierarchyTreeResult> mapHierarchyTreeOffThread(QJsonObject body) {
    QFuture<UserHierarchyTreeResult> mapping =
        QtConcurrent::run(workerPool(), [body = std::move(body)] { return mapHierarchyTree(body); });
    auto finished = qCoro(mapping).waitForFinished();
    co_await finished;
    // Taken out, not copied: a copy left in the future would be let go of on the UI thread when
    // the wait's watcher goes, the whole tree if the caller has dropped its own by then.
    co_return mapping.takeResult();
}

} // namespace brakenvale
