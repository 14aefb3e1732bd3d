#pragma once

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace brakenvale {

// The slide-to-sign-in control of the compact sign-in page. Sliding the thumb past 82 % of its
// travel, or a plain tap, runs the submit action once; a shorter slide springs back. After a
// submission the thumb returns at the end of the event turn unless the owner has turned the
// control to loading, in which case it waits at the end until loading ends. While loading the
// control shows "Please wait..." and takes no input.
class LoginSlideButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kTrackHeight = 50;
    static constexpr double kSnapFraction = 0.82;
    static constexpr int kChevronPeriodMs = 1400;

    struct Geometry {
        double height = kTrackHeight;
        double thumb = 0;  // diameter, H - 16 clamped to 24 .. 40
        double travel = 0; // W - T - 16, not below 0
    };
    static Geometry geometryFor(double width);
    // Drag offset over travel, clamped to 0 .. 1; 0 when there is no travel.
    static double progressFor(double offset, double travel);
    // The label row fades out as the thumb moves: 1 - 1.35 p, clamped to 0 .. 1.
    static double labelOpacity(double progress);
    // Chevron `index` (0 to 2) at controller value `value` (0 to 1).
    static double chevronOpacity(double value, int index);

    LoginSlideButton(const QString& label, const QString& identifier, std::function<void()> onSubmit,
                     QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    bool isSubmitted() const { return m_submitted; }
    bool isDragging() const { return m_dragging; }
    double dragOffset() const { return m_offset; }
    double travel() const { return geometryFor(width()).travel; }
    double progress() const { return progressFor(m_offset, travel()); }
    // Where the thumb is drawn now, which trails the drag offset by the 220 ms slide.
    double thumbPosition() const { return m_shownOffset; }
    // The label row's opacity now; it follows the drag offset, not the sliding thumb.
    double labelRowOpacity() const { return labelOpacity(progress()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTrack();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Thumb;

    void endDrag();
    void tap();
    void submit();
    void reset();
    void moveThumbTo(double offset, bool animated);
    void placeThumb();

    std::function<void()> m_onSubmit;
    bool m_loading = false;
    bool m_submitted = false;
    bool m_dragging = false;
    bool m_pressed = false;
    bool m_pressMoved = false;
    QPointF m_pressAt;
    double m_pressOffset = 0;
    double m_offset = 0;
    double m_shownOffset = 0;
    double m_chevronValue = 0;
    Thumb* m_thumb = nullptr;
    QVariantAnimation* m_slide = nullptr;
    QVariantAnimation* m_chevrons = nullptr;
};

} // namespace brakenvale
