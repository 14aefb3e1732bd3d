#include "features/operations/presentation/desktop/tools_feed_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/utils/date_feed_grouping.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/operations/domain/tools_feed.h"
#include "features/operations/presentation/desktop/operations_label.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale::operations {

namespace {} // namespace

ToolsFeedContent::ToolsFeedContent(ToolsFeedKind kind, std::shared_ptr<ToolsFeedBloc> bloc, AccountStreamRegistry* live,
                                   Clock now, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_bloc(std::move(bloc)), m_live(live),
      m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })) {
    setObjectName(kind == ToolsFeedKind::announcements ? QStringLiteral("announcementFeed")
                                                       : QStringLiteral("messagesFeed"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own, where the keyboard would rest unseen: Tab goes from card to card
    // by their Copy, and the list scrolls to the one that takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_body = new QWidget(scroll);
    m_list = new QVBoxLayout(m_body);
    m_list->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(m_body);
    column->addWidget(scroll);
    connect(m_bloc.get(), &ToolsFeedBloc::stateChanged, this, &ToolsFeedContent::render);
    if (m_live)
        connect(m_live.data(), &AccountStreamRegistry::changed, this, &ToolsFeedContent::render);
    render();
    m_bloc->add(LoadToolsFeed{});
}

void ToolsFeedContent::render() {
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QList<MessageEntity> live;
    if (m_live)
        live = m_kind == ToolsFeedKind::announcements ? m_live->announcements() : m_live->messages();
    const ToolsFeedState& state = m_bloc->state();
    QList<MessageEntity> shown;
    if (state.status == LoadStatus::loaded) {
        shown = mergeFeedItems(live, state.items);
        if (shown.isEmpty()) {
            // The two lines together in the middle, each across the whole width so that it wraps
            // within its own height.
            m_list->addStretch(1);
            QLabel* heading = operationsLabel(QStringLiteral("Nothing to show yet"), VisualRole::mutedText, m_body);
            heading->setAlignment(Qt::AlignCenter);
            m_list->addWidget(heading);
            QLabel* line =
                operationsLabel(m_kind == ToolsFeedKind::announcements ? QStringLiteral("No announcements found.")
                                                                       : QStringLiteral("No messages found."),
                                VisualRole::mutedText, m_body, QStringLiteral("toolsFeedEmpty"));
            line->setAlignment(Qt::AlignCenter);
            m_list->addWidget(line);
            m_list->addStretch(1);
            return;
        }
    } else if (!live.isEmpty()) {
        shown = mergeFeedItems(live, {});
    } else if (state.status == LoadStatus::failure) {
        m_list->addWidget(operationsLabel(state.errorMessage.value_or(QString()), VisualRole::mutedText, m_body,
                                          QStringLiteral("toolsFeedError")),
                          1, Qt::AlignCenter);
        return;
    } else {
        m_list->addWidget(operationsLabel(QStringLiteral("Loading..."), VisualRole::mutedText, m_body,
                                          QStringLiteral("toolsFeedLoading")),
                          1, Qt::AlignCenter);
        return;
    }
    const auto groups = groupByFeedDate<MessageEntity>(
        shown, [](const MessageEntity& item) { return item.timestamp; }, m_now());
    for (const FeedDateGroup<MessageEntity>& group : groups) {
        m_list->addWidget(operationsLabel(group.label, VisualRole::mutedText, m_body, QStringLiteral("toolsFeedDay")),
                          0, Qt::AlignHCenter);
        for (const MessageEntity& item : group.items)
            m_list->addWidget(card(item));
    }
    m_list->addStretch(1);
}

QWidget* ToolsFeedContent::card(const MessageEntity& item) {
    auto* card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("toolsFeedCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    auto* texts = new QVBoxLayout;
    texts->addWidget(operationsLabel(item.title, VisualRole::title, card, QStringLiteral("toolsFeedTitle")));
    texts->addWidget(operationsLabel(item.body, VisualRole::mutedText, card, QStringLiteral("toolsFeedBody")));
    texts->addWidget(operationsLabel(QLocale::c().toString(item.timestamp.toLocalTime(), QStringLiteral("h:mm:ss AP")),
                                     VisualRole::mutedText, card),
                     0, Qt::AlignRight);
    row->addLayout(texts, 1);
    auto* copy = new QToolButton(card);
    copy->setObjectName(QStringLiteral("toolsFeedCopy"));
    copy->setText(QStringLiteral("Copy"));
    copy->setToolTip(QStringLiteral("Copy"));
    const QString text = item.title + u'\n' + item.body;
    connect(copy, &QToolButton::clicked, copy, [copy, text] {
        // While the check mark shows, a press does nothing.
        if (copy->property("copied").toBool())
            return;
        QApplication::clipboard()->setText(text);
        copy->setProperty("copied", true);
        copy->setText(QStringLiteral("Copied"));
        QTimer::singleShot(kCopiedMs, copy, [copy] {
            copy->setProperty("copied", false);
            copy->setText(QStringLiteral("Copy"));
        });
    });
    row->addWidget(copy, 0, Qt::AlignTop);
    return card;
}

void ToolsFeedDialog::show(QWidget* context, ToolsFeedKind kind, std::function<std::shared_ptr<ToolsFeedBloc>()> bloc,
                           AccountStreamRegistry* live) {
    CommonDialogOptions dialog;
    dialog.title = kind == ToolsFeedKind::announcements ? QStringLiteral("Announcement") : QStringLiteral("Messages");
    dialog.width = 420;
    dialog.height = 650;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.contentPadding = QMargins(0, 0, 0, 0);
    QPointer<AccountStreamRegistry> feeds(live);
    dialog.contentBuilder = [kind, bloc = std::move(bloc), feeds](std::function<void()>) -> QWidget* {
        return new ToolsFeedContent(kind, bloc(), feeds.data());
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::operations
