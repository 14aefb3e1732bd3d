#include "features/user_wizard/presentation/desktop/create_user_page.h"

#include "core/themes/theme_follower.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/user_directory/create_user_dialog_header.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

QString userTypeSubtitle(const QString& kind) {
    if (kind == QLatin1String("Master"))
        return QStringLiteral("Manages clients & masters");
    if (kind == QLatin1String("Master's Client"))
        return QStringLiteral("Client under a master");
    return {};
}

// A type's tile: outlined like a card at rest; the chosen one in a double accent line, which
// tells it from the tiles beside it at 3:1 in both themes. The style's focus ring lies where the
// outline lies, so the chosen tile's accent line would hide it: a chosen tile that holds the
// keyboard deepens its line to twice the depth in the theme's focus colour, which shows, with the
// ring's inner line, against the tile's ground.
QString userTypeTileStyle(const ThemePalette& palette) {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " padding: 6px 10px; }"
                          "QPushButton:checked { border: 2px solid %4; padding: 5px 9px; }"
                          "QPushButton:checked:focus { border: 4px solid %5; padding: 3px 7px; }")
        .arg(palette.role(VisualRole::surfaceRaised).name(), palette.role(VisualRole::text).name(),
             palette.role(VisualRole::border).name(), palette.role(VisualRole::accent).name(),
             palette.role(VisualRole::focus).name());
}

} // namespace

UserTypeSelection::UserTypeSelection(UserTypeChoices choices, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("user_type_selection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new CreateUserDialogHeader({.title = QStringLiteral("User Type"), .titleSize = 15}, this);
    connect(header, &CreateUserDialogHeader::closeRequested, this, &UserTypeSelection::closeRequested);
    column->addWidget(header);
    auto* body = new QWidget(this);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(18, 16, 18, 18);
    inner->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Create new user"), body);
    title->setFont(widget_tokens::openSans({.fontSize = 15, .fontWeight = 700}).font);
    inner->addWidget(title);
    auto* line = new QLabel(QStringLiteral("Choose the type of account you want to create"), body);
    inner->addWidget(line);
    m_grid = new QGridLayout;
    m_grid->setSpacing(10);
    inner->addLayout(m_grid);
    inner->addSpacing(4);
    m_create = new CustomActionButton({.text = QStringLiteral("Create")}, body);
    m_create->setObjectName(QStringLiteral("user_type_create"));
    m_create->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    inner->addWidget(m_create);
    column->addWidget(body);
    connect(m_create, &QAbstractButton::clicked, this, [this] {
        if (m_selected)
            Q_EMIT createRequested(*m_selected);
    });
    setFixedWidth(420);
    // The tiles take the colours of the theme they are made in: a flip makes them afresh.
    m_theme = new ThemeFollower(this, [this] { rebuild(); });
    setChoices(std::move(choices));
}

void UserTypeSelection::setChoices(UserTypeChoices choices) {
    m_choices = std::move(choices);
    if (m_selected && !m_choices.kinds.contains(*m_selected)) {
        // Withdrawn while chosen: let it go after the frame, then the default applies again.
        rebuild();
        QTimer::singleShot(0, this, [this] {
            if (m_selected && !m_choices.kinds.contains(*m_selected)) {
                m_selected.reset();
                if (m_choices.preselected && m_choices.kinds.contains(*m_choices.preselected))
                    m_selected = m_choices.preselected;
                rebuild();
            }
        });
        return;
    }
    if (!m_selected && m_choices.preselected && m_choices.kinds.contains(*m_choices.preselected))
        m_selected = m_choices.preselected;
    rebuild();
}

int UserTypeSelection::columns() const {
    return m_choices.kinds.size() == 1 ? 1 : 2;
}

QAbstractButton* UserTypeSelection::tile(const QString& kind) const {
    const int index = int(m_choices.kinds.indexOf(kind));
    return index >= 0 && index < m_tiles.size() ? m_tiles[index] : nullptr;
}

QAbstractButton* UserTypeSelection::createButton() const {
    return m_create;
}

void UserTypeSelection::select(const std::optional<QString>& kind) {
    m_selected = kind;
    rebuild();
}

void UserTypeSelection::rebuild() {
    // A tile the person moves to by keys and chooses with Space is made afresh with the others:
    // the keyboard stays on the tile of its kind rather than going with the old one.
    std::optional<QString> keyboardOn;
    for (const QAbstractButton* tile : std::as_const(m_tiles))
        if (widget_tokens::showsFocusRing(tile))
            keyboardOn = tile->property("kind").toString();
    for (QAbstractButton* tile : std::as_const(m_tiles))
        delete tile;
    m_tiles.clear();
    const int cols = columns();
    for (int i = 0; i < m_choices.kinds.size(); ++i) {
        const QString kind = m_choices.kinds[i];
        const QString subtitle = userTypeSubtitle(kind);
        QString text = subtitle.isEmpty() ? kind : kind + QLatin1Char('\n') + subtitle;
        // A button reads "&" as the mark of its shortcut letter; the tile shows it as written.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* tile = new QPushButton(text, this);
        tile->setObjectName(QStringLiteral("user_type_tile"));
        tile->setProperty("kind", kind);
        tile->setCheckable(true);
        tile->setChecked(m_selected == kind);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(52);
        tile->setStyleSheet(userTypeTileStyle(m_theme->palette()));
        connect(tile, &QPushButton::clicked, this, [this, kind] { select(kind); });
        m_grid->addWidget(tile, i / cols, i % cols);
        m_tiles.append(tile);
        if (keyboardOn == kind)
            tile->setFocus(Qt::TabFocusReason);
    }
    m_create->setDisabledLook(!m_selected);
}

CommonDialog* UserTypeSelection::show(QWidget* context, std::function<UserTypeChoices()> choices,
                                      std::function<void(const QString& kind)> onCreate,
                                      std::function<void(QObject*, std::function<void()>)> watch) {
    auto* picker = new UserTypeSelection(choices());
    CommonDialogOptions options;
    options.title = QStringLiteral("User Type");
    options.content = picker;
    options.showButtons = false;
    options.showHeader = false;
    options.scrollable = false;
    options.modal = true;
    options.width = 420;
    options.contentPadding = QMargins();
    CommonDialog* dialog = CommonDialog::show(context, std::move(options));
    QPointer<CommonDialog> guard = dialog;
    QPointer<QWidget> window = context ? context->window() : nullptr;
    // The offered kinds follow the session and its trigger settings live.
    if (watch)
        watch(picker, [picker, choices] { picker->setChoices(choices()); });
    QObject::connect(picker, &UserTypeSelection::closeRequested, picker, [guard] {
        if (guard)
            guard->closeFromFrame();
    });
    QObject::connect(picker, &UserTypeSelection::createRequested, picker,
                     [guard, window, onCreate](const QString& kind) {
                         if (guard)
                             guard->closeFromFrame();
                         // The picker is gone before the chosen dialog opens.
                         QTimer::singleShot(0, window, [window, onCreate, kind] {
                             if (window && onCreate)
                                 onCreate(kind);
                         });
                     });
    return dialog;
}

CreateUserPage::CreateUserPage(CreateUserPageActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("create_user_page"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* text = new QLabel(QStringLiteral("Create a new user"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(widget_tokens::openSans({.fontSize = 16, .fontWeight = 600}).font);
    column->addWidget(text);
    auto* button = new CustomActionButton({.text = QStringLiteral("Create User"), .width = 180}, this);
    button->setObjectName(QStringLiteral("create_user_button"));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_button = button;
    connect(button, &QAbstractButton::clicked, this, &CreateUserPage::request);
}

void CreateUserPage::request() {
    if (m_reading)
        return;
    if (m_actions.reopenExisting && m_actions.reopenExisting())
        return;
    if (m_actions.reopenStored) {
        [[maybe_unused]] auto reading = reopenStoredOrPick();
        return;
    }
    if (m_actions.openPicker)
        m_actions.openPicker(this);
}

QCoro::Task<> CreateUserPage::reopenStoredOrPick() {
    QPointer<CreateUserPage> self(this);
    m_reading = true;
    auto reopening = m_actions.reopenStored();
    const bool reopened = co_await reopening;
    if (!self)
        co_return;
    self->m_reading = false;
    if (!reopened && self->m_actions.openPicker)
        self->m_actions.openPicker(self);
}

void CreateUserPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    QTimer::singleShot(0, this, [this] { request(); });
}

} // namespace brakenvale
