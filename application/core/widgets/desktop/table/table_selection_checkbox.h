#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QPainter;
class QRectF;

namespace brakenvale {

class ThemeFollower;
class ThemePalette;

// The check box of selection columns: two states, no partly-checked look, no tap handling of
// its own (screens wrap it in a click area and keep their own selection set). In table cells
// and select-all headers, which the table paints, the same box is drawn with `paint`.
class TableSelectionCheckbox : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSize = 18;
    static constexpr int kAnimationMs = 140;

    explicit TableSelectionCheckbox(bool checked = false, QWidget* parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

    // Draws the box centred in `area`; `progress` runs from 0 (unchecked) to 1 (checked).
    static void paint(QPainter& painter, const QRectF& area, double progress, bool dark);
    static void paint(QPainter& painter, const QRectF& area, double progress, const ThemePalette& palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_checked;
    double m_progress;
    QVariantAnimation m_animation;
    ThemeFollower* m_theme;
};

} // namespace brakenvale
