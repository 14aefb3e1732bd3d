/*
 * Opens a box on first demand and shares the result among all callers of box(). The opener
 * function is supplied from outside; openerOfHiveBox builds one that goes through a store it holds
 * only weakly. m_opening lets one open run at a time, and openEnded wakes the callers waiting for
 * it.
 */
#include "core/storage/shared_box_opener.h"

#include "core/storage/box_file.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"

#include <QCoroSignal>
#include <QPointer>

namespace brakenvale {

namespace {

QCoro::Task<std::shared_ptr<BoxFile>> openHiveBox(std::weak_ptr<HiveStorage> weak, QString name,
                                                  std::function<void(const Failure&)> failed) {
    std::shared_ptr<HivePath> path; // the store itself is not held across the wait
    // The locked pointer ends with this `if`, before the wait. A store already gone leaves `path`
    // null.
    if (std::shared_ptr<HiveStorage> hive = weak.lock())
        path = hive->hivePath();
    auto opening = openBoxInHiveFolder(path, name);
    Result<std::shared_ptr<BoxFile>> box = co_await opening;
    if (box.isFailure()) {
        if (failed)
            failed(box.failure());
        co_return std::shared_ptr<BoxFile>();
    }
    co_return box.value();
}

} // namespace

SharedBoxOpener::Open openerOfHiveBox(std::weak_ptr<HiveStorage> hive, QString name,
                                      std::function<void(const Failure&)> failed) {
    // Each call copies the captures into the coroutine's parameters, so the opener can be called
    // again after a failed open.
    return [hive = std::move(hive), name = std::move(name), failed = std::move(failed)] {
        return openHiveBox(hive, name, failed);
    };
}

SharedBoxOpener::SharedBoxOpener(Open open, QObject* parent) : QObject(parent), m_open(std::move(open)) {}

SharedBoxOpener::~SharedBoxOpener() = default;

QCoro::Task<std::shared_ptr<BoxFile>> SharedBoxOpener::box() {
    QPointer<SharedBoxOpener> self(this);
    // A loop, because after a failed open another waiter may already have started the next one.
    while (m_opening) {
        auto ended = qCoro(this, &SharedBoxOpener::openEnded);
        co_await ended;
        if (!self)
            co_return std::shared_ptr<BoxFile>();
    }
    // A copy: `co_return` of a member lvalue moves from it (QCoro forwards it as a U&&).
    if (m_box || !m_open)
        co_return std::shared_ptr<BoxFile>(m_box);
    // Set before m_open is called, as a QCoro task starts running inside the call.
    m_opening = true;
    auto opening = m_open();
    std::shared_ptr<BoxFile> opened = co_await opening;
    // With this object gone during the wait, the caller still gets the box, but no member may be
    // touched.
    if (!self)
        co_return opened;
    // Flag and box are settled before the signal, so resumed waiters see the final state.
    m_opening = false;
    m_box = std::move(opened);
    Q_EMIT openEnded();
    co_return std::shared_ptr<BoxFile>(m_box);
}

} // namespace brakenvale
