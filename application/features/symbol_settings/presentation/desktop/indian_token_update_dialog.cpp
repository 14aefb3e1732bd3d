#include "features/symbol_settings/presentation/desktop/indian_token_update_dialog.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/date_formatter.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale::symbol_settings {

namespace {

constexpr int kItuHistoryRows = 3;

QString ituWithoutExceptionPrefix(QString text) {
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

QString ituTimeText(const std::optional<QDateTime>& at) {
    return at ? DateFormatter::formatToDateTimeWithAmPm(*at) : QStringLiteral("\u2014");
}

QLabel* ituLabel(const QString& text, VisualRole role, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role);
    return label;
}

// One status line: the label in a fixed column, the value beside it.
void ituStatusLine(QVBoxLayout* into, QWidget* parent, const QString& label, const QString& value, VisualRole valueRole,
                   const QString& name) {
    auto* row = new QHBoxLayout;
    QLabel* caption = ituLabel(label, VisualRole::mutedText, parent);
    caption->setFixedWidth(110);
    QLabel* shown = ituLabel(value, valueRole, parent);
    shown->setObjectName(name);
    row->addWidget(caption);
    row->addWidget(shown, 1);
    into->addLayout(row);
}

QFrame* ituCard(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

} // namespace

IndianTokenUpdateContent::IndianTokenUpdateContent(IndianSessionSourceOf sourceOf, QWidget* parent)
    : QWidget(parent), m_sourceOf(std::move(sourceOf)) {
    setObjectName(QStringLiteral("indianTokenUpdate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(ituLabel(QStringLiteral("Enter the broker request token to refresh the Indian market session."),
                               VisualRole::text, this));
    m_statusHost = new QVBoxLayout;
    column->addLayout(m_statusHost);
    m_token = new QLineEdit(this);
    m_token->setObjectName(QStringLiteral("indianTokenField"));
    m_token->setPlaceholderText(QStringLiteral("Enter broker request token"));
    column->addWidget(m_token);
    m_update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 140}, this);
    m_update->setObjectName(QStringLiteral("indianTokenUpdateButton"));
    column->addWidget(m_update, 0, Qt::AlignHCenter);
    m_historyBody = new QWidget(this);
    m_historyHost = new QVBoxLayout(m_historyBody);
    m_historyHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_historyBody);
    column->addStretch(1);
    connect(m_update, &QAbstractButton::clicked, this, &IndianTokenUpdateContent::submit);
    render();
    QTimer::singleShot(0, this, &IndianTokenUpdateContent::loadStatus);
}

QList<IndianMarketSessionHistoryItem> IndianTokenUpdateContent::visibleHistory() const {
    return m_status ? m_status->history.mid(0, kItuHistoryRows) : QList<IndianMarketSessionHistoryItem>();
}

void IndianTokenUpdateContent::loadStatus() {
    m_loading = true;
    m_error.clear();
    render();
    auto run = [](QPointer<IndianTokenUpdateContent> self,
                  std::shared_ptr<IndianMarketSessionRemoteDataSource> source) -> QCoro::Task<> {
        const Result<IndianMarketSessionStatus> read = co_await source->fetchStatus();
        if (!self)
            co_return;
        self->m_loading = false;
        if (read.isFailure())
            self->m_error = ituWithoutExceptionPrefix(read.failure().message()); // the last card stays
        else
            self->m_status = read.value();
        self->render();
    };
    run(QPointer<IndianTokenUpdateContent>(this), m_sourceOf());
}

void IndianTokenUpdateContent::submit() {
    if (m_updating || m_loading)
        return;
    // Sent even when empty: the server's reply decides.
    const QString token = m_token->text().trimmed();
    m_updating = true;
    render();
    // The form pressed in, while the request begins: Update again after an outcome not known is
    // answered with what the first press did.
    auto run = [](QPointer<IndianTokenUpdateContent> self, std::shared_ptr<IndianMarketSessionRemoteDataSource> source,
                  QString requestToken, ActingForm::Weak form) -> QCoro::Task<> {
        const Result<QString> sent = co_await source->updateSession(std::move(requestToken));
        if (!self)
            co_return;
        self->m_updating = false;
        if (sent.isFailure()) {
            self->render();
            ToastOptions toast;
            toast.message = ituWithoutExceptionPrefix(sent.failure().message());
            toast.tone = SnackBarTone::error;
            AppToast::show(self, std::move(toast));
            co_return;
        }
        self->m_token->clear();
        ToastOptions toast;
        toast.message =
            ActingForm::toldOfAnswer(form, sent.value(), QStringLiteral("updated the session with this token"));
        toast.tone = SnackBarTone::success;
        AppToast::show(self, std::move(toast));
        self->loadStatus();
    };
    run(QPointer<IndianTokenUpdateContent>(this), m_sourceOf(), token, ActingForm::current());
}

void IndianTokenUpdateContent::render() {
    m_token->setEnabled(!m_updating);
    m_update->setLoading(m_updating);

    // Once a status was read its card stays through later loads and failed reloads.
    const bool keepCard = m_status && m_statusBody && m_statusBody->objectName() == QLatin1String("indianStatusCard");
    if (!(keepCard && (m_loading || !m_error.isEmpty()))) {
        delete m_statusBody;
        m_statusBody = nullptr;
        if (!m_status && m_loading) {
            m_statusBody = ituLabel(QStringLiteral("Loading status..."), VisualRole::mutedText, this);
            m_statusBody->setObjectName(QStringLiteral("indianStatusLoading"));
        } else if (!m_status && !m_error.isEmpty()) {
            m_statusBody = ituLabel(m_error, VisualRole::negative, this);
            m_statusBody->setObjectName(QStringLiteral("indianStatusError"));
        } else if (m_status) {
            QFrame* card = ituCard(this);
            card->setObjectName(QStringLiteral("indianStatusCard"));
            auto* lines = new QVBoxLayout(card);
            QLabel* title = ituLabel(QStringLiteral("Status"), VisualRole::title, card);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            lines->addWidget(title);
            const std::optional<IndianMarketSessionCurrent>& current = m_status->current;
            const bool active = current && current->hasAccessToken;
            ituStatusLine(lines, card, QStringLiteral("Access token"),
                          active ? QStringLiteral("Active") : QStringLiteral("Missing"),
                          active ? VisualRole::accentText : VisualRole::negative, QStringLiteral("indianStatusAccess"));
            ituStatusLine(lines, card, QStringLiteral("Last updated"),
                          ituTimeText(current ? current->updatedAt : std::nullopt), VisualRole::text,
                          QStringLiteral("indianStatusUpdatedAt"));
            const QString by = current ? current->updatedByUsername.trimmed() : QString();
            ituStatusLine(lines, card, QStringLiteral("Updated by"), by.isEmpty() ? QStringLiteral("\u2014") : by,
                          VisualRole::text, QStringLiteral("indianStatusUpdatedBy"));
            const QString lastError = current ? current->lastError.trimmed() : QString();
            if (!lastError.isEmpty())
                ituStatusLine(lines, card, QStringLiteral("Last error"), lastError, VisualRole::negative,
                              QStringLiteral("indianStatusLastError"));
            m_statusBody = card;
        }
        if (m_statusBody)
            m_statusHost->addWidget(m_statusBody);
    }

    while (QLayoutItem* item = m_historyHost->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<IndianMarketSessionHistoryItem> rows = visibleHistory();
    m_historyBody->setVisible(!rows.isEmpty());
    if (rows.isEmpty())
        return;
    QLabel* heading = ituLabel(QStringLiteral("History"), VisualRole::title, m_historyBody);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_historyHost->addWidget(heading);
    for (const IndianMarketSessionHistoryItem& item : rows) {
        QFrame* card = ituCard(m_historyBody);
        card->setObjectName(QStringLiteral("indianHistoryRow"));
        auto* row = new QHBoxLayout(card);
        auto* left = new QVBoxLayout;
        const QString message = item.message.trimmed().isEmpty() ? item.action : item.message;
        QLabel* what = ituLabel(message, VisualRole::text, card);
        what->setObjectName(QStringLiteral("indianHistoryMessage"));
        left->addWidget(what);
        left->addWidget(ituLabel(ituTimeText(item.createdAt) + QStringLiteral("  \u00B7  ") + item.updatedByUsername,
                                 VisualRole::mutedText, card));
        row->addLayout(left, 1);
        const bool success = item.action.toLower() == QLatin1String("success");
        QLabel* action = ituLabel(item.action, success ? VisualRole::accentText : VisualRole::negative, card);
        action->setObjectName(QStringLiteral("indianHistoryAction"));
        action->setWordWrap(false);
        row->addWidget(action);
        m_historyHost->addWidget(card);
    }
}

void IndianTokenUpdateDialog::show(QWidget* context, IndianSessionSourceOf sourceOf) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Indian Token Update");
    dialog.width = 520;
    dialog.showButtons = false;
    dialog.duplicateKey = QStringLiteral("indian_token_update");
    dialog.contentPadding = QMargins(15, 15, 15, 15);
    dialog.contentBuilder = [sourceOf = std::move(sourceOf)](std::function<void()>) -> QWidget* {
        return new IndianTokenUpdateContent(sourceOf);
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::symbol_settings
