#pragma once

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/action_button_base.h"

#include <QColor>
#include <QPointer>

#include <functional>

class QGraphicsOpacityEffect;

namespace brakenvale {

class ExportFormatIcon;
class ThemeController;

// The small square controls of the navigation rail. Each is a 38 x 38 rounded square drawn
// with the rail's accent (or its own colour) that follows the pointer. An optional action runs
// on a click; a button without an action shows the plain pointer and ignores clicks. A busy
// button shows a small spinner in place of its icon and ignores clicks.
class RailButton : public ActionButtonBase {
    Q_OBJECT

public:
    explicit RailButton(QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(m_action); }
    // Busy is the base's loading state.
    void setBusy(bool busy) { setLoading(busy); }
    bool isBusy() const { return isLoading(); }

    QSize sizeHint() const override { return {38, 38}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void loadingChanged(bool loading) override;
    // Draws the button's own looks; the spinner is drawn over the box by the base.
    virtual void paintButton(QPainter& painter, const QRectF& box, const ThemePalette& palette) = 0;
    // The spinner's colour.
    virtual QColor spinnerColor(const ThemePalette& palette) const;
    virtual bool acceptsClick() const { return true; }
    void paintSpinner(QPainter& painter, const QRectF& box, const QColor& color) const;

private:
    void updateCursor();

    std::function<void()> m_action;
};

// The lock and logout buttons: the colour at 12 % with a 30 % border and a coloured icon;
// hovered, a gradient of the colour with a white icon.
class UserActionButton : public RailButton {
    Q_OBJECT

public:
    UserActionButton(QColor color, QString glyph, QWidget* parent = nullptr);

protected:
    void paintButton(QPainter& painter, const QRectF& box, const ThemePalette& palette) override;
    QColor spinnerColor(const ThemePalette& palette) const override;

private:
    QColor m_color;
    QString m_glyph;
};

// Export, close, notifications and reload: filled with the accent gradient, or plain on the
// neutral field colour; the tooltip is the button's text.
class HeaderIconButton : public RailButton {
    Q_OBJECT

public:
    HeaderIconButton(QString glyph, const QString& tooltip, bool filled, QWidget* parent = nullptr);

protected:
    void paintButton(QPainter& painter, const QRectF& box, const ThemePalette& palette) override;
    QColor spinnerColor(const ThemePalette& palette) const override;

private:
    QString m_glyph;
    bool m_filled;
};

// The theme switch: a sun in the dark theme ("Switch to light mode"), a moon in the light one
// ("Switch to dark mode"); a click flips the window's theme. The choice is not stored.
class ThemeToggleButton : public RailButton {
    Q_OBJECT

public:
    explicit ThemeToggleButton(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintButton(QPainter& painter, const QRectF& box, const ThemePalette& palette) override;

private:
    void follow();

    QPointer<ThemeController> m_controller;
};

// One format of the expanded export pill ("PDF" or "XLS"): the format badge, a spinner while
// busy; at 45 % opacity when neither enabled nor busy. Clicks run only when enabled and idle.
class ExportFormatButton : public RailButton {
    Q_OBJECT

public:
    explicit ExportFormatButton(QString label, QWidget* parent = nullptr);

    void setUsable(bool enabled, bool busy);
    bool isUsable() const { return m_usable && !isBusy(); }
    double opacity() const { return (m_usable || isBusy()) ? 1.0 : 0.45; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintButton(QPainter& painter, const QRectF& box, const ThemePalette& palette) override;
    bool acceptsClick() const override { return m_usable; }

private:
    QString m_label;
    bool m_usable = true;
    ExportFormatIcon* m_icon;
    QGraphicsOpacityEffect* m_fade;
};

} // namespace brakenvale
