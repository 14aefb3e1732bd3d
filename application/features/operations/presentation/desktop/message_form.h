#pragma once

#include "core/state/load_states.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "features/operations/presentation/admin_messages_form.h"

#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace brakenvale {
class CustomActionButton;
} // namespace brakenvale

namespace brakenvale::operations {

class MessageTextEditor;

// The add-or-edit form of a titled text in one language, as the rules and the administrator
// messages show it: a header with "Add new" and "Update", the "Title" field (at most 100 UTF-16
// units, with its "n/100" counter) and the "Message" editor (at most 5000).
struct MessageForm {
    QLabel* header = nullptr;
    QPushButton* addNew = nullptr;
    CustomActionButton* update = nullptr;
    QLineEdit* title = nullptr;
    QLabel* titleCounter = nullptr;
    MessageTextEditor* content = nullptr;
};

struct MessageFormOptions {
    QString names{};     // the prefix of the parts' object names: "<names>Header", "<names>Title", …
    QString titleHint{}; // the title field's placeholder
    int editorHeight = 160;
};

// Adds the form's rows to `column`, every part a child of `owner`.
MessageForm addMessageForm(QWidget* owner, QVBoxLayout* column, const MessageFormOptions& options);

// The cards under the form, in a scroll area that takes the rest of `column`: `body` (named
// `name`) holds them in `list`.
struct MessageList {
    QWidget* body = nullptr;
    QVBoxLayout* list = nullptr;
};
MessageList addMessageList(QWidget* owner, QVBoxLayout* column, const QString& name);

// Deletes every card and note of the list.
void clearMessageList(QVBoxLayout* list);

// Shows `label` alone in the list, centred.
void addMessageListNote(QVBoxLayout* list, QLabel* label);

// Whether the list loads or a write saves: the form then neither starts nor clears another.
template <typename State>
bool messageListBusy(const State& state) {
    return state.saving || state.status == LoadStatus::loading;
}

// Empties the list, then shows "Loading..." (named "<names>Loading") while the state's status is
// loading, or its error message once it failed ("<names>Error"), each made by `label(text, name)`;
// true when it showed one of them.
template <typename State, typename Label>
bool showMessageListStatus(QVBoxLayout* list, const State& state, const QString& names, Label label) {
    clearMessageList(list);
    if (state.status == LoadStatus::loading) {
        addMessageListNote(list, label(QStringLiteral("Loading..."), names + QStringLiteral("Loading")));
        return true;
    }
    if (state.status == LoadStatus::failure) {
        addMessageListNote(list, label(state.errorMessage.value_or(QString()), names + QStringLiteral("Error")));
        return true;
    }
    return false;
}

// The "Edit" and "Delete" buttons at the end of a card's row (with the same tooltips when
// `tooltips`).
struct MessageCardButtons {
    QToolButton* edit = nullptr;
    QToolButton* remove = nullptr;
};
MessageCardButtons addMessageCardButtons(QWidget* card, QHBoxLayout* row, const QString& editName,
                                         const QString& removeName, bool tooltips);

// Asks (`message` under `title`) before the card `id` goes. Once confirmed, and only while `page`
// is still there, the form lets go of the card if it was editing it, and `Removal{id, language}`
// goes to the page's holder in the language shown then.
template <typename Removal, typename Page>
void confirmMessageCardRemoval(Page* page, const QString& id, const QString& message, const QString& title) {
    QPointer<Page> self(page);
    ConfirmActionDialog::show(
        page, message,
        [self, id] {
            if (!self)
                return;
            if (self->editedId() == id)
                self->clearForm();
            self->bloc().add(Removal{id, adminMessageLanguages().at(self->selectedLanguage())});
        },
        title);
}

} // namespace brakenvale::operations
