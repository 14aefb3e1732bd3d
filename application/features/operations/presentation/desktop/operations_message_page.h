#pragma once

#include "features/operations/presentation/admin_messages_bloc.h"
#include "features/operations/presentation/desktop/message_form.h"
#include "features/operations/presentation/operations_message_bloc.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace brakenvale {
class AppRadioGroup;
class AppTabBar;
class CustomActionButton;
} // namespace brakenvale

namespace brakenvale::operations {

class MessageTextEditor;

// The administrator messages in three languages: the form (title up to 100, body up to 5000,
// UTF-16 units) that adds with the language's next sequence or edits, and every message as a
// card with its edit and delete icons.
class AdminMessagesPage final : public QWidget {
    Q_OBJECT
public:
    explicit AdminMessagesPage(std::shared_ptr<AdminMessagesBloc> bloc, QWidget* parent = nullptr);

    AdminMessagesBloc& bloc() { return *m_bloc; }
    int selectedLanguage() const { return m_language; }
    const std::optional<QString>& editedId() const { return m_editedId; }
    // Ends an edit: the form empties and adds again.
    void clearForm();

private:
    void chooseLanguage(int index);
    void edit(const MessageSettingRecordModel& record);
    void remove(const MessageSettingRecordModel& record);
    void save();
    void render();
    void renderList();

    std::shared_ptr<AdminMessagesBloc> m_bloc;
    int m_language = 0;
    std::optional<QString> m_editedId;
    qint64 m_sequence = 1;
    AppTabBar* m_tabs = nullptr;
    MessageForm m_form;
    MessageList m_cards;
};

// The "Message" page: the announcement form, the rules and the administrator messages, one tab
// each. `rulesTab` builds the second tab's page (none: an empty tab).
class OperationsMessagePage final : public QWidget {
    Q_OBJECT
public:
    OperationsMessagePage(std::shared_ptr<OperationsMessageBloc> bloc, std::shared_ptr<AdminMessagesBloc> messages,
                          std::function<QWidget*(QWidget* parent)> rulesTab, int initialTab = 0,
                          QWidget* parent = nullptr);

    OperationsMessageBloc& bloc() { return *m_bloc; }

private:
    void render(const OperationsMessageState& previous);
    void submit();

    std::shared_ptr<OperationsMessageBloc> m_bloc;
    OperationsMessageState m_last;
    AppTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    AppRadioGroup* m_roll = nullptr;
    CustomActionButton* m_update = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleCounter = nullptr;
    MessageTextEditor* m_body = nullptr;
    QString m_acceptedTitle;
};

} // namespace brakenvale::operations
