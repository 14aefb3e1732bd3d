#pragma once

#include "core/network/api_environment.h"
#include "core/network/api_environment_store.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace brakenvale {

class ApiEnvironmentState;

// The desktop variant is a captioned segmented bar; the mobile one a rounded pill of three
// segments for the compact sign-in page.
enum class LoginEnvironmentSelectorVariant { desktop, mobile };

// The UAT / STAGE / PROD choice of the sign-in form. A choice is stored and made current before
// the change callback runs; choosing the selected environment does nothing. When production is
// locked (`showLoginEnvironmentSelector` false) the selector has no segments, no size and never
// shows, even where an owner still adds it.
class LoginEnvironmentSelector : public QWidget {
    Q_OBJECT
public:
    LoginEnvironmentSelector(const ApiEnvironmentState& environment, ApiEnvironmentStore store,
                             std::function<void()> onChanged, QWidget* parent = nullptr,
                             LoginEnvironmentSelectorVariant variant = LoginEnvironmentSelectorVariant::desktop);

    ApiEnvironment selected() const { return m_selected; }
    LoginEnvironmentSelectorVariant variant() const { return m_variant; }
    // Shows an environment made current elsewhere (the saved one applied at start); stores
    // nothing and calls nothing.
    void setSelected(ApiEnvironment environment);
    bool isLocked() const { return m_locked; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Segment;

    QCoro::Task<> select(ApiEnvironment environment);

    void buildDesktop();
    void buildMobile();

    LoginEnvironmentSelectorVariant m_variant;
    bool m_locked = false;
    ApiEnvironmentStore m_store;
    std::function<void()> m_onChanged;
    ApiEnvironment m_selected;
    QList<Segment*> m_segments;
};

} // namespace brakenvale
