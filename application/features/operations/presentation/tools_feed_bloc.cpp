#include "features/operations/presentation/tools_feed_bloc.h"

#include <algorithm>

namespace brakenvale::operations {

ToolsFeedBloc::ToolsFeedBloc(Loader loader, QObject* parent)
    : Bloc(ToolsFeedLoading{}, parent), m_loader(std::move(loader)) {
    on<LoadToolsFeed>(
        [this](LoadToolsFeed, Emitter<ToolsFeedState> emit) -> QCoro::Task<> {
            emit(ToolsFeedLoading{});
            Loader loader = m_loader;
            auto loading = loader();
            const Result<QList<MessageEntity>> loaded = co_await loading;
            if (!emit.isActive())
                co_return;
            if (loaded.isFailure()) {
                emit(ToolsFeedError{loaded.failure().message()});
                co_return;
            }
            QList<MessageEntity> items = loaded.value();
            std::stable_sort(items.begin(), items.end(),
                             [](const MessageEntity& a, const MessageEntity& b) { return a.timestamp > b.timestamp; });
            emit(ToolsFeedLoaded{items});
        },
        EventRule::restartable);
}

} // namespace brakenvale::operations
