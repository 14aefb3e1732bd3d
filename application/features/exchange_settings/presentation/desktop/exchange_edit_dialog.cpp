/*
 * Builds the dialog that edits an exchange and the one that manages its timing slots; both embed
 * the same slots section. Fields are read when a button is clicked, checked, mostly confirmed with
 * the user, and sent to the bloc as an event. Results come back through the bloc's state, which
 * the widgets follow by its change signal: the section rebuilds its cards, and the edit dialog
 * closes after a successful update. What must last between signals, such as whether a save was
 * running, sits in shared pointers held by the lambdas.
 */
#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"

#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/desktop/exchange_schedule_form.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace brakenvale::exchange_settings {

namespace {

// The slots the dialog shows for exchange `id`: its own list once loaded, else those the market
// timing read already holds.
QList<ExchangeSessionSlot> eedShownSlots(const ExchangeSettingsState& s, qint64 id) {
    // While the first read runs with an empty list, the slots from the market timing are shown
    // instead. Once the read has ended, an empty list is taken as the answer, so an exchange whose
    // last slot is gone does not show old ones.
    if (s.sessionSlotsExchangeId == id && (!s.sessionSlots.isEmpty() || !s.sessionSlotsLoading))
        return s.sessionSlots;
    // An exchange without an entry gives an empty list.
    return s.marketTimingSessionSlotsByExchangeId.value(id);
}

// A slot's field under its label, which stays on show whatever the field holds (a hint goes once
// the field is filled) and names the field to assistive technology, as its buddy.
QLineEdit* eedLabelledInput(const QString& name, const QString& label, double width, QWidget* card, QBoxLayout* into) {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* caption = new QLabel(label, card);
    caption->setObjectName(name + QStringLiteral("Label"));
    // Keeps a label from being read as rich text, whatever characters it holds.
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    QLineEdit* edit = espInput(name, label, width, card, column);
    caption->setBuddy(edit);
    edit->setAccessibleName(label);
    into->addLayout(column);
    return edit;
}

// One slot's card: its times, remark, sequence and days, "Update" and, while more than one slot
// shows, "Delete". Without a slot it is the new slot's card, starting empty at `nextSequence`,
// whose "Save" adds the slot.
QWidget* eedSlotCard(ExchangeSettingsBloc* bloc, qint64 exchangeId, const std::optional<ExchangeSessionSlot>& slot,
                     bool deletable, int nextSequence, QWidget* parent) {
    // A missing slot is what makes this the new slot's card; the id used further down is then only
    // a filler and is not sent.
    const bool isNew = !slot.has_value();
    auto* card = new QFrame(parent);
    card->setObjectName(isNew ? QStringLiteral("exchangeNewSlotCard") : QStringLiteral("exchangeSlotCard"));
    auto* column = new QVBoxLayout(card);
    auto* fields = new QHBoxLayout;
    // Shared by the day boxes, which change it as they are clicked, and the save button, which
    // copies it. The text fields are not written back here; the button reads them on click.
    auto input = std::make_shared<ExchangeSessionSlotInput>(isNew ? ExchangeSessionSlotInput::empty(nextSequence)
                                                                  : ExchangeSessionSlotInput::fromSlot(*slot));
    QLineEdit* start =
        eedLabelledInput(QStringLiteral("exchangeSlotStart"), QStringLiteral("Start Time"), 100, card, fields);
    QLineEdit* end = eedLabelledInput(QStringLiteral("exchangeSlotEnd"), QStringLiteral("End Time"), 100, card, fields);
    QLineEdit* trade = eedLabelledInput(QStringLiteral("exchangeSlotTradeStart"), QStringLiteral("Trade Start Time"),
                                        120, card, fields);
    QLineEdit* remark =
        eedLabelledInput(QStringLiteral("exchangeSlotRemark"), QStringLiteral("Remark"), 160, card, fields);
    QLineEdit* sequence = eedLabelledInput(QStringLiteral("exchangeSlotSequence"),
                                           QStringLiteral("Timing Slot Sequence"), 80, card, fields);
    for (QLineEdit* time : {start, end, trade}) {
        // The format, not a time: "00:00" in grey read as a value already entered.
        time->setPlaceholderText(QStringLiteral("HH:mm"));
        bindInputFormatters(time, ExchangeSettingsInputFormatters::time24());
    }
    remark->setPlaceholderText(QStringLiteral("Optional remark"));
    sequence->setPlaceholderText(QStringLiteral("1"));
    bindInputFormatters(sequence, ExchangeSettingsInputFormatters::exchangeSequence());
    start->setText(input->startTime);
    end->setText(input->endTime);
    trade->setText(input->tradeStartTime);
    remark->setText(input->remark);
    sequence->setText(QString::number(input->sequence));
    fields->addStretch(1);
    column->addLayout(fields);
    column->addWidget(new QLabel(QStringLiteral("Select Days"), card));
    auto* days = new QHBoxLayout;
    // Paired by index with exchangeWeekDayCodes(), so both must run in the same order and the
    // codes must cover all seven labels.
    const QStringList labels{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                             QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    for (int i = 0; i < labels.size(); ++i) {
        const QString code = exchangeWeekDayCodes().at(i);
        auto* day = new QCheckBox(labels.at(i), card);
        // Set before the signal is connected, so the starting state does not run the handler
        // below.
        day->setChecked(input->openDayCodes.contains(code));
        QObject::connect(day, &QCheckBox::toggled, card, [input, code](bool on) {
            // Removing first keeps a code from being listed twice. The codes end up in click
            // order: with A, B, C open, unticking and ticking A gives B, C, A.
            input->openDayCodes.removeAll(code);
            if (on)
                input->openDayCodes.append(code);
        });
        days->addWidget(day);
    }
    auto* update = new CustomActionButton({.text = isNew ? QStringLiteral("Save") : QStringLiteral("Update"),
                                           .width = 100,
                                           .height = 35,
                                           .loadingText = isNew ? QStringLiteral("Saving...") : QString()},
                                          card);
    update->setObjectName(isNew ? QStringLiteral("exchangeSlotSave") : QStringLiteral("exchangeSlotUpdate"));
    days->addWidget(update);
    // The bloc may be gone by the time a button is clicked or a question is answered, so the
    // handlers check this guarded pointer each time.
    QPointer<ExchangeSettingsBloc> holder(bloc);
    const qint64 slotId = isNew ? 0 : slot->id;
    // Collects the card's values and sends them as a create or an update, after a question when
    // they pass the check.
    QObject::connect(update, &QAbstractButton::clicked, card,
                     [card, holder, exchangeId, slotId, isNew, input, start, end, trade, remark, sequence] {
                         if (!holder)
                             return;
                         // A second click is ignored while this card's own save runs. Updates are
                         // compared by slot id, so a save of one slot does not block a click on
                         // another.
                         if (isNew ? holder->state().sessionSlotCreating
                                   : holder->state().sessionSlotUpdatingId == slotId)
                             return;
                         // Works on a copy, so a click that leads to no save leaves the card's
                         // starting values untouched.
                         ExchangeSessionSlotInput value = *input;
                         value.startTime = start->text();
                         value.endTime = end->text();
                         value.tradeStartTime = trade->text();
                         value.remark = remark->text();
                         // toInt() returns 0 for empty or non-numeric text, so its success flag
                         // decides. If the card started with sequence 3 and the field is cleared,
                         // 3 is sent, not 0.
                         bool number = false;
                         const int typed = sequence->text().trimmed().toInt(&number);
                         if (number)
                             value.sequence = typed;
                         // A slot the form refuses says why at once, before any "Are you sure?".
                         if (value.validate()) {
                             // The reason is not shown from here; the value goes to the bloc
                             // without a question first.
                             if (isNew)
                                 holder->add(CreateExchangeSessionSlotEvent{exchangeId, value});
                             else
                                 holder->add(UpdateExchangeSessionSlotEvent{exchangeId, slotId, value});
                             return;
                         }
                         // The question's callback holds its own copy of the values and does not
                         // touch the card, which may be rebuilt while the question is open. What
                         // is saved is what the fields held at the click.
                         if (isNew) {
                             ConfirmActionDialog::confirmSave(card, [holder, exchangeId, value] {
                                 if (holder)
                                     holder->add(CreateExchangeSessionSlotEvent{exchangeId, value});
                             });
                             return;
                         }
                         ConfirmActionDialog::confirmUpdate(card, [holder, exchangeId, slotId, value] {
                             if (holder)
                                 holder->add(UpdateExchangeSessionSlotEvent{exchangeId, slotId, value});
                         });
                     });
    // Just the new slot's button shows a loading state, as the card stays in place while its slot
    // is created. The button is the connection's context, so removing the card ends the
    // connection.
    if (isNew)
        QObject::connect(bloc, &StateHolder::stateChanged, update,
                         [bloc, update] { update->setLoading(bloc->state().sessionSlotCreating); });
    if (deletable) {
        auto* remove = new CustomOutlinedActionButton({.text = QStringLiteral("Delete"), .width = 90}, card);
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("exchangeSlotDelete"));
        days->addWidget(remove);
        // Skips a slot whose deletion is already running, in case a click comes before the card is
        // rebuilt without this button.
        QObject::connect(remove, &QAbstractButton::clicked, card, [holder, exchangeId, slotId] {
            if (holder && holder->state().sessionSlotDeletingId != slotId)
                holder->add(DeleteExchangeSessionSlotEvent{exchangeId, slotId});
        });
    }
    days->addStretch(1);
    column->addLayout(days);
    return card;
}

} // namespace

// Returns the slots list with its "Add Slot +" button, owned by the given parent, and requests the
// exchange's slots. Without a bloc it returns the bare layout: no cards, and a button that does
// nothing.
QWidget* exchangeSessionSlotsSection(ExchangeSettingsBloc* bloc, qint64 exchangeId, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Timing Slots"), body));
    header->addStretch(1);
    auto* addSlot = new CustomActionButton({.text = QStringLiteral("Add Slot +"), .width = 120, .height = 35}, body);
    addSlot->setObjectName(QStringLiteral("market_timing_add_slot"));
    addSlot->setAccessibleName(QStringLiteral("Add Slot"));
    header->addWidget(addSlot);
    column->addLayout(header);
    column->addWidget(
        new QLabel(QStringLiteral("Times are in IST and shown in 24-hour format (e.g. 10:25 \u2013 20:40)."), body));
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(280);
    auto* list = new QWidget(scroll);
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    if (!bloc)
        return body;
    const qint64 id = exchangeId;
    // Rebuilt only when the slots shown or their deletability change, so typing survives
    // the holder's other states.
    struct Shown {
        // Set in every snapshot that is compared but false in the initial one, so the first pass
        // builds something even when there are no slots and nothing is loading. Otherwise the two
        // would be equal and the empty text would not appear.
        bool rendered = false;
        QList<ExchangeSessionSlot> slots;
        std::optional<qint64> deleting;
        // True only when the list is empty as well, since loading changes what is drawn just in
        // that case. A reload with slots on show does not rebuild the cards.
        bool loading = false;
        bool newSlot = false;
        bool operator==(const Shown&) const = default;
    };
    auto shown = std::make_shared<Shown>();
    // "Add Slot +" shows the new slot's card until a slot is created.
    auto newSlotShown = std::make_shared<bool>(false);
    // Starts from the current state, so a creation already running when the section opens is still
    // seen to end.
    auto wasCreating = std::make_shared<bool>(bloc->state().sessionSlotCreating);
    // Copied into both connections below; the shared pointers make the copies work on the same
    // snapshot and flags.
    auto renderSlots = [bloc, id, list, cards, shown, newSlotShown, wasCreating] {
        const ExchangeSettingsState& s = bloc->state();
        // A creation counts as done when its flag falls, the message has exactly this text and the
        // state is about this exchange. The text must match the one the bloc sets, or the new
        // slot's card would stay open after a save. After a failure it stays, with what was typed.
        const bool created = *wasCreating && !s.sessionSlotCreating &&
                             s.successMessage == QStringLiteral("Session slot created.") &&
                             s.sessionSlotsExchangeId == id;
        *wasCreating = s.sessionSlotCreating;
        if (created)
            *newSlotShown = false;
        const QList<ExchangeSessionSlot> slots = eedShownSlots(s, id);
        const bool loading = s.sessionSlotsExchangeId == id && s.sessionSlotsLoading;
        const Shown now{true, slots, s.sessionSlotDeletingId, loading && slots.isEmpty(), *newSlotShown};
        if (*shown == now)
            return;
        *shown = now;
        // takeAt() hands over the layout item, which is deleted here, while its widget goes
        // through deleteLater(): this can run inside the click handler of a button on the very
        // card being removed. The stretch at the end is an item without a widget.
        while (QLayoutItem* item = cards->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        if (slots.isEmpty()) {
            cards->addWidget(
                new QLabel(loading ? QStringLiteral("Loading...") : QStringLiteral("No extra slots yet."), list));
        }
        int highest = 0;
        for (const ExchangeSessionSlot& slot : slots) {
            highest = std::max(highest, slot.sequence);
            // With two slots both cards offer "Delete"; while one is being deleted, only the other
            // still does. A single slot has no such button. The 0 is not used for an existing
            // slot.
            cards->addWidget(
                eedSlotCard(bloc, id, slot, slots.size() > 1 && s.sessionSlotDeletingId != slot.id, 0, list));
        }
        // Sequences 1, 2 and 4 make the new card start at 5; without slots it starts at 1. The
        // card comes after the others and can stand below the empty text.
        if (*newSlotShown)
            cards->addWidget(eedSlotCard(bloc, id, std::nullopt, false, highest + 1, list));
        // The loop above removed the earlier stretch, so it is added again to keep the cards at
        // the top.
        cards->addStretch(1);
    };
    // The body is the context, so the rebuilding stops when the dialog's content is destroyed.
    QObject::connect(bloc, &StateHolder::stateChanged, body, renderSlots);
    QObject::connect(addSlot, &QAbstractButton::clicked, body, [newSlotShown, renderSlots] {
        // A second click while the new card is open does nothing, so there is one at most and its
        // text is kept.
        if (*newSlotShown)
            return;
        *newSlotShown = true;
        renderSlots();
    });
    // Draws what the state already holds before the read is requested, so slots known from the
    // market timing appear at once.
    renderSlots();
    bloc->add(LoadExchangeSessionSlotsEvent{id});
    return body;
}

// The dialog has no buttons of its own because each card saves itself, and it stays open after a
// save.
void openMarketTimingSlotsDialog(QWidget* context, ExchangeSettingsBloc* bloc, const ExchangeMarketTiming& timing) {
    if (!bloc)
        return;
    QPointer<ExchangeSettingsBloc> holder(bloc);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Market Timing - ") + timing.name;
    dialog.width = 860;
    // Three quarters of the window: 800 pixels high gives 600. Without a context the options keep
    // their own default height.
    if (context && context->window())
        dialog.height = context->window()->height() * 0.75;
    dialog.showButtons = false;
    // The slots section scrolls by itself, so the dialog must not add a second scroll area around
    // it.
    dialog.scrollable = false;
    dialog.duplicateKey = QStringLiteral("Market Timing");
    dialog.preventDuplicate = true;
    // Takes a copy of the exchange id, so the builder does not depend on the caller's timing
    // object. If the bloc is gone by then, the section receives null and copes with it.
    dialog.contentBuilder = [holder, id = timing.exchangeId](std::function<void()>) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->addWidget(exchangeSessionSlotsSection(holder.data(), id, body), 1);
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

// The name and the schedule are saved together by "Update", while the slots below are saved card
// by card. The search text is not used here but passed on with the update event.
void openEditExchangeDialog(QWidget* context, ExchangeSettingsBloc* bloc, const ExchangeSettingApiRecord& record,
                            const QString& search) {
    if (!bloc)
        return;
    QPointer<ExchangeSettingsBloc> holder(bloc);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Edit Exchange");
    dialog.width = 860;
    if (context && context->window())
        dialog.height = context->window()->height() * 0.75;
    dialog.showButtons = false;
    dialog.scrollable = false;
    // One edit dialog per window: while one shows, another open only brings it to the front.
    // Keyed by the window, so no flag outlives a window that closed with the dialog open.
    dialog.duplicateKey = QStringLiteral("Edit Exchange");
    dialog.preventDuplicate = true;
    // Record and search text are held by value, as the caller's objects need not outlive this
    // call.
    dialog.contentBuilder = [holder, record, search](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* top = new QHBoxLayout;
        QLineEdit* name = espInput(QStringLiteral("exchangeEditName"), QStringLiteral("Exchange name"), 220, body, top);
        bindInputFormatters(name, ExchangeSettingsInputFormatters::exchangeName());
        name->setText(record.name);
        top->addStretch(1);
        auto* update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 35}, body);
        update->setObjectName(QStringLiteral("exchangeEditUpdate"));
        top->addWidget(update);
        column->addLayout(top);
        auto* schedule = new ExchangeScheduleForm(QStringLiteral("exchangeEdit"), body);
        schedule->setInput(ExchangeMarketScheduleInput::fromApi(
            record.openDays, record.scheduleOpenTimeIst(), record.scheduleCloseTimeIst(), record.tradeStartTime,
            record.marketStatus, record.isActive, record.isCrypto, record.isBinaryTrade, record.isOption,
            record.marketKind));
        column->addWidget(schedule);
        column->addWidget(exchangeSessionSlotsSection(holder.data(), record.id, body), 1);
        // Without a bloc the fields still show the record, but nothing is connected to the button.
        if (!holder)
            return body;
        ExchangeSettingsBloc* bloc = holder.data();
        const qint64 id = record.id;
        auto wasUpdating = std::make_shared<bool>(false);
        QObject::connect(bloc, &StateHolder::stateChanged, body, [bloc, id, update, close, wasUpdating] {
            const ExchangeSettingsState& s = bloc->state();
            // Compared with this exchange's id, so an update of another exchange neither shows
            // loading here nor closes the dialog.
            const bool updating = s.exchangeUpdatingId == id;
            update->setLoading(updating);
            // Closes on the step from updating to not updating, and only with a success message. A
            // message left from an earlier action does not close it, and after a failed update it
            // stays open with the input.
            const bool done = *wasUpdating && !updating && s.successMessage && !s.successMessage->isEmpty();
            *wasUpdating = updating;
            // Comes last because closing can destroy the body, and with it this handler's
            // captures.
            if (done)
                close();
        });
        QObject::connect(update, &QAbstractButton::clicked, body, [body, holder, id, name, schedule, search] {
            if (!holder || holder->state().exchangeUpdatingId == id)
                return;
            // The trimmed name is both checked and sent, so spaces around it neither cause a
            // refusal nor get saved.
            const QString trimmed = name->text().trimmed();
            if (!ExchangeSettingsInputFormatters::isValidExchangeName(trimmed)) {
                AppToast::show(
                    body, {.message = QStringLiteral("Exchange name must contain letters/symbols only (no numbers)."),
                           .tone = SnackBarTone::warning});
                return;
            }
            const ExchangeMarketScheduleInput value = schedule->input();
            // An empty result means the schedule is accepted; otherwise it holds the text to show.
            // The name is checked first, so a click reports one problem at a time.
            if (const std::optional<QString> refused = value.validate()) {
                AppToast::show(body, {.message = *refused, .tone = SnackBarTone::warning});
                return;
            }
            // The question is asked only for input that passed both checks, and the values are
            // those of the click, whatever happens to the fields afterwards.
            ConfirmActionDialog::confirmUpdate(body, [holder, id, trimmed, value, search] {
                if (holder)
                    holder->add(UpdateExchangeEvent{id, trimmed, value, search});
            });
        });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::exchange_settings
