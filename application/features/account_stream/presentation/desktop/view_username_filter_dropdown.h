#pragma once

#include "core/widgets/desktop/common/app_dropdown.h"

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class AppDropdown;
class ViewUserFilterCubit;

// What the dropdown needs of the session: signed in (or must change password) with user data,
// and the role name; none when the session cannot be read.
struct ViewFilterSessionView {
    bool signedInWithUser = false;
    QString roleName{};
};

struct ViewUsernameFilterOptions {
    std::function<void(const std::optional<QString>&)> onChanged{};
    std::function<void(const std::optional<QString>&)> onSubmitted{};
    std::optional<double> width{};
    std::optional<double> height{};
    bool showAllOption = false;
    std::optional<QString> userType{};
    std::optional<QString> filterType{};
    std::optional<QString> filterByRole{};
    bool autoLoad = false;
    bool alwaysEnabled = false;
    bool includeAdmins = false;
    bool forceDarkStyle = false;
    std::optional<QColor> borderColor{};
    std::optional<QColor> focusedBorderColor{};
};

// The "Username" dropdown of the book, history and report filter bars, over the engine's one
// user filter. Hidden (no space) for clients and without a readable signed-in session. A load
// of the filter that fails while it is shown (its own or its page's) is told in an error toast
// in the failure's words; a press on the emptied dropdown then loads the list again.
class ViewUsernameFilterDropdown : public QWidget {
    Q_OBJECT
public:
    ViewUsernameFilterDropdown(ViewUserFilterCubit& cubit,
                               std::function<std::optional<ViewFilterSessionView>()> session,
                               ViewUsernameFilterOptions options, QWidget* parent = nullptr);
    ~ViewUsernameFilterDropdown() override;

    // A rebuild with new settings: with auto-load on, changed filters reload (forced) after the frame.
    void setOptions(ViewUsernameFilterOptions options);
    // Re-reads the session (the owner calls it on every session change).
    void refreshSession();

    AppDropdown* dropdown() const { return m_dropdown; }
    bool acceptsChoice() const;
    // The dropdown's choice, as the list reports it.
    void choose(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void requestLoad(bool force);
    void tellFailedLoad();
    // Whether the person's press or key on the closed dropdown loads the failed list again.
    bool loadsAgainOn(const QEvent* event) const;

    ViewUserFilterCubit& m_cubit;
    std::function<std::optional<ViewFilterSessionView>()> m_session;
    ViewUsernameFilterOptions m_options;
    QPointer<AppDropdown> m_dropdown;
    QMetaObject::Connection m_stateConnection;
    bool m_loadedOnce = false;
    bool m_wasLoading = false;
};

} // namespace brakenvale
