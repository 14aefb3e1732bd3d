#pragma once

#include <QString>

class QLabel;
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
    QString names;     // the prefix of the parts' object names: "<names>Header", "<names>Title", …
    QString titleHint; // the title field's placeholder
    int editorHeight = 160;
};

// Adds the form's rows to `column`, every part a child of `owner`.
MessageForm addMessageForm(QWidget* owner, QVBoxLayout* column, const MessageFormOptions& options);

} // namespace brakenvale::operations
