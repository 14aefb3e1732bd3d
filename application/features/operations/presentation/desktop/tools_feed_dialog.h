#pragma once

#include "features/operations/presentation/tools_feed_bloc.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace brakenvale {
class AccountStreamRegistry;
}

namespace brakenvale::operations {

// Which Tools dialog: the announcements or the messages.
enum class ToolsFeedKind { announcements, messages };

// The content of the "Announcement" and "Messages" dialogs: the published items merged with the
// session's live ones (a live item wins on an equal id), grouped by day ("Today", "Yesterday",
// "dd/MM/yy"), each card with a copy button. While live items exist they show in place of the
// loading state and of an error. It follows the live list while it is on screen.
class ToolsFeedContent final : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    ToolsFeedContent(ToolsFeedKind kind, std::shared_ptr<ToolsFeedBloc> bloc, AccountStreamRegistry* live,
                     Clock now = {}, QWidget* parent = nullptr);

    // How long a copy button shows its check mark.
    static constexpr int kCopiedMs = 2000;

private:
    void render();
    QWidget* card(const MessageEntity& item);

    ToolsFeedKind m_kind;
    std::shared_ptr<ToolsFeedBloc> m_bloc;
    QPointer<AccountStreamRegistry> m_live;
    Clock m_now;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_list = nullptr;
};

class ToolsFeedDialog {
public:
    // Opens "Announcement" or "Messages" over `context` (an open one of the same title is
    // replaced) and returns at once.
    static void show(QWidget* context, ToolsFeedKind kind, std::function<std::shared_ptr<ToolsFeedBloc>()> bloc,
                     AccountStreamRegistry* live);
};

} // namespace brakenvale::operations
