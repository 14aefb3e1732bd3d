#pragma once
// Shared by the dialog frame's files: the pieces of its card (the entrance, the resize handles,
// the header) and how a dialog leaves the window's registry of open dialogs.
#include "core/widgets/desktop/common/common_dialog.h"

#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

namespace brakenvale {

class WindowContext;

// Takes `dialog` out of the window's open dialogs and its keys (the overlay entry stays).
void forgetOpenDialog(WindowContext& context, CommonDialog* dialog);

// Fades the whole card in and grows it from 0.96 about its centre. The card is drawn once into
// a picture that every frame of the entrance scales and fades; the picture is drawn again only
// after the card's widgets change in a way that moves or adds something (a child added,
// removed, shown, hidden, moved, resized or laid out again), not on every frame: drawing a
// whole dialog each frame while its content is still being built holds the window up. A
// repaint that changes nothing of that kind shows once the entrance ends. Its first frame, at no
// opacity, draws nothing.
class DialogEntranceEffect : public QGraphicsEffect {
public:
    explicit DialogEntranceEffect(QWidget* card);
    double progress() const { return m_progress; }
    void setProgress(double t);
    // How many times the card has been drawn into the entrance's picture.
    int snapshotsTaken() const { return m_snapshots; }

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    double m_progress = 0;
    QPixmap m_snapshot;
    QPoint m_offset;
    bool m_stale = true;
    int m_snapshots = 0;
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
