#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QPainter;
class QRectF;

namespace brakenvale {

class ThemeFollower;
class ThemePalette;

// The check box of selection columns: two states, no partly-checked look, no tap handling of
// its own (screens wrap it in a click area and keep their own selection set). In table cells,
// which the table paints, the same box is drawn with `paint`; on the table's accent header (a
// select-all box) with `paintOnHeader`.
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
    // The same box on the header's accent band, in the header's own ink: the outline, and once
    // checked the fill, in the text colour on the accent, the mark in the band's deeper tone.
    static void paintOnHeader(QPainter& painter, const QRectF& area, double progress, bool dark);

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
