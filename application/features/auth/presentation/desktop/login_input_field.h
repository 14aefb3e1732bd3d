#pragma once

#include "core/utils/input_formatters.h"

#include <QColor>
#include <QLineEdit>

#include <functional>
#include <optional>

class QAbstractButton;
class QPainter;
class QVariantAnimation;

namespace brakenvale {

class ThemePalette;

// The colours of the compact sign-in and registration pages that the theme does not name:
// the navy accent of the light theme, the three blues of the action button and the field fills.
// Everything else comes from the theme roles.
class CompactAuthPalette {
public:
    // A dark navy in the light theme, the theme's bright blue in the dark one.
    static QColor accent(const ThemePalette& palette);
    static QColor muted(const ThemePalette& palette);
    // The brand navy of the header gradient and its veil.
    static QColor brandNavy();
    static QColor focusedFill(const ThemePalette& palette);
    static QColor restingFill(const ThemePalette& palette);
    static QColor restingBorder(const ThemePalette& palette);
    // The gradient of the action button, left to right (stops 0, 0.55 and 1).
    static QColor buttonBlue(int stop);
    static QColor cardSurface(const ThemePalette& palette);
    static QColor text(const ThemePalette& palette);
};

// The line icons of the compact pages, drawn in one colour into a box.
enum class LoginFieldIcon {
    person,
    lock,
    server,
    unfold,
    eyeOpen,
    eyeClosed,
    badge,
    email,
    phone,
    bolt,
    forward,
    back
};

void paintLoginFieldIcon(QPainter& painter, const QRectF& box, LoginFieldIcon icon, const QColor& color);

// The rounded field of the compact pages: a leading icon, the text, and an optional trailing
// icon (a button when it has an action). Its look follows its own focus: a bright fill, an
// accent border and a soft glow while focused, a dimmer resting look otherwise, blended over
// 200 ms. It is the line edit itself, so type-ahead controls can wrap it.
class LoginInputField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kBoxHeight = 50;
    // Room under the box for the focus glow.
    static constexpr int kGlowRoom = 8;

    enum class KeyboardAction { next, done };

    struct Options {
        QString hint{};
        LoginFieldIcon icon = LoginFieldIcon::person;
        bool obscure = false;
        std::optional<LoginFieldIcon> trailingIcon{};
        std::function<void()> onTrailing{};              // the trailing icon is a button only with an action
        std::function<void(const QString&)> onChanged{}; // the person's edits, after the formatters
        std::function<void()> onSubmitted{};             // the keyboard action
        KeyboardAction action = KeyboardAction::next;
        InputFormatterList formatters{};
        QString identifier{}; // no identifier: no semantics of its own
        QString label{};      // the hint when empty
    };

    explicit LoginInputField(Options options, QWidget* parent = nullptr);

    void setObscure(bool obscure);
    // The eye of a password field: shows or hides the text and turns the trailing icon to match.
    void toggleObscure();
    void setTrailingIcon(LoginFieldIcon icon);
    KeyboardAction keyboardAction() const { return m_options.action; }
    // 0 resting to 1 focused, following the 200 ms blend.
    double focusBlend() const { return m_blend; }
    bool looksFocused() const { return m_focused; }
    // The trailing button, or null when the trailing icon has no action (or there is none).
    QAbstractButton* trailingButton() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Trailing;

    void followFocus(bool focused);
    void applyColors();
    ThemePalette themePalette() const;

    Options m_options;
    Trailing* m_trailing = nullptr;
    QVariantAnimation* m_blendAnimation = nullptr;
    bool m_focused = false;
    double m_blend = 0;
};

} // namespace brakenvale
