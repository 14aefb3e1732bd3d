#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <functional>
#include <variant>

namespace brakenvale::operations {

struct LoadToolsFeed {};
struct ToolsFeedLoaded;
using ToolsFeedLoading = StateLoading<ToolsFeedLoaded>;
struct ToolsFeedLoaded {
    QList<MessageEntity> items; // newest first
    bool operator==(const ToolsFeedLoaded&) const = default;
};
using ToolsFeedError = StateError<ToolsFeedLoaded>;
using ToolsFeedState = std::variant<ToolsFeedLoading, ToolsFeedLoaded, ToolsFeedError>;

// The published items of one Tools dialog (the announcements, or the messages), read once per
// opening, newest first. Only the latest read lands.
class ToolsFeedBloc final : public Bloc<ToolsFeedState, LoadToolsFeed> {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<Result<QList<MessageEntity>>>()>;
    explicit ToolsFeedBloc(Loader loader, QObject* parent = nullptr);

private:
    Loader m_loader;
};

} // namespace brakenvale::operations
