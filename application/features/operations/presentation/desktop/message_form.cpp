/*
 * Builds the widgets that message pages share: the form, the scrolling card list and a card's
 * buttons. The functions keep no state; they create parts under the given parent and return plain
 * structs of pointers, and Qt's parent tree owns the widgets. The page connects the buttons and
 * fills the list. To redraw a list, a page clears it first and then adds either one note or its
 * cards.
 */
#include "features/operations/presentation/desktop/message_form.h"

#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/operations/presentation/desktop/message_text_editor.h"
#include "features/operations/presentation/desktop/operations_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale::operations {

MessageForm addMessageForm(QWidget* owner, QVBoxLayout* column, const MessageFormOptions& options) {
    MessageForm form;
    auto* header = new QHBoxLayout;
    form.header = operationsLabel(QString(), VisualRole::title, owner, options.names + QStringLiteral("Header"));
    header->addWidget(form.header);
    form.addNew = new QPushButton(QStringLiteral("Add new"), owner);
    form.addNew->setObjectName(options.names + QStringLiteral("AddNew"));
    form.addNew->setFlat(true);
    header->addWidget(form.addNew);
    header->addStretch(1);
    form.update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 120}, owner);
    form.update->setObjectName(options.names + QStringLiteral("Update"));
    header->addWidget(form.update);
    column->addLayout(header);

    column->addWidget(operationsLabel(QStringLiteral("Title"), VisualRole::text, owner));
    CustomInputFieldOptions title;
    title.hint = options.titleHint;
    auto* titleField = new CustomInputField(title, owner);
    form.title = titleField->lineEdit();
    form.title->setObjectName(options.names + QStringLiteral("Title"));
    // QLineEdit counts UTF-16 units, as the save check does.
    form.title->setMaxLength(100);
    column->addWidget(titleField);
    // Starts at "0/100" by hand, because an empty new field emits no textChanged.
    form.titleCounter = operationsLabel(QStringLiteral("0/100"), VisualRole::mutedText, owner);
    form.titleCounter->setAlignment(Qt::AlignRight);
    column->addWidget(form.titleCounter);
    // The pointer is copied out because `form` is a local that is gone when the signal fires. The
    // label is also the connection's context, so the lambda can't run after the label is deleted.
    QLabel* counter = form.titleCounter;
    QObject::connect(form.title, &QLineEdit::textChanged, counter,
                     [counter](const QString& text) { counter->setText(QStringLiteral("%1/100").arg(text.size())); });
    column->addWidget(operationsLabel(QStringLiteral("Message"), VisualRole::text, owner));
    // The first limit counts characters and the second words; with no word limit the editor's
    // counter shows characters.
    form.content = new MessageTextEditor({5000, std::nullopt}, options.editorHeight, owner);
    form.content->setObjectName(options.names + QStringLiteral("Content"));
    column->addWidget(form.content);
    return form;
}

MessageList addMessageList(QWidget* owner, QVBoxLayout* column, const QString& name) {
    auto* scroll = new QScrollArea(owner);
    // Lets the body follow the viewport's width, so wrapped text in the cards reflows when the
    // page is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    MessageList list;
    list.body = new QWidget(scroll);
    list.body->setObjectName(name);
    list.list = new QVBoxLayout(list.body);
    list.list->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list.body);
    column->addWidget(scroll, 1);
    return list;
}

// Deletes at once, not through deleteLater(), so it must not run inside a signal handler of a
// widget in this list.
void clearMessageList(QVBoxLayout* list) {
    while (QLayoutItem* item = list->takeAt(0)) {
        // widget() is null for a stretch, and deleting null does nothing. The layout item is
        // separate from the widget and needs its own delete.
        delete item->widget();
        delete item;
    }
}

void addMessageListNote(QVBoxLayout* list, QLabel* label) {
    label->setAlignment(Qt::AlignCenter);
    // The stretch gives the note the list's spare height, which puts its text in the middle of the
    // area.
    list->addWidget(label, 1);
}

// Creates the buttons without connecting them; the caller does that, as the handlers depend on the
// card's record. They go at the row's current end, so the card's texts have to be added before.
MessageCardButtons addMessageCardButtons(QWidget* card, QHBoxLayout* row, const QString& editName,
                                         const QString& removeName, bool tooltips) {
    MessageCardButtons buttons;
    buttons.edit = new QToolButton(card);
    buttons.edit->setObjectName(editName);
    buttons.edit->setText(QStringLiteral("Edit"));
    buttons.remove = new QToolButton(card);
    buttons.remove->setObjectName(removeName);
    buttons.remove->setText(QStringLiteral("Delete"));
    if (tooltips) {
        buttons.edit->setToolTip(QStringLiteral("Edit"));
        buttons.remove->setToolTip(QStringLiteral("Delete"));
    }
    row->addWidget(buttons.edit);
    row->addWidget(buttons.remove);
    return buttons;
}

} // namespace brakenvale::operations
