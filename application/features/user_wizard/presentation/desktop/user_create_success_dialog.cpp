#include "features/user_wizard/presentation/desktop/user_create_success_dialog.h"

#include "core/network/acting_form.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale {

namespace {

std::optional<QString> successTrimmedOrNone(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QWidget* successCredentialRow(const QString& label, const QString& value, QWidget* parent) {
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("success_row"));
    row->setFrameShape(QFrame::StyledPanel);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    auto* name = new QLabel(label, row);
    name->setFixedWidth(110);
    name->setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = 600}).font);
    auto* text = new QLabel(value, row);
    text->setObjectName(QStringLiteral("success_value_") + label.toLower());
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(name);
    line->addWidget(text, 1);
    return row;
}

} // namespace

std::optional<QString> UserCreateSuccessDetails::serverText() const {
    return successTrimmedOrNone(server);
}
std::optional<QString> UserCreateSuccessDetails::roleText() const {
    return successTrimmedOrNone(role);
}

UserCreateSuccessDetails UserCreateSuccessDetails::fromFormState(const std::optional<QString>& server,
                                                                 const UserFormState& state) {
    UserCreateSuccessDetails d;
    d.name = state.name;
    d.password = state.password;
    d.server = server;
    d.username = state.username.trimmed();
    d.byEarlierPress = state.createdByEarlierPress;
    if (d.username.isEmpty() && state.draftPreview) {
        if (const auto payload = state.draftPreview->sectionPayload(QStringLiteral("personal_details")))
            d.username = payload->value(QStringLiteral("username")).toVariant().toString().trimmed();
    }
    const QString kind = state.userType.trimmed();
    if (!kind.isEmpty())
        d.role = kind;
    else if (state.draftPreview && !state.draftPreview->role.isEmpty())
        d.role = UserRoles::displayTypeFromApiRole(state.draftPreview->role);
    return d;
}

std::optional<QString> UserCreateSuccessDetails::serverNameOf(const UserFormState& state) {
    if (const auto chosen = successTrimmedOrNone(state.selectedServer))
        return chosen;
    const std::optional<QString> id =
        successTrimmedOrNone(state.selectedServerId) ? state.selectedServerId : state.sessionServerId;
    const QString wanted = id.value_or(QString()).trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const QString& name : state.serverIdByName.keys()) {
        if (state.serverIdByName.value(name).trimmed() == wanted)
            return name;
    }
    return std::nullopt;
}

QString UserCreateWelcomeMessage::build(const UserCreateSuccessDetails& details, const QString& downloadUrl) {
    QStringList lines;
    if (const auto server = details.serverText())
        lines << QStringLiteral("Server: ") + *server;
    if (!details.username.isEmpty())
        lines << QStringLiteral("Username: ") + details.username;
    lines << QStringLiteral("Password: ") + details.password;
    const QString link = downloadUrl.trimmed();
    if (!link.isEmpty())
        lines << QStringLiteral("Download: ") + link;
    return lines.join(QLatin1Char('\n'));
}

UserCreateSuccessBody::UserCreateSuccessBody(UserCreateSuccessDetails details, QString downloadUrl, QWidget* parent)
    : QWidget(parent), m_details(std::move(details)), m_downloadUrl(std::move(downloadUrl)) {
    setObjectName(QStringLiteral("user_create_success"));
    const QString role = m_details.roleText().value_or(QStringLiteral("User"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    auto* title = new QLabel(role + QStringLiteral(" Created Successfully!"), this);
    title->setObjectName(QStringLiteral("success_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(widget_tokens::openSans({.fontSize = 16, .fontWeight = 700}).font);
    column->addWidget(title);
    auto* sentence = new QLabel(
        ActingForm::toldOfAnswer(m_details.byEarlierPress,
                                 QStringLiteral("Your ") + role.toLower() +
                                     QStringLiteral(" account has been created and is now active."),
                                 QStringLiteral("created this ") + role.toLower() + QStringLiteral(" account")),
        this);
    sentence->setObjectName(QStringLiteral("success_sentence"));
    sentence->setAlignment(Qt::AlignCenter);
    sentence->setWordWrap(true);
    column->addWidget(sentence);
    if (const auto server = m_details.serverText())
        column->addWidget(successCredentialRow(QStringLiteral("Server"), *server, this));
    if (!m_details.username.isEmpty())
        column->addWidget(successCredentialRow(QStringLiteral("Username"), m_details.username, this));
    column->addWidget(successCredentialRow(QStringLiteral("Password"), m_details.password, this));

    auto* share = new QFrame(this);
    share->setObjectName(QStringLiteral("success_share"));
    share->setFrameShape(QFrame::StyledPanel);
    auto* shareColumn = new QVBoxLayout(share);
    auto* shareTop = new QHBoxLayout;
    shareTop->addWidget(new QLabel(QStringLiteral("Share message"), share), 1);
    auto* copy = new QPushButton(QStringLiteral("Copy"), share);
    copy->setObjectName(QStringLiteral("success_copy"));
    copy->setFlat(true);
    copy->setCursor(Qt::PointingHandCursor);
    shareTop->addWidget(copy);
    shareColumn->addLayout(shareTop);
    auto* text = new QLabel(message(), share);
    text->setObjectName(QStringLiteral("success_message"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shareColumn->addWidget(text);
    column->addWidget(share);
    m_copy = copy;
    connect(copy, &QPushButton::clicked, this, &UserCreateSuccessBody::copyMessage);

    auto* close = new CustomActionButton({.text = QStringLiteral("Go to Dashboard"), .height = 40}, this);
    close->setObjectName(QStringLiteral("success_close"));
    close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(close);
    m_close = close;
    connect(close, &QAbstractButton::clicked, this, &UserCreateSuccessBody::closeRequested);
}

QString UserCreateSuccessBody::message() const {
    return UserCreateWelcomeMessage::build(m_details, m_downloadUrl);
}

void UserCreateSuccessBody::copyMessage() {
    QGuiApplication::clipboard()->setText(message());
    showCopied(true);
    // Each copy clears the label 2 s after its own start; a closed dialog takes the timer with it.
    const int round = ++m_copyRound;
    QTimer::singleShot(kCopiedMs, this, [this, round] {
        if (round == m_copyRound)
            showCopied(false);
    });
}

void UserCreateSuccessBody::showCopied(bool copied) {
    m_copied = copied;
    m_copy->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
}

QWidget* UserCreateSuccessDialog::show(QWidget* context, UserCreateSuccessDetails details, const QString& downloadUrl,
                                       std::function<void()> onClose) {
    auto* body = new UserCreateSuccessBody(std::move(details), downloadUrl);
    // Every way out (the button, Escape, a registry close) runs the completion once.
    auto once = std::make_shared<std::function<void()>>(std::move(onClose));
    CommonDialogOptions options;
    options.title = QStringLiteral("Success");
    options.content = body;
    options.showButtons = false;
    options.scrollable = true;
    options.modal = true;
    options.width = 520;
    options.contentPadding = QMargins();
    options.onRemoved = [once] {
        if (auto run = std::exchange(*once, {}))
            run();
    };
    CommonDialog* dialog = CommonDialog::show(context, std::move(options));
    QPointer<CommonDialog> guard = dialog;
    QObject::connect(body, &UserCreateSuccessBody::closeRequested, body, [guard] {
        if (guard)
            guard->closeFromFrame();
    });
    return dialog;
}

QWidget* UserCreateSuccessDialog::showFromFormState(QWidget* context, const UserFormState& state,
                                                    const QString& downloadUrl, std::function<void()> onClose) {
    return show(context, UserCreateSuccessDetails::fromFormState(UserCreateSuccessDetails::serverNameOf(state), state),
                downloadUrl, std::move(onClose));
}

} // namespace brakenvale
