#pragma once

#include <QPixmap>
#include <QWidget>

namespace brakenvale {

// A widget of the rail that paints what lies beneath it itself, so that its own repaints touch
// nothing else: it keeps a picture of its backdrop (drawn by its ancestors without their other
// children) and is opaque while it holds one. A hide, or a change of palette, style, parent,
// place, size or pixel ratio, drops the picture; the next `keepBackdrop` takes it again.
class BackdropWidget : public QWidget {
public:
    using QWidget::QWidget;

    // Whether the widget paints what lies beneath it itself (its repaints touch nothing else).
    bool paintsItsBackdrop() const { return !m_backdrop.isNull(); }

protected:
    const QPixmap& backdrop() const { return m_backdrop; }
    // Takes the picture when none is held and the widget is shown with a size; one taken at
    // another pixel ratio is dropped first.
    void keepBackdrop();
    void dropBackdrop();
    // Told when the picture was taken or dropped (a subclass lets go of what it drew over it).
    virtual void backdropChanged() {}

    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_backdrop; // what lies beneath the widget, at its pixel ratio
};

} // namespace brakenvale
