#pragma once
// Shared by the dialog frame's files: the pieces of its card (the entrance, the resize handles,
// the header) and how a dialog leaves the window's registry of open dialogs.
#include "core/widgets/desktop/common/common_dialog.h"

#include <QGraphicsEffect>
#include <QPointF>
#include <QWidget>

namespace brakenvale {

class WindowContext;

// Takes `dialog` out of the window's open dialogs and its keys (the overlay entry stays).
void forgetOpenDialog(WindowContext& context, CommonDialog* dialog);

// Fades the whole card in and grows it from 0.96 about its centre.
class DialogEntranceEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    double progress() const { return m_progress; }
    void setProgress(double t);

protected:
    void draw(QPainter* painter) override;

private:
    double m_progress = 0;
};

// One resize handle: a transparent bar or corner square with its own cursor.
class DialogResizeHandle : public QWidget {
public:
    DialogResizeHandle(CommonDialog* dialog, ResizeEdge edge);
    ResizeEdge edge() const { return m_edge; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    CommonDialog* m_dialog;
    ResizeEdge m_edge;
    QPointF m_last;
};

// The coloured header: grip, title, actions, close button; panning it moves the dialog.
class DialogHeaderWidget : public QWidget {
public:
    DialogHeaderWidget(CommonDialog* dialog, const CommonDialogOptions& o);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    CommonDialog* m_dialog;
    QPointF m_last;
};

} // namespace brakenvale
