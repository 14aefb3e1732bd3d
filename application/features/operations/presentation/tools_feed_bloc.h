#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <functional>
#include <optional>

namespace brakenvale::operations {

struct LoadToolsFeed {};
struct ToolsFeedState {
    LoadStatus status = LoadStatus::initial;
    QList<MessageEntity> items{};          // newest first
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const ToolsFeedState&) const = default;
};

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
