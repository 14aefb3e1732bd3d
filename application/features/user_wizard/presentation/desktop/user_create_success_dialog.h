#pragma once

#include "features/users/domain/user_form_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace brakenvale {

// What the creator hands the new user. Lives only while its dialog is open: never logged or
// stored (the password is in it).
struct UserCreateSuccessDetails {
    QString name{};
    QString username{};
    QString password{};
    std::optional<QString> server{};
    std::optional<QString> role{};
    // The user is the one an earlier press of the create made, told again after an outcome not known.
    bool byEarlierPress = false;

    std::optional<QString> serverText() const;
    std::optional<QString> roleText() const;
    // The state's user name, else the draft's personal details one; the state's kind, else the
    // draft's role shown as a kind.
    static UserCreateSuccessDetails fromFormState(const std::optional<QString>& server, const UserFormState& state);
    // The server's display name: the chosen name, else the name of the chosen (or session) id.
    static std::optional<QString> serverNameOf(const UserFormState& state);
};

class UserCreateWelcomeMessage {
public:
    // "Server: ", "Username: ", "Password: " and "Download: " lines, those without a value left
    // out (the password's always there), joined by line breaks.
    static QString build(const UserCreateSuccessDetails& details, const QString& downloadUrl);
};

// The body of the "Success" dialog: title, sentence, the credential rows, the share box with
// its Copy button (which reads "Copied" for 2 s) and "Go to Dashboard".
class UserCreateSuccessBody final : public QWidget {
    Q_OBJECT

public:
    UserCreateSuccessBody(UserCreateSuccessDetails details, QString downloadUrl, QWidget* parent = nullptr);

    QString message() const;
    QAbstractButton* copyButton() const { return m_copy; }
    QAbstractButton* closeButton() const { return m_close; }
    bool copied() const { return m_copied; }

    static constexpr int kCopiedMs = 2000;

Q_SIGNALS:
    void closeRequested();

private:
    void copyMessage();
    void showCopied(bool copied);

    UserCreateSuccessDetails m_details;
    QString m_downloadUrl;
    QAbstractButton* m_copy = nullptr;
    QAbstractButton* m_close = nullptr;
    bool m_copied = false;
    int m_copyRound = 0;
};

class UserCreateSuccessDialog {
public:
    // Opens the dialog in `context`'s window; `onClose` runs once whenever it closes, by
    // "Go to Dashboard" or by Escape, so the list that opened the wizard is always refreshed.
    static QWidget* show(QWidget* context, UserCreateSuccessDetails details, const QString& downloadUrl,
                         std::function<void()> onClose);
    static QWidget* showFromFormState(QWidget* context, const UserFormState& state, const QString& downloadUrl,
                                      std::function<void()> onClose);
};

} // namespace brakenvale
