/*
 * Runs the loader it was given and publishes the items sorted by time, or the failure's message.
 * Each load starts from a fresh loading state, so items shown before are dropped.
 */
#include "features/operations/presentation/tools_feed_bloc.h"

#include <algorithm>

namespace brakenvale::operations {

ToolsFeedBloc::ToolsFeedBloc(Loader loader, QObject* parent)
    : Bloc(ToolsFeedState{.status = LoadStatus::loading}, parent), m_loader(std::move(loader)) {
    on<LoadToolsFeed>(
        [this](LoadToolsFeed, Emitter<ToolsFeedState> emit) -> QCoro::Task<> {
            emit(ToolsFeedState{.status = LoadStatus::loading});
            // A local copy of the loader lives as long as this coroutine, so what it captured
            // stays valid through the wait.
            Loader loader = m_loader;
            auto loading = loader();
            const Result<QList<MessageEntity>> loaded = co_await loading;
            if (!emit.isActive())
                co_return;
            if (loaded.isFailure()) {
                emit(ToolsFeedState{.status = LoadStatus::failure, .errorMessage = loaded.failure().message()});
                co_return;
            }
            QList<MessageEntity> items = loaded.value();
            // The stable sort leaves items with equal timestamps in the loader's order. The
            // comparison must stay strict, as sorting requires.
            std::stable_sort(items.begin(), items.end(),
                             [](const MessageEntity& a, const MessageEntity& b) { return a.timestamp > b.timestamp; });
            emit(ToolsFeedState{.status = LoadStatus::loaded, .items = items});
        },
        EventRule::restartable);
}

} // namespace brakenvale::operations
