/*
 * Builds three wizard steps: an administrator's details, a master's two shares and the trigger
 * switches. Each constructor creates its widgets, fills the lookup tables keyed by field or
 * trigger name and calls start() last, because render relies on those tables. State flows in
 * through render, which compares the new state with the previous one before it touches the
 * widgets; edits flow out as events sent to the bloc. In the two steps with text fields, Enter is
 * resolved by advanceOnEnter, whose answer names the field to focus next or the one in error.
 */
#include "features/user_wizard/presentation/desktop/user_form_other_step_views.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/user_creation_defaults.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// Moves the field into a cell of its own with a vertical layout, so that hint lines can be added
// beneath it later through cell->layout(), as the shares step does. The field becomes a child of
// the cell and is deleted with it.
QWidget* otherStepsCell(QWidget* parent, CustomInputField* field) {
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    field->setParent(cell);
    column->addWidget(field);
    return cell;
}

// The new row belongs to the layout it is added to, so callers fill it and do not delete it.
QHBoxLayout* otherStepsRow(QVBoxLayout* into) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    into->addLayout(row);
    return row;
}

// Each key serves as the lookup key of its field, the field name in UpdateFormFieldEvent, the key
// registered with the Enter bridge and the prefix of the hint lines' object names. A changed
// spelling therefore reaches the bloc as well as this view.
const QString kPlKey = QStringLiteral("plSharing");
const QString kBrokerageKey = QStringLiteral("brokerageSharing");

} // namespace

// ---- An administrator's personal details ----

AdminPersonalDetailsStepView::AdminPersonalDetailsStepView(UserFormBloc& bloc, QWidget* parent)
    : UserFormStepView(bloc, parent) {
    setObjectName(QStringLiteral("adminPersonalDetailsStep"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel = makeUserFormPanel(this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const bool edit = bloc.state().isEditMode;
    // Creates one field, files it under its key and wires it to the bloc. The lambda captures by
    // reference because it is used up inside the constructor; the handlers it connects live longer
    // and so hold their own copy of the key.
    const auto make = [&](const char* key, const char* hint, InputFormatterList formatters, bool obscure = false,
                          bool enabled = true) {
        CustomInputField* field = makeUserFormField(
            {QString::fromLatin1(key), QString::fromLatin1(hint), std::move(formatters), obscure, enabled}, panel);
        const QString k = QString::fromLatin1(key);
        m_fields.insert(k, field);
        onUserFormFieldEdited(field, this, [this, k](const QString& text) { send(UpdateFormFieldEvent{k, text}); });
        connect(field, &CustomInputField::submitted, this, [this, k] { enterPressed(k); });
        return field;
    };
    QHBoxLayout* first = otherStepsRow(column);
    first->addWidget(otherStepsCell(panel, make("name", "Name", PersonalDetailsInputFormatters::freeTextName())), 1);
    first->addWidget(otherStepsCell(panel, make("username", "Username", PersonalDetailsInputFormatters::freeTextName(),
                                                false, !edit)),
                     1);
    // Both passwords sit in one widget so that render can hide the pair with a single call when an
    // existing user is edited.
    m_passwordRow = new QWidget(panel);
    auto* passwords = new QHBoxLayout(m_passwordRow);
    passwords->setContentsMargins(0, 0, 0, 0);
    passwords->setSpacing(12);
    passwords->addWidget(
        otherStepsCell(m_passwordRow,
                       make("password", "Password", PersonalDetailsInputFormatters::userCreationPassword(), true)),
        1);
    passwords->addWidget(
        otherStepsCell(m_passwordRow, make("confirmPassword", "Password",
                                           PersonalDetailsInputFormatters::userCreationPassword(), true)),
        1);
    column->addWidget(m_passwordRow);
    QHBoxLayout* devices = otherStepsRow(column);
    devices->addWidget(otherStepsCell(panel, make("allowedDevice", "Allowed Device for login",
                                                  PersonalDetailsInputFormatters::allowedDevice())),
                       1);
    devices->addStretch(1);
    const UserFormState& state = bloc.state();
    // The passwords are written into their boxes here and nowhere else in this view. render leaves
    // them out of both its comparison and its updates, so typing a password causes no redraw.
    setUserFormFieldText(m_fields[QStringLiteral("password")]->lineEdit(), state.password);
    setUserFormFieldText(m_fields[QStringLiteral("confirmPassword")]->lineEdit(), state.confirmPassword);
    start();
}

// Returns early when none of the compared values differ. A field added to the step has to join
// this comparison too, or a change in it alone would not reach its box.
void AdminPersonalDetailsStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    if (previous && previous->name == next.name && previous->username == next.username &&
        previous->allowedDevice == next.allowedDevice && previous->isEditMode == next.isEditMode &&
        previous->isLoadingEditDetails == next.isLoadingEditDetails)
        return;
    ++m_renders;
    // The edit-mode look is applied before the loading check, so the password row and the username
    // lock are right even while the details are still being fetched.
    m_passwordRow->setVisible(!next.isEditMode);
    m_fields[QStringLiteral("username")]->setFieldEnabled(!next.isEditMode);
    // The text in the state is not yet the loaded user's, so the boxes are left alone until a
    // state arrives with loading finished.
    if (next.isLoadingEditDetails)
        return;
    setUserFormFieldText(m_fields[QStringLiteral("name")]->lineEdit(), next.name);
    setUserFormFieldText(m_fields[QStringLiteral("username")]->lineEdit(), next.username);
    setUserFormFieldText(m_fields[QStringLiteral("allowedDevice")]->lineEdit(), next.allowedDevice);
}

// Lists the fields in visual order with their row numbers, lets advanceOnEnter pick the next one
// and then moves the focus. The entries carry no error, so Enter in this step moves on without
// checking the text.
void AdminPersonalDetailsStepView::enterPressed(const QString& key) {
    const bool edit = lastState().isEditMode;
    // The username is locked while editing, so a submit from it is ignored.
    if (edit && key == QStringLiteral("username"))
        return;
    const auto entry = [](const char* key, int row, bool focusable = true) {
        return CreateUserEnterField{QString::fromLatin1(key), row, std::nullopt, false, focusable};
    };
    // Every entry counts as focusable: a disabled username (editing) simply does not take the
    // focus, so Enter in the name leaves it where it is.
    QList<CreateUserEnterField> fields{entry("name", 0), entry("username", 0)};
    // The password row is hidden while editing, and its fields must stay out of the list or Enter
    // could pick a box that cannot be seen. Creating gives five stops in rows 0, 0, 1, 1 and 2;
    // editing gives three in rows 0, 0 and 2.
    if (!edit)
        fields << entry("password", 1) << entry("confirmPassword", 1);
    fields << entry("allowedDevice", 2);
    const CreateUserEnterResult result = advanceOnEnter(key, fields);
    // A named target that is disabled leaves the focus where it was. With no target the walk has
    // ended, and the focused widget gives up the keyboard.
    if (result.focusKey) {
        QLineEdit* target = m_fields[*result.focusKey]->lineEdit();
        if (target->isEnabled())
            target->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
}

// ---- A Master's shares ----

PnlSharingStepView::PnlSharingStepView(UserFormBloc& bloc, QWidget* parent) : UserFormStepView(bloc, parent) {
    setObjectName(QStringLiteral("pnlSharingStep"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel = makeUserFormPanel(this);
    outer->addWidget(panel);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    const UserFormState& state = bloc.state();
    // Both shares are built by the same code and differ in key, hint and the state value they
    // start from.
    for (const auto& [key, hint] : {std::pair{kPlKey, QStringLiteral("P/L Sharing (%) (0–100)")},
                                    {kBrokerageKey, QStringLiteral("Brokerage Sharing (%) (0–100)")}}) {
        CustomInputField* field =
            makeUserFormField({key, hint, ProfitLossSharingInputFormatters::sharePercentage()}, panel);
        QWidget* cell = otherStepsCell(panel, field);
        auto* maxHint = makeUserFormHintLine(cell);
        maxHint->setObjectName(key + QStringLiteral("_max"));
        cell->layout()->addWidget(maxHint);
        auto* breakdown = makeUserFormHintLine(cell);
        breakdown->setObjectName(key + QStringLiteral("_breakdown"));
        // The breakdown is visible from the start, while the maximum hint is shown or hidden by
        // render, depending on whether the upline share yields a text.
        breakdown->show();
        cell->layout()->addWidget(breakdown);
        row->addWidget(cell, 1, Qt::AlignTop);
        m_fields.insert(key, field);
        m_maxHints.insert(key, maxHint);
        m_breakdowns.insert(key, breakdown);
        m_pulses.insert(key, new DesktopFieldPulse(field));
        const QString value = key == kPlKey ? state.plSharing : state.brokerageSharing;
        // The first render skips the boxes, so this starting text stands. When creating, the value
        // passes through appliedShare, which supplies the default for a blank share; when editing,
        // the stored value is shown as it is.
        setUserFormFieldText(field->lineEdit(),
                             state.isEditMode ? value : MasterCreatePersonalDefaults::appliedShare(value));
        // The handlers outlive this loop, so they capture a copy of the key.
        const QString k = key;
        onUserFormFieldEdited(field, this, [this, k](const QString& text) { onTyped(k, text); });
        connect(field, &CustomInputField::submitted, this, [this, k] { enterPressed(k); });
    }
    // Records which share last received the focus, by mouse, Tab or code. Focus moving to some
    // other widget matches neither box, so the last share stays the active one and goes on
    // pulsing. The check against m_activeKey avoids a refresh when nothing has changed.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
            if (it.value()->lineEdit() == now && m_activeKey != it.key()) {
                m_activeKey = it.key();
                refreshLook();
            }
        }
    });
    // The bridge is optional: without one the boxes still work, they are just not registered with
    // the page's Enter navigation.
    m_bridge = CreateUserEnterBridge::read(this);
    if (m_bridge)
        for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
            m_bridge->registerField(it.key(), it.value()->lineEdit());
    // The defaults of a new Master are committed after the first frame, while still shown.
    QTimer::singleShot(0, this, [this] {
        // The timer is tied to this view and will not fire after its destruction, but the bloc can
        // go first, hence the check before the state is read.
        if (!blocAlive())
            return;
        // The state is read when the timer fires, not when the constructor ran, so a value that
        // has arrived in between is taken into account.
        const UserFormState& current = lastState();
        const auto defaults = MasterCreatePersonalDefaults::pendingShareDefaults(
            current.brokerageSharing, current.isEditMode, current.plSharing, current.userType);
        if (!defaults)
            return;
        // In the returned pair the first value is the brokerage share and the second the profit
        // and loss share. An event is sent just for a share that differs from its default, so a
        // state already holding both causes no traffic.
        if (current.plSharing != defaults->second)
            send(UpdateFormFieldEvent{kPlKey, defaults->second});
        if (current.brokerageSharing != defaults->first)
            send(UpdateFormFieldEvent{kBrokerageKey, defaults->first});
    });
    start();
}

PnlSharingStepView::~PnlSharingStepView() {
    // A focused share that goes with the view hands the focus on after the fields are gone.
    disconnect(m_focusWatch);
    // The bridge is a guarded pointer that turns null if the page's bridge was destroyed earlier.
    // The fields are still alive here, since Qt deletes child widgets after this destructor body
    // has run.
    if (m_bridge)
        for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
            m_bridge->unregisterField(it.key(), it.value()->lineEdit());
}

// Takes every key other than the profit and loss one to mean brokerage, as does stateValueOf, so a
// third share would need its own branch in both.
double PnlSharingStepView::uplineOf(const QString& key) const {
    return key == kPlKey ? lastState().upperPlSharePct : lastState().upperBrokerageSharePct;
}

QString PnlSharingStepView::stateValueOf(const QString& key) const {
    return key == kPlKey ? lastState().plSharing : lastState().brokerageSharing;
}

// Rewrites the hints and breakdowns from the state, then the boxes where that does not disturb the
// user. The breakdown is worked out from the state's value, not from the text in the box.
void PnlSharingStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    if (previous && previous->plSharing == next.plSharing && previous->brokerageSharing == next.brokerageSharing &&
        previous->upperPlSharePct == next.upperPlSharePct &&
        previous->upperBrokerageSharePct == next.upperBrokerageSharePct &&
        previous->isLoadingEditDetails == next.isLoadingEditDetails && previous->isEditMode == next.isEditMode) {
        refreshLook();
        return;
    }
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        const QString& key = it.key();
        const QString value = key == kPlKey ? next.plSharing : next.brokerageSharing;
        const double upline = key == kPlKey ? next.upperPlSharePct : next.upperBrokerageSharePct;
        const std::optional<QString> hint = SharingStepRules::maxOurShareHint(upline);
        m_maxHints[key]->setText(hint.value_or(QString()));
        m_maxHints[key]->setVisible(hint.has_value());
        m_breakdowns[key]->setText(SharingStepRules::breakdownLabel(value, upline));
        // Without a previous state the box already holds the text the constructor chose, and
        // during loading the state's value is not final. The hint lines above are updated in both
        // cases.
        if (next.isLoadingEditDetails || !previous)
            continue;
        QLineEdit* edit = it.value()->lineEdit();
        // The box being typed in is left alone, since rewriting its text could move the cursor or
        // undo a keystroke.
        if (edit->hasFocus())
            continue;
        // A new master's blank share is displayed as "0" before that default is committed to the
        // state. Writing the blank value back would wipe the zero off the screen.
        if (!next.isEditMode && value.trimmed().isEmpty() && edit->text() == QStringLiteral("0"))
            continue;
        setUserFormFieldText(edit, value);
    }
    refreshLook();
}

// Refuses a share that exceeds what the upline leaves over, and passes other text on to the state.
// With an upline share of 30, typing 70 leaves (100 - 30) - 70 = 0 and is accepted, while 71
// leaves -1 and is refused.
void PnlSharingStepView::onTyped(const QString& key, const QString& text) {
    // Typing clears the error mark left by an earlier Enter; remove reports whether there was one,
    // so the look is refreshed just when needed.
    if (m_flagged.remove(key))
        refreshLook();
    const QString trimmed = text.trimmed();
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    const double upline = uplineOf(key);
    // Empty text, text that is not a whole number and numbers outside 0 to 100 skip this refusal
    // and go to the state as typed.
    if (!trimmed.isEmpty() && ok && value >= 0 && value <= 100 && (100 - upline) - value < 0) {
        // The state still holds the last accepted value because the refused text was not sent, so
        // it serves as the value to snap back to.
        setUserFormFieldText(m_fields[key]->lineEdit(), stateValueOf(key));
        send(ShowUserFormErrorEvent{SharingStepRules::tooHighMessage(key, upline)});
        return;
    }
    if (lastState().error)
        send(ClearUserFormErrorEvent{});
    send(UpdateFormFieldEvent{key, text});
}

// Checks the text in both boxes, not the state, and gives the errors to advanceOnEnter together
// with the order of the fields. The result decides the error mark, the pulse, the toast and the
// focus.
void PnlSharingStepView::enterPressed(const QString& key) {
    const bool edit = lastState().isEditMode;
    const auto entry = [&](const QString& k, const QString& empty) {
        const auto error = SharingStepRules::shareError(m_fields[k]->lineEdit()->text(), uplineOf(k), edit, empty, k);
        return CreateUserEnterField{k, 0, error, error.has_value(), true};
    };
    const QList<CreateUserEnterField> fields{entry(kPlKey, QStringLiteral("P/L sharing can't be empty.")),
                                             entry(kBrokerageKey, QStringLiteral("Brokerage sharing can't be empty."))};
    const CreateUserEnterResult result = advanceOnEnter(key, fields);
    // The field in error may be a different one from the field Enter was pressed in. When no error
    // is reported, just the mark of the pressed field is lifted.
    if (result.errorKey)
        m_flagged.insert(*result.errorKey);
    else
        m_flagged.remove(key);
    // Set before refreshLook so that the pulse moves in the same pass. When setFocus then triggers
    // the focus watch, the key already matches and no second refresh follows.
    if (result.focusKey)
        m_activeKey = result.focusKey;
    refreshLook();
    if (result.message)
        AppToast::show(this, {.message = *result.message, .tone = SnackBarTone::error});
    // Three outcomes: a named field takes the focus, an error without a named field leaves the
    // focus in place, and neither of the two ends the walk and releases the keyboard.
    if (result.focusKey)
        m_fields[*result.focusKey]->lineEdit()->setFocus(Qt::OtherFocusReason);
    else if (!result.errorKey)
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
}

// refreshLook sets at most one pulse, because m_activeKey holds a single key, so the order in
// which the hash is walked does not affect the answer.
std::optional<QString> PnlSharingStepView::pulsingKey() const {
    for (auto it = m_pulses.begin(); it != m_pulses.end(); ++it)
        if (it.value()->isPulsing())
            return it.key();
    return std::nullopt;
}

// Brings pulse and error mark of both boxes in line with m_activeKey, m_flagged and the mode. Code
// that changes one of these calls this afterwards. Editing shows no pulse, and before a share has
// been focused m_activeKey is empty and matches neither box.
void PnlSharingStepView::refreshLook() {
    const bool create = !lastState().isEditMode;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        m_pulses[it.key()]->setPulsing(create && m_activeKey == it.key());
        const bool flagged = m_flagged.contains(it.key());
        // The error is set just when it differs from what the field already shows, which spares
        // needless updates on each render.
        if (it.value()->options().hasError != flagged)
            it.value()->setError(flagged);
    }
}

// ---- Triggers ----

TriggerSettingsStepView::TriggerSettingsStepView(TriggerStepVariant variant, UserFormBloc& bloc, QWidget* parent)
    : UserFormStepView(bloc, parent), m_variant(variant) {
    setObjectName(QStringLiteral("triggerSettingsStep"));
    // Three pages share this stack: loader, failure text and card. The current page is also the
    // record of what is shown; shownMessage and loaderShown read it instead of keeping flags.
    m_stack = new QStackedLayout(this);
    m_loader = new QWidget(this);
    auto* loaderBox = new QVBoxLayout(m_loader);
    loaderBox->setContentsMargins(0, 0, 0, 0);
    CardLoaderOptions loaderOptions;
    loaderOptions.itemCount = 4;
    auto* cards = new CardLoaderList(loaderOptions, m_loader);
    cards->setFixedHeight(160);
    loaderBox->addWidget(cards);
    loaderBox->addStretch(1);
    m_failed = new QLabel(QStringLiteral("Failed to load trigger settings."), this);
    m_failed->setObjectName(QStringLiteral("triggerSettings_failed"));
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->setMinimumHeight(120);
    setTextRole(m_failed, VisualRole::negative);
    m_card = makeUserFormPanel(this);
    m_grid = new QGridLayout(m_card);
    m_grid->setContentsMargins(12, 8, 12, 8);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(8);
    m_stack->addWidget(m_loader);
    m_stack->addWidget(m_failed);
    m_stack->addWidget(m_card);
    // The definitions of the kind's role, asked once the step is first drawn.
    QTimer::singleShot(0, this, [this] {
        send(LoadAdminTriggerDefinitionsEvent{TriggerStepRows::roleFor(m_variant), false});
    });
    // The row colours are set by hand in each label's palette, so they have to be worked out again
    // when the theme changes.
    new ThemeFollower(this, [this] { colourRows(); });
    start();
}

// Chooses the page to show and keeps the existing row widgets where it can. The comparison lists
// the state values that lead to the rows being worked out again.
void TriggerSettingsStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    if (previous && previous->adminTriggerDefinitions == next.adminTriggerDefinitions &&
        previous->parentTriggerSettingsByKey == next.parentTriggerSettingsByKey &&
        previous->isLoadingTriggerDefinitions == next.isLoadingTriggerDefinitions &&
        previous->triggerSettings == next.triggerSettings && previous->cutOff == next.cutOff &&
        previous->isEditMode == next.isEditMode && previous->parentRole == next.parentRole)
        return;
    // m_rows is kept during loading, so if the same rows come back their widgets are reused.
    if (next.isLoadingTriggerDefinitions) {
        m_stack->setCurrentWidget(m_loader);
        return;
    }
    const QList<TriggerStepRow> rows = TriggerStepRows::rows(m_variant, next);
    if (rows.isEmpty()) {
        // Emptying m_rows makes the next non-empty list count as different, which forces a
        // rebuild.
        m_rows.clear();
        m_stack->setCurrentWidget(m_failed);
        return;
    }
    // Rows count as the same when definition and editability match in order. The value is left out
    // on purpose: flipping a switch changes just the value, and the switch the user has just used
    // is then updated in place instead of being deleted and built anew.
    const bool sameRows = [&] {
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].definition != m_rows[i].definition || rows[i].editable != m_rows[i].editable)
                return false;
        return true;
    }();
    // Stored before rebuild, which reads m_rows, and stored even for matching rows so that rows()
    // reports the current values.
    m_rows = rows;
    if (!sameRows)
        rebuild();
    for (const TriggerStepRow& row : std::as_const(m_rows))
        if (AppSwitch* toggle = m_switches.value(row.definition.key))
            toggle->setValue(row.value);
    m_stack->setCurrentWidget(m_card);
}

// Replaces the row widgets with a fresh set made from m_rows. A layout item does not own its
// widget, so both have to be deleted.
void TriggerSettingsStepView::rebuild() {
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old switches were deleted with their rows, so these pointers must go before the new ones
    // are entered.
    m_switches.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const TriggerStepRow& row = m_rows[i];
        auto* line = new QWidget(m_card);
        line->setObjectName(QStringLiteral("trigger_") + row.definition.key);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // The tile shows the first letter of the label in capitals, so "cut off" gives "C"; an
        // empty label gives an empty tile.
        auto* tile = new QLabel(row.definition.label.trimmed().left(1).toUpper(), line);
        tile->setObjectName(QStringLiteral("trigger_tile"));
        tile->setFixedSize(24, 24);
        tile->setAlignment(Qt::AlignCenter);
        // Without this the label would not paint the Window colour that colourRows puts in its
        // palette.
        tile->setAutoFillBackground(true);
        layout->addWidget(tile);
        auto* label = new QLabel(row.definition.label, line);
        label->setObjectName(QStringLiteral("trigger_label"));
        label->setWordWrap(true);
        QFont font = label->font();
        font.setPointSizeF(12);
        font.setWeight(QFont::Medium);
        label->setFont(font);
        layout->addWidget(label, 1);
        auto* toggle = new AppSwitch(row.value, {}, line);
        toggle->setObjectName(QStringLiteral("trigger_switch_") + row.definition.key);
        toggle->setSwitchEnabled(row.editable);
        layout->addWidget(toggle);
        // colourRows reads this property back, which lets it recolour the rows later without
        // consulting m_rows.
        line->setProperty("dimmed", !row.editable);
        // A row the user may not change is an inactive control: its faded tile and label say so,
        // and whoever reads the window is told.
        tile->setProperty("inactive", !row.editable);
        label->setProperty("inactive", !row.editable);
        // A locked row gets no connection, so it sends no event whatever its switch does. The id
        // and key are copied because m_rows is replaced on later renders.
        if (row.editable) {
            const int id = row.definition.id;
            const QString key = row.definition.key;
            connect(toggle, &AppSwitch::changed, this, [this, id, key](bool value) {
                send(UpdateTriggerSettingEvent{id, key, value});
            });
        }
        m_switches.insert(row.definition.key, toggle);
        // Fills left to right, two a line: row 0 goes to (0, 0), row 1 to (0, 1) and row 2 to (1,
        // 0).
        m_grid->addWidget(line, int(i / 2), int(i % 2), Qt::AlignTop);
    }
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->setRowStretch(int((m_rows.size() + 1) / 2), 1);
    colourRows();
}

// Runs after a rebuild and on a theme change. It finds the labels by their object names, so those
// names must match the ones rebuild assigns.
void TriggerSettingsStepView::colourRows() {
    const ThemePalette palette = ThemePalette::of(this);
    // Direct children of the card are the row widgets; a deeper search would also return the
    // tiles, labels and switches inside them.
    for (QWidget* line : m_card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool editable = !line->property("dimmed").toBool();
        if (auto* tile = line->findChild<QLabel*>(QStringLiteral("trigger_tile"))) {
            QPalette tilePalette = tile->palette();
            tilePalette.setColor(QPalette::Window,
                                 palette.color(editable ? ColorRole::selectedFill : ColorRole::hoverFill));
            tilePalette.setColor(QPalette::WindowText,
                                 editable ? palette.role(VisualRole::accentText) : palette.role(VisualRole::mutedText));
            tile->setPalette(tilePalette);
        }
        if (auto* label = line->findChild<QLabel*>(QStringLiteral("trigger_label"))) {
            QPalette labelPalette = label->palette();
            labelPalette.setColor(QPalette::WindowText, editable
                                                            ? palette.role(VisualRole::text)
                                                            : withOpacity(palette.role(VisualRole::mutedText), 0.55));
            label->setPalette(labelPalette);
        }
    }
}

AppSwitch* TriggerSettingsStepView::switchFor(const QString& key) const {
    return m_switches.value(key);
}

QString TriggerSettingsStepView::shownMessage() const {
    return m_stack->currentWidget() == m_failed ? m_failed->text() : QString();
}

bool TriggerSettingsStepView::loaderShown() const {
    return m_stack->currentWidget() == m_loader;
}

} // namespace brakenvale
