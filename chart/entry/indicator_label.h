#pragma once

#include "chart/theme/chart_theme.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <optional>

namespace brakenvale::chart {

// A 16 px icon button of an indicator label: the eye, the crossed-out eye, the up and down arrows.
class ChartIconButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Icon { visible, hidden, up, down };
    ChartIconButton(Icon icon, QColor color, QWidget* parent = nullptr);
    Icon icon() const { return m_icon; }
    void setIcon(Icon icon);
    void setColor(QColor color);
    QSize sizeHint() const override { return QSize(24, 24); }
    // The button's look (24 x 24 from the painter's origin), pressed or not.
    static void paintIcon(QPainter& canvas, Icon icon, const QColor& color, bool down);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct PictureKey {
        Icon icon;
        QRgb color;
        bool down;
        qreal ratio;
        bool operator==(const PictureKey&) const = default;
    };
    Icon m_icon;
    QColor m_color;
    std::optional<PictureKey> m_pictureKey;
    QImage m_picture;
};

// The label of an indicator: a frosted box with the title, the visibility button and the move
// buttons that apply. The buttons report through the signals; the label changes nothing itself.
class IndicatorLabel : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        bool showMoveUpIcon = false;
        bool showMoveDownIcon = false;
        bool isHidden = false;
    };
    IndicatorLabel(const ChartTheme* theme, Inputs inputs, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    void setTheme(const ChartTheme* theme);
    const Inputs& inputs() const { return m_inputs; }
    ChartIconButton* visibilityButton() const { return m_visibility; }
    ChartIconButton* upButton() const { return m_up; }
    ChartIconButton* downButton() const { return m_down; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void toggleHidden();
    void swap(int offset);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutButtons();
    QFont titleFont() const;

    const ChartTheme* m_theme;
    Inputs m_inputs;
    ChartIconButton* m_visibility;
    ChartIconButton* m_up;
    ChartIconButton* m_down;
};

} // namespace brakenvale::chart
