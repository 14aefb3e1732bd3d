/*
 * Brings the boxes, dropdowns and hint lines of the personal details step in line with the form
 * state, and sends what is typed back as events. Data goes round one way: an edit leaves through
 * send(), and a state comes in through render(), which compares it with the previous one to limit
 * what is rewritten. Beside this runs the guidance: Enter, focus changes and renders lead to
 * updateGuidance(), which picks the pulsing box and the error marks. These paths share m_flagged,
 * m_guidedKey and m_deviceOptions, so render() fills the boxes and device choices before it asks
 * for guidance.
 */
#include "features/user_wizard/presentation/desktop/personal_details_step_view.h"

#include "core/errors/err_str.h"
#include "core/themes/theme_palette.h"
#include "core/utils/amount_in_words.h"
#include "core/utils/number_readers.h"
#include "core/utils/number_to_text.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/desktop/personal_details_step_keys.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_form_personal_details.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using namespace personal_details_keys;

// A missing box reads as empty text, so currentTexts() can ask for a key that has no box in
// m_fields.
QString pdText(const CustomInputField* field) {
    return field ? field->lineEdit()->text() : QString();
}

// The state's text behind a box of the step.
QString pdStateText(const UserFormState& state, const QString& key) {
    // Maps a box key to the member of UserFormState that holds its text, built once on first use.
    // The first render reads the boxes through it, so a key added to that list needs an entry here
    // too, or its box starts empty.
    static const QHash<QString, QString UserFormState::*> members{
        {QStringLiteral("name"), &UserFormState::name},
        {QStringLiteral("username"), &UserFormState::username},
        {QStringLiteral("password"), &UserFormState::password},
        {QStringLiteral("confirmPassword"), &UserFormState::confirmPassword},
        {QStringLiteral("investorPassword"), &UserFormState::investorPassword},
        {QStringLiteral("confirmInvestorPassword"), &UserFormState::confirmInvestorPassword},
        {QStringLiteral("credit"), &UserFormState::credit},
        {QStringLiteral("creditLimit"), &UserFormState::creditLimit},
        {QStringLiteral("cutOff"), &UserFormState::cutOff},
        {QStringLiteral("allowedDevice"), &UserFormState::allowedDevice},
        {QStringLiteral("remark"), &UserFormState::remark},
        {QStringLiteral("equityCredit"), &UserFormState::equityCredit},
        {QStringLiteral("equityLeverage"), &UserFormState::equityLeverage},
        {QStringLiteral("equityCreditLimit"), &UserFormState::equityCreditLimit},
    };
    // An unknown key yields a null member pointer, which must be tested before it is applied to
    // the state; such a key gives an empty string.
    const auto member = members.value(key);
    return member ? state.*member : QString();
}

} // namespace

// Applies a state to the widgets. Without a previous state everything is written; later only the
// parts whose members differ, so that boxes the person is typing in are disturbed as little as
// possible.
void PersonalDetailsStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    const QString shape = shapeOf(next);
    // The layout is redone only when the shape differs, and before any box is written, so the
    // values below go into the arrangement that fits this state.
    if (shape != m_shape) {
        m_shape = shape;
        relayout(next);
    }
    // Takes a pointer to a member and compares that one member in both states. Without a previous
    // state it is true, and the short circuit keeps the empty optional from being read.
    const auto changed = [&](auto member) { return !previous || (*previous).*member != next.*member; };
    if (!previous) {
        for (const char* key : {"username", "password", "confirmPassword", "investorPassword",
                                "confirmInvestorPassword", "remark", "name", "credit", "creditLimit", "cutOff",
                                "allowedDevice", "equityCredit", "equityLeverage", "equityCreditLimit"}) {
            const QString k = QString::fromLatin1(key);
            // The box is used without a null check: each key in the list above must have its box
            // in m_fields by now.
            setUserFormFieldText(m_fields[k]->lineEdit(), pdStateText(next, k));
        }
    } else if (!next.isLoadingEditDetails) {
        // While edit details load, no box is written. The first state after loading writes these
        // boxes even where the member is the same in both states, because changes that came during
        // the loading were passed over. Boxes not named below keep the text they hold.
        const auto keep = [&](const char* key, auto member) {
            if (changed(member) || previous->isLoadingEditDetails)
                setUserFormFieldText(m_fields[QString::fromLatin1(key)]->lineEdit(), next.*member);
        };
        keep("name", &UserFormState::name);
        keep("cutOff", &UserFormState::cutOff);
        keep("creditLimit", &UserFormState::creditLimit);
        keep("equityCreditLimit", &UserFormState::equityCreditLimit);
        keep("equityCredit", &UserFormState::equityCredit);
        keep("equityLeverage", &UserFormState::equityLeverage);
        // The credit box is left alone while it has the focus, so a state coming back from a
        // keystroke does not rewrite the text under the cursor.
        if (!m_fields[QStringLiteral("credit")]->lineEdit()->hasFocus())
            keep("credit", &UserFormState::credit);
        setUserFormFieldText(m_fields[kDeviceKey]->lineEdit(), next.allowedDevice);
    }
    if (changed(&UserFormState::investorPasswordEnabled) || !previous)
        m_investorSwitch->setValue(next.investorPasswordEnabled);
    // Runs on every render, since the server list and session server may come from context(),
    // whose changes a comparison of two states would not show.
    refreshSelectors(next);
    if (!previous || changed(&UserFormState::leverageOptions) || changed(&UserFormState::leverage) ||
        changed(&UserFormState::isLoadingLeverageOptions) || changed(&UserFormState::parentPersonalDetails) ||
        changed(&UserFormState::maxTradeSettingsLeverage))
        refreshLeverage(next);
    // Has to come before updateGuidance(): it sets m_deviceOptions, from which enterFields() tells
    // whether the device is a dropdown or a text box.
    if (!previous || changed(&UserFormState::parentPersonalDetails) || changed(&UserFormState::allowedDevice))
        refreshDevices(next);
    if (!previous || changed(&UserFormState::credit) || changed(&UserFormState::creditLimit) ||
        changed(&UserFormState::equityCredit) || changed(&UserFormState::equityCreditLimit) ||
        changed(&UserFormState::parentPersonalDetails))
        refreshHints(next);
    if (!previous || changed(&UserFormState::rentalQuota))
        refreshRental(next);
    // Comes last because it reads the texts back out of the boxes through currentTexts(); run
    // earlier, it would judge the old ones.
    updateGuidance(next);
}

// An edited box loses its error mark at once; the guidance is redone only when there was a mark to
// take away.
void PersonalDetailsStepView::onTextChanged(const QString& key, const QString& text) {
    if (m_flagged.remove(key))
        updateGuidance(lastState());
    send(UpdateFormFieldEvent{key, text});
}

// Handles the amounts that a parent can cap. The mark is lifted first and set again below if the
// new amount is still too high, so it never outlives the amount it was set for.
void PersonalDetailsStepView::onCeilingFieldChanged(const QString& key, const QString& text) {
    if (m_flagged.remove(key))
        updateGuidance(lastState());
    const UserFormState& state = lastState();
    const bool ceilingFree = key == QStringLiteral("credit") && MasterCreatePersonalDefaults::isMasterUnderMaster(
                                                                    state.isEditMode, state.parentRole, state.userType);
    // The credit of a master created under a master has no ceiling here: its text goes straight to
    // the state, and an error already shown is left as it is.
    if (!ceilingFree) {
        std::optional<double> ceiling;
        QString shown;
        std::function<QString(double)> message;
        // Picks the ceiling and message that belong to the key. Any key other than "credit" and
        // "creditLimit" is treated as the equity credit limit, so a further capped box needs a
        // branch of its own.
        if (key == QStringLiteral("credit")) {
            ceiling = UserFormPersonalDetails::parentMaxCredit(state);
            shown = state.credit;
            message = &ErrStr::userFormCreditExceedsParent;
        } else if (key == QStringLiteral("creditLimit")) {
            ceiling = UserFormPersonalDetails::parentMaxCreditLimitPerClient(state);
            shown = state.creditLimit;
            message = &ErrStr::userFormCreditLimitExceedsParent;
        } else {
            ceiling = UserFormPersonalDetails::parentMaxEquityCreditLimitPerClient(state);
            shown = state.equityCreditLimit;
            message = &ErrStr::userFormEquityCreditLimitExceedsParent;
        }
        // Text that does not read as a number, or a parent without a ceiling, passes unchecked.
        // The comparison is strict: with a ceiling of 1000, "1000" is accepted and "1001" is
        // marked.
        const std::optional<double> value = realFromText(text);
        if (value && ceiling && *value > *ceiling) {
            // A credit or a limit over the parent's stays as typed, marked, beside the message: a
            // typed digit is never taken away unseen (what is left would be another amount), and
            // Next refuses it until it fits.
            m_flagged.insert(key);
            updateGuidance(state);
            send(UpdateFormFieldEvent{key, text});
            send(ShowUserFormErrorEvent{message(*ceiling)});
            return;
        }
        // Once the amount fits, the message goes too. The event is sent only when the state holds
        // an error, which spares an event on ordinary keystrokes.
        if (state.error)
            send(ClearUserFormErrorEvent{});
    }
    send(UpdateFormFieldEvent{key, text});
}

DesktopPersonalEnterTexts PersonalDetailsStepView::currentTexts() const {
    DesktopPersonalEnterTexts texts;
    texts.name = pdText(m_fields[QStringLiteral("name")]);
    texts.username = pdText(m_fields[QStringLiteral("username")]);
    texts.password = pdText(m_fields[QStringLiteral("password")]);
    texts.confirmPassword = pdText(m_fields[QStringLiteral("confirmPassword")]);
    texts.investorPassword = pdText(m_fields[QStringLiteral("investorPassword")]);
    texts.confirmInvestorPassword = pdText(m_fields[QStringLiteral("confirmInvestorPassword")]);
    texts.credit = pdText(m_fields[QStringLiteral("credit")]);
    texts.creditLimit = pdText(m_fields[QStringLiteral("creditLimit")]);
    texts.cutOff = pdText(m_fields[QStringLiteral("cutOff")]);
    texts.remark = pdText(m_fields[QStringLiteral("remark")]);
    // The state's device count comes before the box's text, because the box is hidden while the
    // dropdown is in use. A state of " 2 " gives "2"; a blank one falls back to the box.
    const QString stateDevice = lastState().allowedDevice.trimmed();
    texts.allowedDevice = stateDevice.isEmpty() ? pdText(m_fields[kDeviceKey]) : stateDevice;
    return texts;
}

// Builds the walk of the Enter key afresh from the current state and texts. The flags depend on
// what is on screen now, so a list kept from before a device or role change could lead to a box
// that is not shown.
QList<CreateUserEnterField> PersonalDetailsStepView::enterFields() const {
    DesktopPersonalEnterFields::Flags flags;
    flags.allowedDeviceIsDropdown = !m_deviceOptions.isEmpty();
    flags.bridgeHasSharing = m_bridge && m_bridge->has(QStringLiteral("plSharing"));
    flags.showCreditLimit = personalDetailsShowsCreditLimit(lastState(), sessionRole());
    return DesktopPersonalEnterFields::build(flags, lastState(), currentTexts());
}

// Asks advanceOnEnter() where to go from this box, then applies the answer: mark or unmark, move
// the pulse, show the message, and last move the focus.
void PersonalDetailsStepView::enterPressed(const QString& key) {
    const CreateUserEnterResult result = advanceOnEnter(key, enterFields());
    if (result.errorKey)
        m_flagged.insert(*result.errorKey);
    else
        m_flagged.remove(key);
    // Set before the focus moves: the FocusIn that follows finds the guide already on this key in
    // eventFilter() and does not run the guidance a second time.
    if (result.focusKey)
        m_guidedKey = result.focusKey;
    updateGuidance(lastState());
    if (result.message)
        AppToast::show(this, {.message = *result.message, .tone = SnackBarTone::error});
    if (result.focusKey) {
        const QString& target = *result.focusKey;
        // The two sharing boxes are not reached through m_fields but through the bridge; without
        // one the focus stays where it is.
        if (target == QStringLiteral("plSharing") || target == QStringLiteral("brokerageSharing")) {
            if (m_bridge)
                m_bridge->focus(target);
        } else if (CustomInputField* field = m_fields.value(target)) {
            field->lineEdit()->setFocus(Qt::OtherFocusReason);
        }
    } else if (!result.errorKey) {
        // Neither a next box nor an error means the walk is over, so the focus is dropped and no
        // box keeps the cursor.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    }
}

std::optional<QString> PersonalDetailsStepView::pulsingKey() const {
    for (auto it = m_pulses.begin(); it != m_pulses.end(); ++it)
        if (it.value()->isPulsing())
            return it.key();
    return std::nullopt;
}

// Recomputes the pulse and the error marks, and starts the guidance once when the step becomes
// ready. m_enterFields is renewed first, as both the pulse and scheduleGuidedStart() read it.
void PersonalDetailsStepView::updateGuidance(const UserFormState& state) {
    m_enterFields = enterFields();
    const bool ready =
        PersonalDetailsCreateRequirements::applies(state) && PersonalDetailsCreateRequirements::selectorsReady(state);
    // Stays empty until the selectors are ready. An empty optional equals no key, so the loop
    // below then stops every pulse; otherwise the box the person is at wins over the first pending
    // one.
    std::optional<QString> pulse;
    if (ready)
        pulse = m_guidedKey ? m_guidedKey : DesktopPersonalEnterFields::firstPendingFocusable(m_enterFields);
    for (auto it = m_pulses.begin(); it != m_pulses.end(); ++it)
        it.value()->setPulsing(pulse == it.key());
    // Recognised by the exact wording of the message: if the text changes where it is made, it
    // must change here too, or the username box is no longer marked.
    const bool usernameNumeric = state.error == QStringLiteral("Username cannot be only numbers.");
    for (const QString& key : pdGuidedKeys()) {
        CustomInputField* field = m_fields[key];
        const bool error = m_flagged.contains(key) || (key == QStringLiteral("username") && usernameNumeric);
        // Touches the box only when its mark really changes, since this runs on every render.
        // Every key of pdGuidedKeys() needs a box in m_fields, as none is checked for null.
        if (field->options().hasError != error)
            field->setError(error);
    }
    if (!ready) {
        // Losing readiness, for example when the server choice is cleared, arms the start again
        // for the next time the selectors are ready.
        m_guidedStart = false;
        return;
    }
    if (m_guidedStart)
        return;
    // Set before scheduling, so that further renders before the timer fires do not queue a second
    // start.
    m_guidedStart = true;
    scheduleGuidedStart();
}

bool PersonalDetailsStepView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Remembers the box that got the focus merely because its window became active; any other
        // FocusIn seen here clears it. anyFieldFocused() leaves this box out, so such a focus does
        // not hold back the guided start.
        m_focusFromActivation = reason == Qt::ActiveWindowFocusReason ? qobject_cast<QWidget*>(watched) : nullptr;
        for (const QString& key : pdGuidedKeys()) {
            if (m_fields[key]->lineEdit() != watched)
                continue;
            // A window coming to the front does not move the guide. The test for the same key also
            // avoids redoing the guidance for a box it already points at.
            if (m_guidedKey != key && reason != Qt::ActiveWindowFocusReason) {
                m_guidedKey = key;
                updateGuidance(lastState());
            }
            break;
        }
    }
    return UserFormStepView::eventFilter(watched, event);
}

void PersonalDetailsStepView::showEvent(QShowEvent* event) {
    UserFormStepView::showEvent(event);
    // A step made before it was shown starts its guidance now.
    m_guidedStart = false;
    updateGuidance(lastState());
}

void PersonalDetailsStepView::scheduleGuidedStart() {
    const std::optional<QString> key = DesktopPersonalEnterFields::firstPendingFocusable(m_enterFields);
    if (!key)
        return;
    // The focus moves only after the current event is done, and by then the state may have
    // changed, so visibility, readiness and focus are checked again. With this view as the timer's
    // context, nothing runs once it is destroyed.
    QTimer::singleShot(0, this, [this, key = *key] {
        const UserFormState& state = lastState();
        if (!isVisible()) {
            m_guidedStart = false; // tried again when shown
            return;
        }
        // A person who is already in a guided box is not pulled out of it.
        if (!PersonalDetailsCreateRequirements::applies(state) ||
            !PersonalDetailsCreateRequirements::selectorsReady(state) || anyFieldFocused())
            return;
        if (CustomInputField* field = m_fields.value(key))
            field->lineEdit()->setFocus(Qt::OtherFocusReason);
    });
}

bool PersonalDetailsStepView::anyFieldFocused() const {
    for (const QString& key : pdGuidedKeys()) {
        QLineEdit* edit = m_fields[key]->lineEdit();
        if (edit->hasFocus() && edit != m_focusFromActivation)
            return true;
    }
    return false;
}

void PersonalDetailsStepView::refreshSelectors(const UserFormState& state) {
    const UserFormStepContext& ctx = context();
    // A blank session server in the state counts as none, and the context's is used instead.
    const std::optional<QString> sessionServer = state.sessionServerId && !state.sessionServerId->trimmed().isEmpty()
                                                     ? state.sessionServerId
                                                     : ctx.sessionServerId;
    // The context's servers come first; the names held in the state serve only while that list is
    // empty.
    QStringList servers =
        !ctx.servers.isEmpty()
            ? UserCreationServerOptions::namesFrom(ctx.servers, sessionServer)
            : UserCreationServerOptions::filterNames(state.serverOptions, state.serverIdByName, sessionServer);
    if (servers != m_server->options().items) {
        m_serverLogos =
            ctx.servers.isEmpty() ? TextMap{} : UserCreationServerOptions::logoByNameFrom(ctx.servers, sessionServer);
        m_server->setItems(servers);
    }
    // Chosen against the new list, hence after setItems().
    m_server->setValue(UserCreationServerOptions::visibleSelection(state.selectedServer, servers));

    const QStringList masters = UserFormMasterChoice::labels(state);
    // Both master dropdowns show the same list and only the first is compared, so they must always
    // be filled together.
    if (masters != m_master->options().items) {
        m_master->setItems(masters);
        m_masterOnly->setItems(masters);
    }
    const bool anyServer = state.selectedServer && !state.selectedServer->isEmpty();
    m_master->setHint(!masters.isEmpty() || anyServer ? QStringLiteral("Master")
                                                      : QStringLiteral("Select server first"));
    const std::optional<QString> master = UserFormMasterChoice::shownSelection(state);
    m_master->setValue(master);
    m_masterOnly->setValue(master);
}

// Hint and line follow the same order: loading, the parent's maximum, then the trade settings.
// With a parent maximum of 200 and a trade maximum of 500 they read "Leverage (1 to 200)" and
// "Parent max leverage: 1:200".
void PersonalDetailsStepView::refreshLeverage(const UserFormState& state) {
    // A reload while options are already there does not count as loading, so the usable list keeps
    // its normal hint.
    const bool loading = state.isLoadingLeverageOptions && state.leverageOptions.isEmpty();
    const std::optional<qint64> parentMax = parentMaxLeverage(state);
    const int tradeMax = state.maxTradeSettingsLeverage.value_or(0);
    QString hint = QStringLiteral("Leverage");
    if (loading)
        hint = QStringLiteral("Loading leverage options...");
    else if (parentMax)
        hint = QStringLiteral("Leverage (1 to %1)").arg(*parentMax);
    else if (tradeMax >= 1)
        hint = QStringLiteral("Leverage (1 to %1)").arg(tradeMax);
    m_leverage->setHint(hint);
    if (m_leverage->options().items != state.leverageOptions)
        m_leverage->setItems(state.leverageOptions);
    // A leverage that is not among the options is shown as no choice; the state itself is not
    // changed here.
    const bool offered = state.leverage && state.leverageOptions.contains(*state.leverage);
    m_leverage->setValue(offered ? state.leverage : std::nullopt);
    QString line;
    if (loading)
        line = QStringLiteral("Loading leverage options from trade settings...");
    else if (parentMax)
        line = QStringLiteral("Parent max leverage: 1:%1").arg(*parentMax);
    else if (tradeMax >= 1)
        line = QStringLiteral("Max leverage from trade settings: 1:%1").arg(tradeMax);
    m_leverageLine->setText(line);
    m_leverageLine->setVisible(!line.isEmpty());
}

// Shows either the dropdown or the text box, never both. The dropdown needs a parent maximum that
// yields at least one option; otherwise the count is typed.
void PersonalDetailsStepView::refreshDevices(const UserFormState& state) {
    const std::optional<qint64> maximum = parentMaxDevices(state);
    m_deviceOptions = maximum ? ParentUserConstraintsUtil::allowedDeviceOptionsUpTo(*maximum) : QStringList{};
    const bool choice = !m_deviceOptions.isEmpty();
    if (choice && m_deviceChoice->options().items != m_deviceOptions)
        m_deviceChoice->setItems(m_deviceOptions);
    m_deviceChoice->setVisible(choice);
    m_fields[kDeviceKey]->setVisible(!choice);
    m_deviceChoice->setValue(choice && m_deviceOptions.contains(state.allowedDevice)
                                 ? std::optional<QString>(state.allowedDevice)
                                 : std::nullopt);
    m_deviceLine->setText(maximum ? QStringLiteral("Max devices: %1").arg(*maximum) : QString());
    m_deviceLine->setVisible(maximum.has_value());
}

// Fills two kinds of line under the amounts: the parent's ceiling and the amount in words. A line
// without a value is emptied and hidden, so it leaves no stale text.
void PersonalDetailsStepView::refreshHints(const UserFormState& state) {
    const auto parentLine = [&](const char* key, const char* label, std::optional<double> ceiling) {
        QLabel* line = m_parentHints[QString::fromLatin1(key)];
        line->setText(ceiling ? QString::fromLatin1(label) + numberToText(*ceiling) : QString());
        line->setVisible(ceiling.has_value());
    };
    parentLine("credit", "Max credit: ", UserFormPersonalDetails::parentMaxCredit(state));
    parentLine("creditLimit",
               "Max credit limit per client: ", UserFormPersonalDetails::parentMaxCreditLimitPerClient(state));
    parentLine("equityCreditLimit", "Max equity credit limit per client: ",
               UserFormPersonalDetails::parentMaxEquityCreditLimitPerClient(state));
    const auto words = [&](const char* key, const QString& value) {
        QLabel* line = m_wordLines[QString::fromLatin1(key)];
        const std::optional<QString> text = NumberToWords::fromNumericString(value);
        line->setText(text.value_or(QString()));
        line->setVisible(text.has_value());
    };
    words("credit", state.credit);
    words("creditLimit", state.creditLimit);
    words("equityCredit", state.equityCredit);
    words("equityCreditLimit", state.equityCreditLimit);
}

void PersonalDetailsStepView::refreshRental(const UserFormState& state) {
    const RentalQuotaForm& form = state.rentalQuota;
    // A hidden quota still shows its loading line while a new user is being created; with the same
    // mode and loading in an edit, the whole part stays away.
    const bool nothing = form.mode == RentalQuotaMode::hidden && !(form.loading && form.isCreate);
    m_rental->setProperty("rentalShown", !nothing);
    // Each part is shown or hidden once, never hidden on the way: hiding the seats while a seat
    // field is typed in would hand the focus to the next field after every keystroke.
    const bool loading = !nothing && form.loading;
    // Loading and settled exclude each other, and both are false when there is nothing to show, so
    // the visibility flags built on them need no further check.
    const bool settled = !nothing && !form.loading;
    const std::optional<QString> message = RentalQuotaSectionRules::visibleMessage(form);
    const bool seats = settled && RentalQuotaSectionRules::showsSeatFields(form);
    const bool clientSeat = settled && form.mode == RentalQuotaMode::clientSeat;
    m_rentalLoading->setVisible(loading);
    m_rentalSwitchRow->setVisible(settled && form.mode == RentalQuotaMode::adminMainMaster);
    if (settled && form.mode == RentalQuotaMode::adminMainMaster)
        m_rentalSwitch->setValue(form.switchOn);
    if (seats) {
        setUserFormFieldText(m_masterSeats->lineEdit(), form.masterQuota);
        setUserFormFieldText(m_clientSeats->lineEdit(), form.clientQuota);
        m_seatHint->setText(RentalQuotaSectionRules::seatHint(form));
    }
    m_rentalSeats->setVisible(seats);
    m_seatHint->setVisible(seats);
    if (clientSeat) {
        m_clientSeatLine->setText(QStringLiteral("Uses 1 of %1 client seats").arg(form.remainingClientQuota));
        // In client seat mode a message only marks this line through its "error" property; the
        // separate message label below is kept for the other modes.
        m_clientSeatLine->setProperty("error", message.has_value());
    }
    m_clientSeatLine->setVisible(clientSeat);
    if (!clientSeat && settled && message)
        m_rentalMessage->setText(*message);
    m_rentalMessage->setVisible(!clientSeat && settled && message.has_value());
}

// Adds the id to a server that is chosen by name once the lists can supply it. With an empty id in
// the state and "7" found, the event is sent; when the state holds "7", a further call sends
// nothing, so it does not loop.
void PersonalDetailsStepView::backfillServerId() {
    const UserFormState& state = lastState();
    const QString name = state.selectedServer.value_or(QString()).trimmed();
    if (name.isEmpty())
        return;
    const auto id = UserCreationServerOptions::idForName(name, state.serverIdByName, context().servers);
    if (id && *id != state.selectedServerId.value_or(QString()).trimmed())
        send(SelectCreateUserServerEvent{name, *id});
}

// Searches from two characters on, once per distinct trimmed text. Typing "ab" searches, "ab "
// does not search again, and going back to "a" sends one empty search to lift the filter; clearing
// the box after that sends nothing more.
void PersonalDetailsStepView::onServerSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto& search = context().searchServers;
    if (trimmed.size() >= 2) {
        if (trimmed == m_lastServerSearch)
            return;
        m_lastServerSearch = trimmed;
        if (search)
            search(trimmed);
    } else if (!m_lastServerSearch.isEmpty()) {
        m_lastServerSearch.clear();
        if (search)
            search(QString());
    }
}

} // namespace brakenvale
