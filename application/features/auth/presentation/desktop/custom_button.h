#pragma once

#include "core/widgets/desktop/common/action_button_base.h"

#include <QColor>

#include <optional>

namespace brakenvale {

// The raised, gradient-filled action button of the sign-in screens ("Login", "Demo Login",
// "Verify"). While loading it shows "Please Wait..." with a spinner, ignores presses and
// reports itself disabled.
class CustomButton : public ActionButtonBase {
    Q_OBJECT
public:
    struct Options {
        QString label{};
        QColor color{};
        std::optional<QColor> textColor{}; // white when absent
        int height = 46;
        double fontSize = 16;
        QString identifier{}; // no identifier: no semantics of its own
        QString semanticLabel{};
    };

    explicit CustomButton(Options options, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
};

// The colour mixed toward white (positive amount) or black (negative amount).
QColor mixedColor(const QColor& color, double amount);

} // namespace brakenvale
