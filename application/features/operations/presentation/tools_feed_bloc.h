#pragma once

#include "core/state/bloc.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <functional>
#include <variant>

namespace brakenvale::operations {

struct LoadToolsFeed {};
struct ToolsFeedLoading {
    bool operator==(const ToolsFeedLoading&) const = default;
};
struct ToolsFeedLoaded {
    QList<MessageEntity> items; // newest first
    bool operator==(const ToolsFeedLoaded&) const = default;
};
struct ToolsFeedError {
    QString message;
    bool operator==(const ToolsFeedError&) const = default;
};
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
