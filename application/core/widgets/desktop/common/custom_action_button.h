#pragma once

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/action_button_base.h"

#include <QColor>

#include <optional>

namespace brakenvale {

// The filled primary button of dialogs and forms. Loading and disabled states are the owner's:
// it sets them while its operation runs. Clicks do nothing while loading or disabled; a
// disabled button that is not loading is drawn at 0.45 opacity.
class CustomActionButton : public ActionButtonBase {
    Q_OBJECT

public:
    struct Options {
        QString text{};
        std::optional<double> width{};
        double height = 38;
        std::optional<QColor> color{};
        // The fill in this role of the theme the button is painted in, in place of `color` (a
        // destructive action's confirmation is `VisualRole::negativeFill`: white reads on it in
        // both themes).
        std::optional<VisualRole> fillRole{};
        std::optional<QColor> textColor{};
        double borderRadius = 10;
        double fontSize = 12;
        QString loadingText{}; // empty: "Updating..."
        QString semanticsId{};
        QString semanticsLabel{};
    };

    explicit CustomActionButton(Options options, QWidget* parent = nullptr);

    void setDisabledLook(bool disabled);
    double paintOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool acceptsPress() const override { return !m_disabled; }

private:
    Options m_options;
    bool m_disabled = false;
};

// The outlined secondary twin: "Loading..." while loading, no disabled state.
class CustomOutlinedActionButton : public ActionButtonBase {
    Q_OBJECT

public:
    struct Options {
        QString text{};
        std::optional<double> width{};
        double height = 38;
        std::optional<QColor> borderColor{};
        std::optional<QColor> textColor{};
        // The border and the label in this role of the theme the button is painted in, in place
        // of the two colours (a button made before its window knows the theme).
        std::optional<VisualRole> toneRole{};
        double borderRadius = 10;
        QString loadingText{}; // empty: "Loading..."
        double fontSize = 12;
        QString semanticsId{};
        QString semanticsLabel{};
    };

    explicit CustomOutlinedActionButton(Options options, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
};

} // namespace brakenvale
