#pragma once

#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace brakenvale {

// Runs `work` on the program's worker pool and hands what it made to `then` on the UI thread,
// while `receiver` (an object of the UI thread) still lives. Once the receiver is gone (its dialog
// closed, its session ended while the worker ran), `then` does not run and what the work made is
// let go of on a worker. QFuture::then with a context object does the first half, but a context
// destroyed before the work ends trips an assertion inside Qt, where here it is the normal case.
template <class Work, class Then>
void runThenHandBack(QObject* receiver, Work work, Then then) {
    using Made = std::decay_t<std::invoke_result_t<Work&>>;
    auto run = [guard = QPointer<QObject>(receiver), work = std::move(work), then = std::move(then)]() mutable {
        Made made = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard = std::move(guard), then = std::move(then), made = std::move(made)]() mutable {
                if (guard)
                    then(std::move(made));
                else
                    letGoOffThread(std::move(made));
            },
            Qt::QueuedConnection);
    };
    // Nothing waits on the work: its hand-back is its end.
    static_cast<void>(QtConcurrent::run(workerPool(), std::move(run)));
}

} // namespace brakenvale
