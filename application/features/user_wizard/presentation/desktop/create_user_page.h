#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QGridLayout;

namespace brakenvale {

class CommonDialog;
class CustomActionButton;
class ThemeFollower;

// The kinds a picker offers, read afresh whenever the session or its trigger settings change.
struct UserTypeChoices {
    QStringList kinds{};
    std::optional<QString> preselected{};
};

// The "User Type" picker: a tile per kind (one column for a single kind, else two), the chosen
// one marked, and "Create", disabled until a kind is chosen. A chosen kind that is withdrawn is
// let go after the frame, and the default choice applies again.
class UserTypeSelection final : public QWidget {
    Q_OBJECT

public:
    explicit UserTypeSelection(UserTypeChoices choices, QWidget* parent = nullptr);

    void setChoices(UserTypeChoices choices);
    std::optional<QString> selected() const { return m_selected; }
    QStringList kinds() const { return m_choices.kinds; }
    int columns() const;
    QAbstractButton* tile(const QString& kind) const;
    QAbstractButton* createButton() const;

    // Opens the picker as a modal dialog over `context`; `onCreate` receives the kind after the
    // picker has closed.
    static CommonDialog* show(QWidget* context, std::function<UserTypeChoices()> choices,
                              std::function<void(const QString& kind)> onCreate,
                              std::function<void(QObject* receiver, std::function<void()> refresh)> watch = {});

Q_SIGNALS:
    void createRequested(const QString& kind);
    void closeRequested();

private:
    void rebuild();
    void select(const std::optional<QString>& kind);

    UserTypeChoices m_choices;
    std::optional<QString> m_selected;
    QGridLayout* m_grid = nullptr;
    QList<QAbstractButton*> m_tiles;
    ThemeFollower* m_theme = nullptr;
    CustomActionButton* m_create = nullptr;
};

struct CreateUserPageActions {
    // True when an open or stored wizard came back: no picker then.
    std::function<bool()> reopenExisting{};
    // Asked when no wizard is open: true once a stored one came back.
    std::function<QCoro::Task<bool>()> reopenStored{};
    std::function<void(QWidget* context)> openPicker{};
};

// The page of "/create-user": "Create a new user" and a "Create User" button; right after it
// is first shown, and on every press, it brings back the open or stored wizard or opens the
// picker.
class CreateUserPage final : public QWidget {
    Q_OBJECT

public:
    explicit CreateUserPage(CreateUserPageActions actions, QWidget* parent = nullptr);
    QAbstractButton* createButton() const { return m_button; }
    void request();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> reopenStoredOrPick();

    CreateUserPageActions m_actions;
    QAbstractButton* m_button = nullptr;
    bool m_shownOnce = false;
    // A stored wizard is being read: further presses wait for its answer.
    bool m_reading = false;
};

} // namespace brakenvale
