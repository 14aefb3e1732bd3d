#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace brakenvale {

class CommonDialog;
class CreateBrokerBloc;
class CustomActionButton;
class CustomInputField;

// The single form that creates a broker: name, username, password and its confirmation, handed
// as typed to the broker holder, whose messages show above the "Create" button. It closes itself
// on success, its window's toast tells the server's message, and only then does it tell its opener.
class BrokerFormContent : public QWidget {
    Q_OBJECT
public:
    BrokerFormContent(std::shared_ptr<CreateBrokerBloc> bloc, std::function<void()> close,
                      std::function<void()> onCreated, QWidget* parent = nullptr);
    CustomInputField* field(const QString& key) const;
    QString errorText() const;
    CustomActionButton* createButton() const { return m_create; }

private:
    void submit();
    void render();

    std::shared_ptr<CreateBrokerBloc> m_bloc;
    std::function<void()> m_close;
    std::function<void()> m_onCreated;
    CustomInputField* m_name;
    CustomInputField* m_username;
    CustomInputField* m_password;
    CustomInputField* m_confirm;
    QLabel* m_error;
    CustomActionButton* m_create;
    bool m_done = false;
};

class BrokerFormDialog {
public:
    // A modal dialog over the window of `context` (a tap beside it does not close it), with its
    // own holder; `onCreated` runs after the dialog is gone.
    static CommonDialog* showCreate(QWidget* context, std::shared_ptr<CreateBrokerBloc> bloc,
                                    std::function<void()> onCreated = {});
};

} // namespace brakenvale
