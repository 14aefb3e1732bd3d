#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace brakenvale {

// Turns presses and moves over a widget into moves of the dialog that holds it: after the
// pointer has travelled 8 units the sum is sent once, then every move as it comes. A new press
// ends an earlier tracking; release ends it.
class DialogDragHandle final : public QObject {
    Q_OBJECT
public:
    static constexpr double kThreshold = 8;
    // Watches `area`; `moveBy` receives the deltas (none: the enclosing CommonDialog's moveBy).
    explicit DialogDragHandle(QWidget* area, std::function<void(QPointF)> moveBy = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_area;
    std::function<void(QPointF)> m_moveBy;
    bool m_tracking = false;
    bool m_dragging = false;
    QPointF m_last;
    QPointF m_sum;
};

// The badge title bar of the user dialogs (search, create, edit): an icon badge, the title and
// a close button; it is the drag handle of its dialog.
class CreateUserDialogHeader final : public QWidget {
    Q_OBJECT
public:
    enum class Icon { group, person };
    struct Options {
        QString title{};
        double titleSize = 14;
        Icon icon = Icon::group;
    };

    explicit CreateUserDialogHeader(Options options, QWidget* parent = nullptr);

    QString title() const { return m_options.title; }
    QToolButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
    QToolButton* m_close = nullptr;
};

} // namespace brakenvale
