#pragma once

#include "core/widgets/desktop/common/action_button_base.h"

namespace brakenvale {

// The pill-shaped action button of the compact pages ("Verify", "Register"): a horizontal blue
// gradient, the label centred in white and a round badge with a forward arrow at its end. While
// loading it reads "Please wait..." and takes no taps.
class LoginGradientButton : public ActionButtonBase {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    // `identifier` names the button for accessibility clients and tests.
    LoginGradientButton(const QString& label, const QString& identifier, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brakenvale
