/*
 * Builds the contents of two dialogs on a user: switches for intraday square-off per exchange, and
 * a grid of position limits with minus and plus buttons. Each content widget listens to its bloc,
 * asks it to load, and redraws from the bloc's state on every change; user actions go back to the
 * bloc as events. Redrawing reuses the existing widgets where it can, so that typed text and focus
 * are not lost. The content closes its bloc when it is destroyed, so a bloc serves one showing of
 * a dialog.
 */
#include "features/user_details/presentation/desktop/user_action_dialogs.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using user_settings_tab::colouredNote;

// Shows both toasts when both messages are set; an empty message counts as none.
void toastActionMessages(QWidget* context, const std::optional<QString>& error, const std::optional<QString>& success) {
    if (error && !error->isEmpty())
        AppToast::show(context, {.message = *error, .tone = SnackBarTone::error});
    if (success && !success->isEmpty())
        AppToast::show(context, {.message = *success, .tone = SnackBarTone::success});
}

// One of these dialogs over `context`, titled `title` and kept to one at a time by its title,
// without buttons: the content carries its own.
CommonDialog* showActionDialog(QWidget* context, const QString& title, double width,
                               std::function<QWidget*(std::function<void()> close)> content) {
    CommonDialogOptions options;
    options.title = title;
    options.width = width;
    options.showButtons = false;
    options.duplicateKey = options.title;
    options.preventDuplicate = true;
    options.contentBuilder = std::move(content);
    return CommonDialog::show(context, std::move(options));
}

} // namespace

UserIntradaySquareOffContent::UserIntradaySquareOffContent(std::shared_ptr<UserIntradayBloc> bloc, const User& user,
                                                           QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("user_intraday_content"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Connected before the load is requested, so that no state change from it is missed. The
    // direct render() at the end draws the current state without waiting for a signal.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserIntradaySquareOffContent::render);
    m_bloc->add(LoadUserIntradaySettings{user.id});
    render();
}

// Closes the bloc even though the pointer is shared, so another holder is left with a closed one.
UserIntradaySquareOffContent::~UserIntradaySquareOffContent() {
    m_bloc->close();
}

// Looks up by exchange name, not id; null when no switch is shown for that name.
AppSwitch* UserIntradaySquareOffContent::switchFor(const QString& exchangeName) const {
    return m_switches.value(exchangeName);
}

QString UserIntradaySquareOffContent::confirmTitle(bool enable) {
    return enable ? QStringLiteral("Enable Intraday Square off") : QStringLiteral("Disable Intraday Square off");
}

QString UserIntradaySquareOffContent::confirmMessage(bool enable, const QString& exchangeName) {
    return QStringLiteral("Are you sure you want to turn %1 intraday square-off for %2?")
        .arg(enable ? QStringLiteral("on") : QStringLiteral("off"), exchangeName);
}

// Asks for confirmation first, and the event is added only from the confirm callback. Nothing is
// asked before the settings are loaded or while an update is running.
void UserIntradaySquareOffContent::askToggle(qint64 exchangeId, const QString& exchangeName, bool enable) {
    const UserIntradayState* loaded = m_bloc->loaded();
    if (!loaded || loaded->isUpdating)
        return;
    // A weak pointer, as the answer may come after this content is gone. The callback then finds
    // the bloc deleted or closed and does nothing. It captures copies of the id and the wanted
    // value, not this widget.
    QPointer<UserIntradayBloc> target = m_bloc.get();
    ConfirmActionDialog::show(
        this, confirmMessage(enable, exchangeName),
        [target, exchangeId, enable] {
            if (target && !target->isClosed())
                target->add(ToggleIntradaySetting{exchangeId, enable});
        },
        confirmTitle(enable));
}

void UserIntradaySquareOffContent::render() {
    const UserIntradayState& state = m_bloc->state();
    const UserIntradayState* loaded = m_bloc->loaded();
    // The rows are reused only if the last render also had loaded settings and the list is equal.
    // This is the path for a change of isUpdating alone, which locks or unlocks the switches.
    if (loaded && m_lastShown && m_lastShown->settings == loaded->settings && m_rows) {
        // Same rows: only the switches' values and their lock change.
        for (const UserIntradaySquareOff& row : loaded->settings)
            if (AppSwitch* s = m_switches.value(row.exchangeName)) {
                // Writes the value again even though the settings are equal, which puts a switch
                // back if it shows something else.
                s->setValue(row.enabled);
                s->setSwitchEnabled(!loaded->isUpdating);
            }
    } else {
        // The switches are children of m_rows and are deleted with it, so the map has to be
        // emptied at the same time or it would hand out dead ones.
        delete m_rows;
        m_switches.clear();
        m_rows = new QWidget(this);
        auto* rows = new QVBoxLayout(m_rows);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(12);
        // A status that is neither loading nor failure, with nothing loaded, matches no branch and
        // leaves the area blank.
        if (state.status == LoadStatus::loading) {
            rows->addWidget(colouredNote(QStringLiteral("Loading..."), m_rows, VisualRole::muted));
        } else if (state.status == LoadStatus::failure) {
            rows->addWidget(colouredNote(QStringLiteral("Error: ") + state.errorMessage.value_or(QString()), m_rows,
                                         VisualRole::negative));
        } else if (loaded && loaded->settings.isEmpty()) {
            rows->addWidget(colouredNote(QStringLiteral("No exchanges found"), m_rows, VisualRole::muted));
        } else if (loaded) {
            for (const UserIntradaySquareOff& row : loaded->settings) {
                auto* line = new QHBoxLayout;
                auto* name = new QLabel(row.exchangeName, m_rows);
                // Shows the name literally; QLabel would otherwise render text that looks like
                // markup.
                name->setTextFormat(Qt::PlainText);
                setTextRole(name, VisualRole::text);
                auto* toggle = new AppSwitch(row.enabled, {}, m_rows);
                toggle->setObjectName(QStringLiteral("intraday_switch_") + row.exchangeName);
                toggle->setSwitchEnabled(!loaded->isUpdating);
                // Copied for the lambda because `row` refers into the bloc's state, which a later
                // state can replace while the switch is still there.
                const qint64 id = row.exchangeId;
                const QString exchange = row.exchangeName;
                connect(toggle, &AppSwitch::changed, this,
                        [this, id, exchange](bool value) { askToggle(id, exchange, value); });
                line->addWidget(name);
                line->addStretch();
                line->addWidget(toggle);
                rows->addLayout(line);
                m_switches.insert(row.exchangeName, toggle);
            }
        }
        m_layout->addWidget(m_rows);
    }
    if (loaded) {
        toastActionMessages(this, loaded->actionError, loaded->actionSuccess);
        // A copy, so that the next render can compare the new settings with those on screen.
        m_lastShown = *loaded;
    } else {
        // Once a note has replaced the rows, this forces a rebuild when the settings come back,
        // even if they are equal to the earlier ones.
        m_lastShown.reset();
    }
}

// Gives null without a context or a bloc. The lambda keeps its own share of the bloc and a copy of
// the user for when the content is built.
CommonDialog* UserIntradaySquareOffDialog::show(QWidget* context, std::shared_ptr<UserIntradayBloc> bloc,
                                                const User& user) {
    if (!context || !bloc)
        return nullptr;
    return showActionDialog(
        context, QStringLiteral("Intraday Square off"), kWidth,
        [bloc, user](std::function<void()>) -> QWidget* { return new UserIntradaySquareOffContent(bloc, user); });
}

UserPositionLimitContent::UserPositionLimitContent(std::shared_ptr<UserExchangeWisePositionLimitBloc> bloc,
                                                   const User& user, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("user_position_limit_content"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Connected before the load request so its changes are seen; onState() is then called directly
    // for the state the bloc already has.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserPositionLimitContent::onState);
    m_bloc->add(LoadUserExchangeWisePositionLimits{user.id});
    onState();
}

UserPositionLimitContent::~UserPositionLimitContent() {
    m_bloc->close();
}

// Null for an exchange that never had a field. A field kept for an exchange no longer listed is
// still found, though hidden.
QLineEdit* UserPositionLimitContent::fieldFor(qint64 exchangeId) const {
    return m_fields.value(exchangeId);
}

// Text that is not a number counts as 0, and the result stays between 0 and kMaxLots. An empty
// field stepped by 1 gives "1", and "0" stepped by -1 stays "0". A number too long for 64 bits
// cannot be read either, so it also counts as 0.
qint64 UserPositionLimitContent::steppedValue(const QString& text, int delta) {
    bool ok = false;
    const qint64 read = text.trimmed().toLongLong(&ok);
    return std::clamp<qint64>((ok ? read : 0) + delta, 0, kMaxLots);
}

// Creates the field of an exchange once and returns the same one afterwards, so its text survives
// a rebuild of the grid. A new field has no parent until render() places it.
QLineEdit* UserPositionLimitContent::ensureField(qint64 exchangeId) {
    if (QLineEdit* field = m_fields.value(exchangeId))
        return field;
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("position_limit_field_%1").arg(exchangeId));
    field->setPlaceholderText(QStringLiteral("Type here"));
    field->setAlignment(Qt::AlignCenter);
    // Allows digits only, so no sign or decimal point, but also an empty field. kMaxLots is not
    // checked for typed text, only for steps.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setFixedHeight(35);
    // textEdited fires for typing but not for setText, so code that sets the text must also write
    // the draft, as step() and onState() do.
    connect(field, &QLineEdit::textEdited, this,
            [this, exchangeId](const QString& text) { m_drafts.insert(exchangeId, text); });
    m_fields.insert(exchangeId, field);
    return field;
}

// Starts from the text in the field, so a step builds on what was typed and not on the last saved
// limit. It changes only the field and the draft; nothing reaches the bloc until save().
void UserPositionLimitContent::step(qint64 exchangeId, int delta) {
    const UserExchangeWisePositionLimitState* loaded = m_bloc->loaded();
    if (!loaded || loaded->isSaving)
        return;
    QLineEdit* field = ensureField(exchangeId);
    const QString next = QString::number(steppedValue(field->text(), delta));
    m_drafts.insert(exchangeId, next);
    field->setText(next);
    field->setCursorPosition(int(next.size()));
}

// Sends a value for each loaded limit, changed or not, as trimmed text; an emptied field goes as
// an empty string. The draft stands in where a field no longer exists.
void UserPositionLimitContent::save() {
    const UserExchangeWisePositionLimitState* loaded = m_bloc->loaded();
    if (!loaded || loaded->isSaving)
        return;
    QHash<qint64, QString> values;
    for (const UserExchangeWisePositionLimit& limit : loaded->limits) {
        if (QLineEdit* field = m_fields.value(limit.exchangeId))
            values.insert(limit.exchangeId, field->text().trimmed());
        else
            values.insert(limit.exchangeId, m_drafts.value(limit.exchangeId));
    }
    m_bloc->add(SaveUserExchangeWisePositionLimits{std::move(values)});
}

void UserPositionLimitContent::onState() {
    const UserExchangeWisePositionLimitState* loaded = m_bloc->loaded();
    if (loaded) {
        // Only a list of limits that differs from the last one copied overwrites the fields, and
        // with them unsaved typing. A state that merely starts saving or brings a message has
        // equal limits, so a typed "25" stays.
        if (!m_syncedFrom || *m_syncedFrom != loaded->limits) {
            for (const UserExchangeWisePositionLimit& limit : loaded->limits) {
                const QString text = UserExchangeWisePositionLimit::displayLimitValue(limit.maxLots);
                m_drafts.insert(limit.exchangeId, text);
                QLineEdit* field = ensureField(limit.exchangeId);
                // Setting equal text would still move the cursor, so the field is left alone.
                if (field->text() != text) {
                    field->setText(text);
                    field->setCursorPosition(0);
                }
            }
            // Not reset while loading or after a failure, so a reload that returns the same limits
            // also keeps unsaved text.
            m_syncedFrom = loaded->limits;
        } else {
            for (const UserExchangeWisePositionLimit& limit : loaded->limits) {
                if (!m_drafts.contains(limit.exchangeId))
                    m_drafts.insert(limit.exchangeId, UserExchangeWisePositionLimit::displayLimitValue(limit.maxLots));
                ensureField(limit.exchangeId);
            }
        }
    }
    // Comes after the fields are filled, because render() places them in the grid but does not set
    // their text.
    render(loaded);
    // An empty message shows no toast but is still cleared. The clearing event can bring a new
    // state and so call onState() again, this time without the messages.
    if (loaded && (loaded->actionError || loaded->actionSuccess)) {
        toastActionMessages(this, loaded->actionError, loaded->actionSuccess);
        // Each message is shown once.
        m_bloc->add(ClearUserExchangeWisePositionLimitActionMessage{});
    }
}

void UserPositionLimitContent::render(const UserExchangeWisePositionLimitState* loaded) {
    const UserExchangeWisePositionLimitState& state = m_bloc->state();
    // Names what the view shows, to tell whether it must be rebuilt. Exchanges 5 "A" and 7 "B"
    // give "grid:5,A;7,B;". The limits are not part of it: when only they change, onState() has
    // already updated the fields and the grid can stay.
    QString kind;
    if (state.status == LoadStatus::loading)
        kind = QStringLiteral("loading");
    else if (state.status == LoadStatus::failure)
        kind = QStringLiteral("error");
    else if (loaded && loaded->limits.isEmpty())
        kind = QStringLiteral("empty");
    else {
        kind = QStringLiteral("grid:");
        for (const UserExchangeWisePositionLimit& limit : loaded->limits)
            kind += QString::number(limit.exchangeId) + u',' + limit.exchangeName + u';';
    }
    const bool saving = loaded && loaded->isSaving;
    // Same content as before: only the saving lock and the label of the save button are updated,
    // which keeps focus and cursor in place. The fields are locked through m_fields, so hidden
    // ones are included.
    if (kind == m_shownKind && m_view) {
        for (const QPointer<QLineEdit>& field : std::as_const(m_fields))
            if (field)
                field->setEnabled(!saving);
        for (QPushButton* button : m_view->findChildren<QPushButton*>())
            button->setEnabled(!saving);
        if (m_save) {
            m_save->setLoading(saving);
            m_save->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save"));
        }
        return;
    }
    m_shownKind = kind;
    // The fields outlive the grid that holds them.
    for (const QPointer<QLineEdit>& field : std::as_const(m_fields))
        if (field)
            field->setParent(nullptr);
    // Must come after the fields are taken out, since deleting a widget deletes its children and
    // the typed text would go with them. The old save button dies here, so m_save is cleared until
    // a grid creates a new one; a note has none.
    delete m_view;
    m_save = nullptr;
    m_view = new QWidget(this);
    auto* box = new QVBoxLayout(m_view);
    box->setContentsMargins(0, 0, 0, 0);
    if (kind == u"loading" || kind == u"error" || kind == u"empty") {
        QString text = QStringLiteral("Loading...");
        VisualRole role = VisualRole::muted;
        if (state.status == LoadStatus::failure) {
            text = state.errorMessage.value_or(QString());
            role = VisualRole::negative;
        } else if (kind == u"empty") {
            text = QStringLiteral("Nothing to show yet");
        }
        auto* note = colouredNote(text, m_view, role);
        note->setMinimumHeight(180);
        box->addWidget(note);
    } else {
        auto* grid = new QGridLayout;
        grid->setSpacing(12);
        int index = 0;
        for (const UserExchangeWisePositionLimit& limit : loaded->limits) {
            auto* cell = new QWidget(m_view);
            auto* cellBox = new QVBoxLayout(cell);
            cellBox->setContentsMargins(0, 0, 0, 0);
            auto* name = new QLabel(limit.exchangeName, cell);
            name->setTextFormat(Qt::PlainText);
            setTextRole(name, VisualRole::text);
            cellBox->addWidget(name);
            auto* stepper = new QHBoxLayout;
            // Copied for the lambdas, as `limit` refers into a state that may be replaced while
            // the buttons live.
            const qint64 id = limit.exchangeId;
            auto* minus = new QPushButton(QStringLiteral("-"), cell);
            minus->setObjectName(QStringLiteral("position_limit_minus_%1").arg(id));
            auto* plus = new QPushButton(QStringLiteral("+"), cell);
            plus->setObjectName(QStringLiteral("position_limit_plus_%1").arg(id));
            for (QPushButton* b : {minus, plus}) {
                b->setFixedSize(35, 35);
                b->setEnabled(!saving);
            }
            connect(minus, &QPushButton::clicked, this, [this, id] { step(id, -1); });
            connect(plus, &QPushButton::clicked, this, [this, id] { step(id, 1); });
            QLineEdit* field = ensureField(id);
            // Brings the kept field into its new cell, which owns it until the next rebuild takes
            // it out again.
            field->setParent(cell);
            field->setEnabled(!saving);
            stepper->addWidget(minus);
            stepper->addWidget(field, 1);
            stepper->addWidget(plus);
            cellBox->addLayout(stepper);
            // Two cells per row: indexes 0, 1 and 2 go to (0,0), (0,1) and (1,0).
            grid->addWidget(cell, index / 2, index % 2);
            ++index;
        }
        box->addLayout(grid);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* cancel =
            new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"), .width = 100, .height = 36}, m_view);
        cancel->setObjectName(QStringLiteral("position_limit_cancel"));
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            // Read again at the click, because the grid outlives the state it was built from. The
            // dialog cannot be cancelled while a save is running.
            const UserExchangeWisePositionLimitState* now = m_bloc->loaded();
            if (now && now->isSaving)
                return;
            if (m_close)
                m_close();
        });
        m_save = new CustomActionButton({.text = saving ? QStringLiteral("Saving...") : QStringLiteral("Save"),
                                         .width = 100,
                                         .height = 36,
                                         .loadingText = QStringLiteral("Saving...")},
                                        m_view);
        m_save->setObjectName(QStringLiteral("position_limit_save"));
        m_save->setLoading(saving);
        connect(m_save, &QAbstractButton::clicked, this, &UserPositionLimitContent::save);
        buttons->addWidget(cancel);
        buttons->addWidget(m_save);
        box->addLayout(buttons);
    }
    // Fields of exchanges no longer listed are not shown.
    for (const QPointer<QLineEdit>& field : std::as_const(m_fields))
        if (field && !field->parent()) {
            // Gives parentless fields an owner again, so they are deleted with this widget. While
            // a note is shown this applies to all the fields, and the next rebuild takes them back
            // with their text.
            field->setParent(m_view);
            field->hide();
        }
    m_layout->addWidget(m_view);
}

// Null without a context or a bloc. The dialog's close function is handed to the content, whose
// Cancel button calls it.
CommonDialog* UserPositionLimitDialog::show(QWidget* context, std::shared_ptr<UserExchangeWisePositionLimitBloc> bloc,
                                            const User& user) {
    if (!context || !bloc)
        return nullptr;
    return showActionDialog(context, QStringLiteral("Exchange Wise Position Limit"), kWidth,
                            [bloc, user](std::function<void()> close) -> QWidget* {
                                return new UserPositionLimitContent(bloc, user, std::move(close));
                            });
}

} // namespace brakenvale
