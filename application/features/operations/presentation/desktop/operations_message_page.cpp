/*
 * Runs two pages: one edits administrator messages per language, the other is a tabbed page with
 * the announcement form, a rules tab supplied by the caller and the first page as its last tab.
 * Both send events to a bloc and redraw when it reports a new state. The message page rebuilds its
 * card list on each redraw and keeps the edited id, language and sequence itself. The announcement
 * page stores the last state, so it can tell a change of status from a repeated one. Updates are
 * sent once the user has confirmed them.
 */
#include "features/operations/presentation/desktop/operations_message_page.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/operations/presentation/admin_messages_form.h"
#include "features/operations/presentation/desktop/message_form.h"
#include "features/operations/presentation/desktop/message_text_editor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale::operations {

namespace {

// Unlike operationsLabel(), leaves word wrap off, so short captions stay on one line; the card
// preview turns it on for itself.
QLabel* ompLabel(const QString& text, VisualRole role, QWidget* parent, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    setTextRole(label, role);
    return label;
}

void ompToast(QWidget* context, const QString& message, SnackBarTone tone) {
    AppToast::show(context, {.message = message, .tone = tone});
}

void ompColour(QLabel* label, VisualRole role) {
    setTextRole(label, role);
}

} // namespace

// --- administrator messages ---

AdminMessagesPage::AdminMessagesPage(std::shared_ptr<AdminMessagesBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("adminMessagesPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_tabs =
        new AppTabBar(adminMessageLanguages(), 0, {.style = AppTabBarStyle::underline, .enableKeyboard = true}, this);
    m_tabs->setObjectName(QStringLiteral("adminMessageLanguages"));
    column->addWidget(m_tabs);

    m_form = addMessageForm(this, column,
                            {.names = QStringLiteral("adminMessage"), .titleHint = QStringLiteral("e.g. Welcome")});
    m_cards = addMessageList(this, column, QStringLiteral("adminMessageList"));

    connect(m_tabs, &AppTabBar::tabChanged, this, &AdminMessagesPage::chooseLanguage);
    connect(m_form.addNew, &QPushButton::clicked, this, [this] {
        if (!messageListBusy(m_bloc->state()))
            clearForm();
    });
    connect(m_form.update, &QAbstractButton::clicked, this, &AdminMessagesPage::save);
    // A successful save empties the form, so the next "Update" creates a message and does not
    // overwrite the one just saved. After a failure the fields and the edited id stay, and the
    // user can try again.
    connect(m_bloc.get(), &AdminMessagesBloc::stateChanged, this, [this] {
        const AdminMessagesState& state = m_bloc->state();
        if (state.savedMessage) {
            clearForm();
            ompToast(this, *state.savedMessage, SnackBarTone::success);
        } else if (state.saveFailureMessage) {
            ompToast(this, *state.saveFailureMessage, SnackBarTone::error);
        }
        render();
    });
    render();
    // The one load this page requests itself. Changing the language later affects the form and
    // what is written, without sending another load.
    m_bloc->add(LoadAdminMessages{adminMessageLanguages().at(m_language)});
}

// Ends any edit and returns the form to adding. The id is reset before render(), which derives the
// header, the "Add new" button and the highlighted card from it.
void AdminMessagesPage::clearForm() {
    m_form.title->clear();
    m_form.content->setText(QString());
    m_editedId.reset();
    m_sequence = 1;
    render();
}

void AdminMessagesPage::chooseLanguage(int index) {
    // Choosing the current tab again must not wipe what has been typed, so an unchanged index
    // stops here along with one out of range.
    if (index == m_language || index < 0 || index >= adminMessageLanguages().size())
        return;
    // Set before clearForm(), whose render() writes the language into the header.
    m_language = index;
    m_tabs->setSelectedIndex(index);
    clearForm();
}

// Loads a card's record into the form. A record whose language has no tab leaves the current tab
// selected.
void AdminMessagesPage::edit(const MessageSettingRecordModel& record) {
    if (const std::optional<int> tab = adminMessageLanguageIndex(record.languageCode)) {
        // Set before the tab bar is moved: should the bar report that move, chooseLanguage() finds
        // the same index and returns without clearing the form.
        m_language = *tab;
        m_tabs->setSelectedIndex(*tab);
    }
    m_editedId = QString::number(record.id);
    // A sequence of 3 is kept, while 0 or a negative one becomes 1. save() sends this value back
    // when the message is updated.
    m_sequence = record.sequence > 0 ? record.sequence : 1;
    m_form.title->setText(record.title);
    m_form.content->setText(record.content);
    // Rebuilds the cards so that the highlight moves to this record; this deletes the card whose
    // button was clicked.
    render();
}

void AdminMessagesPage::remove(const MessageSettingRecordModel& record) {
    confirmMessageCardRemoval<DeactivateAdminMessage>(this, QString::number(record.id),
                                                      QStringLiteral("This message will be permanently deleted."),
                                                      QStringLiteral("Delete message?"));
}

void AdminMessagesPage::save() {
    const AdminMessagesState& state = m_bloc->state();
    if (messageListBusy(state))
        return;
    // The trimmed texts are both checked and sent, so a field holding just spaces counts as empty.
    const QString title = m_form.title->text().trimmed();
    const QString content = m_form.content->text().trimmed();
    if (std::optional<QString> problem = adminMessageFormProblem(title, content)) {
        ompToast(this, *problem, SnackBarTone::warning);
        return;
    }
    // The place a new message takes among those of the chosen language. An edit ignores it and
    // keeps the record's own sequence.
    const qint64 next = nextAdminMessageSequence(state.items, adminMessageLanguages().at(m_language));
    const bool editing = m_editedId && !m_editedId->isEmpty();
    QPointer<AdminMessagesPage> self(this);
    // The title and content are captured as they passed the check. The language, id and sequence
    // are read from the page when the user confirms, which is why the page must still exist then.
    ConfirmActionDialog::confirmUpdate(this, [self, title, content, next, editing] {
        if (!self)
            return;
        const QString language = adminMessageLanguages().at(self->m_language);
        // The id is tested again because the form may have let go of the record while the question
        // was open; dereferencing an empty optional would be undefined.
        if (editing && self->m_editedId)
            self->m_bloc->add(UpdateAdminMessage{*self->m_editedId, language, title, content, self->m_sequence});
        else
            self->m_bloc->add(CreateAdminMessage{language, title, content, next});
    });
}

void AdminMessagesPage::render() {
    const AdminMessagesState& state = m_bloc->state();
    const bool busy = messageListBusy(state);
    // An absent id and an empty one both mean that the form is adding a new message.
    const bool editing = m_editedId && !m_editedId->isEmpty();
    const QString language = adminMessageLanguages().at(m_language);
    m_form.header->setText((editing ? QStringLiteral("Edit message (") : QStringLiteral("Add message (")) + language +
                           u')');
    // Offered just while editing, since otherwise the form is already set for a new message.
    m_form.addNew->setVisible(editing);
    m_form.update->setLoading(busy);
    renderList();
}

void AdminMessagesPage::renderList() {
    const AdminMessagesState& state = m_bloc->state();
    const auto muted = [this](const QString& text, const QString& name) {
        return ompLabel(text, VisualRole::mutedText, m_cards.body, name);
    };
    // This call also empties the list, even when it returns false, so it has to come before any
    // card is added; otherwise each redraw would append a second set.
    if (showMessageListStatus(m_cards.list, state, QStringLiteral("adminMessages"), muted))
        return;
    // Sorts a copy, so the bloc's state keeps its order.
    QList<MessageSettingRecordModel> items = state.items;
    sortMessageSettingsBySequence(items);
    if (items.isEmpty()) {
        addMessageListNote(m_cards.list,
                           muted(QStringLiteral("No messages found."), QStringLiteral("adminMessagesEmpty")));
        return;
    }
    QPointer<AdminMessagesPage> self(this);
    for (const MessageSettingRecordModel& record : items) {
        auto* card = new QFrame(m_cards.body);
        card->setObjectName(QStringLiteral("adminMessageCard_%1").arg(record.id));
        card->setFrameShape(QFrame::StyledPanel);
        // With no edited id the comparison is false, so no card is highlighted while a message is
        // being added.
        card->setProperty("highlighted", m_editedId == QString::number(record.id));
        auto* row = new QHBoxLayout(card);
        auto* texts = new QVBoxLayout;
        auto* first = new QHBoxLayout;
        QLabel* title = ompLabel(adminMessageDisplayTitle(record), VisualRole::title, card);
        title->setObjectName(QStringLiteral("adminMessageCardTitle"));
        first->addWidget(title, 1);
        if (!record.languageCode.trimmed().isEmpty())
            first->addWidget(ompLabel(record.languageCode.toUpper(), VisualRole::mutedText, card));
        texts->addLayout(first);
        const QString second = adminMessageSecondLine(record);
        if (!second.isEmpty()) {
            QLabel* preview = ompLabel(second, VisualRole::mutedText, card);
            preview->setWordWrap(true);
            // Caps the preview at three lines: with a line spacing of 16 pixels the label gets at
            // most 48, and longer text is cut off there.
            preview->setMaximumHeight(preview->fontMetrics().lineSpacing() * 3);
            texts->addWidget(preview);
        }
        row->addLayout(texts, 1);
        const MessageCardButtons buttons = addMessageCardButtons(card, row, QStringLiteral("adminMessageEdit"),
                                                                 QStringLiteral("adminMessageDelete"), true);
        // The handlers run long after this loop, when `items` is gone, so they hold their own copy
        // of the record.
        const MessageSettingRecordModel copy = record;
        // Deferred: the card goes away when the form re-renders the list.
        connect(buttons.edit, &QToolButton::clicked, this, [self, copy] {
            // The page is the timer's context, so a page deleted before the timer fires gets no
            // call.
            QTimer::singleShot(0, self, [self, copy] {
                if (self)
                    self->edit(copy);
            });
        });
        connect(buttons.remove, &QToolButton::clicked, this, [self, copy] {
            if (self)
                self->remove(copy);
        });
        m_cards.list->addWidget(card);
    }
    // Takes the spare height, so a few cards stay at the top at their natural size.
    m_cards.list->addStretch(1);
}

// --- the Message page ---

OperationsMessagePage::OperationsMessagePage(std::shared_ptr<OperationsMessageBloc> bloc,
                                             std::shared_ptr<AdminMessagesBloc> messages,
                                             std::function<QWidget*(QWidget* parent)> rulesTab, int initialTab,
                                             QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("operationsMessagePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    // The order of the titles must match the order in which the pages are added to the stack
    // below, as one index selects both.
    m_tabs = new AppTabBar(
        {QStringLiteral("Announcement"), QStringLiteral("Rules & Regulation"), QStringLiteral("Messages")}, 0,
        {.style = AppTabBarStyle::underline, .enableKeyboard = true}, this);
    m_tabs->setObjectName(QStringLiteral("operationsMessageTabs"));
    column->addWidget(m_tabs);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);

    auto* announcement = new QWidget(m_stack);
    announcement->setObjectName(QStringLiteral("announcementForm"));
    auto* form = new QVBoxLayout(announcement);
    form->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(ompLabel(QStringLiteral("Roll Type"), VisualRole::text, announcement));
    m_roll = new AppRadioGroup({{QStringLiteral("All"), QStringLiteral("All")},
                                {QStringLiteral("Master"), QStringLiteral("Master")},
                                {QStringLiteral("Client"), QStringLiteral("Client")}},
                               m_last.rollType, {}, announcement);
    m_roll->setObjectName(QStringLiteral("announcementRollType"));
    top->addWidget(m_roll);
    top->addStretch(1);
    m_update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 120}, announcement);
    m_update->setObjectName(QStringLiteral("announcementUpdate"));
    top->addWidget(m_update);
    form->addLayout(top);
    form->addWidget(ompLabel(QStringLiteral("Title"), VisualRole::text, announcement));
    CustomInputFieldOptions title;
    title.hint = QStringLiteral("e.g. System maintenance");
    auto* titleField = new CustomInputField(title, announcement);
    m_title = titleField->lineEdit();
    m_title->setObjectName(QStringLiteral("announcementTitle"));
    form->addWidget(titleField);
    m_titleCounter = ompLabel(QStringLiteral("0/100"), VisualRole::mutedText, announcement,
                              QStringLiteral("announcementTitleCounter"));
    m_titleCounter->setAlignment(Qt::AlignRight);
    form->addWidget(m_titleCounter);
    form->addWidget(ompLabel(QStringLiteral("Message"), VisualRole::text, announcement));
    // Limits the body by words, unlike the administrator message editor, which limits it by
    // characters.
    m_body = new MessageTextEditor({std::nullopt, 5000}, 160, announcement);
    m_body->setObjectName(QStringLiteral("announcementBody"));
    form->addWidget(m_body);
    form->addStretch(1);
    m_stack->addWidget(announcement);
    // Without a rules tab an empty widget takes its place, so "Messages" keeps index 2.
    m_stack->addWidget(rulesTab ? rulesTab(m_stack) : new QWidget(m_stack));
    // Built together with the page, so the administrator messages begin loading even while another
    // tab is shown.
    m_stack->addWidget(new AdminMessagesPage(std::move(messages), m_stack));

    // A click just sends the event; the stack switches when the new state comes back through
    // render().
    connect(m_tabs, &AppTabBar::tabChanged, this, [this](int index) { m_bloc->add(ChangeMessageTabEvent{index}); });
    connect(m_roll, &AppRadioGroup::chosen, this,
            [this](const QVariant& value) { m_bloc->add(ChangeRollTypeEvent{value.toString()}); });
    // At most 100 words: an edit past that is refused and the text stays as it was.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        // With 100 words accepted, typing a 101st restores the earlier text. setText() emits
        // textChanged but not textEdited, so this handler doesn't call itself.
        if (messageWordCount(text) > 100) {
            m_title->setText(m_acceptedTitle);
            return;
        }
        m_acceptedTitle = text;
    });
    // Reads the field as it stands: a refused edit has already been put back when its own
    // change arrives here.
    connect(m_title, &QLineEdit::textChanged, this, [this] {
        const QString text = m_title->text();
        // Needed here as well, because the clear() in render() emits no textEdited. Otherwise a
        // refused edit could bring back a title that was already sent.
        m_acceptedTitle = text;
        const int words = messageWordCount(text);
        m_titleCounter->setText(QStringLiteral("%1/100").arg(words));
        // The colour changes on reaching the limit: 99 words are muted, 100 are negative.
        ompColour(m_titleCounter, words >= 100 ? VisualRole::negative : VisualRole::mutedText);
    });
    connect(m_update, &QAbstractButton::clicked, this, &OperationsMessagePage::submit);
    connect(m_bloc.get(), &OperationsMessageBloc::stateChanged, this, [this] {
        // Saved before m_last is overwritten, as render() compares the two statuses.
        const OperationsMessageState previous = m_last;
        m_last = m_bloc->state();
        render(previous);
    });
    // Passing the same state as the previous one makes the statuses equal, so the first paint
    // shows no toast.
    render(m_last);
    if (initialTab != 0)
        m_bloc->add(ChangeMessageTabEvent{initialTab});
}

// Does nothing while an update is running, so a second click can't send the announcement twice.
void OperationsMessagePage::submit() {
    if (m_last.status == LoadStatus::loading)
        return;
    // The texts are copied before the question opens and are sent as they stood at the click; the
    // roll type is read on confirmation.
    const QString title = m_title->text();
    const QString body = m_body->text();
    QPointer<OperationsMessagePage> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self, title, body] {
        if (self)
            self->m_bloc->add(UpdateMessageEvent{0, body, title, self->m_last.rollType, QStringLiteral("ENGLISH")});
    });
}

void OperationsMessagePage::render(const OperationsMessageState& previous) {
    const OperationsMessageState& state = m_last;
    m_tabs->setSelectedIndex(state.activeTab);
    // Keeps an odd tab number within the three pages: -1 shows page 0 and 7 shows page 2.
    m_stack->setCurrentIndex(std::clamp(state.activeTab, 0, 2));
    m_roll->setGroupValue(state.rollType);
    m_update->setLoading(state.status == LoadStatus::loading);
    // Toasts belong to a change of status. Switching tabs after a save brings a new state that is
    // still loaded, and without this return the success toast would appear again.
    if (state.status == previous.status)
        return;
    if (state.status == LoadStatus::loaded) {
        // Clears the announcement only if its tab is the active one. A failure leaves the typed
        // text in place for another try.
        if (state.activeTab == 0) {
            m_title->clear();
            m_body->setText(QString());
        }
        ompToast(this, state.message.value_or(QStringLiteral("Updated successfully")), SnackBarTone::success);
    } else if (state.status == LoadStatus::failure) {
        ompToast(this, state.message.value_or(QStringLiteral("Failed to update")), SnackBarTone::error);
    }
}

} // namespace brakenvale::operations
