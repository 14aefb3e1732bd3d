/*
 * Delays a task until a widget is first shown by means of a self-removing event filter owned by
 * that widget.
 */
#include "core/widgets/desktop/common/first_show.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace brakenvale {
namespace {

// Runs its task at its widget's first show, then goes.
class FirstShowWatch : public QObject {
public:
    FirstShowWatch(QWidget* widget, std::function<void()> dress) : QObject(widget), m_dress(std::move(dress)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            // The filter and the stored task are both given up before the task runs, so a show
            // caused by the task cannot run it twice. Deletion is deferred because this object's
            // own method is still running.
            watched->removeEventFilter(this);
            std::exchange(m_dress, {})();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_dress{};
};

} // namespace

void whenFirstShown(QWidget* widget, std::function<void()> dress) {
    if (widget == nullptr || !dress)
        return;
    if (widget->isVisible()) {
        dress();
        return;
    }
    new FirstShowWatch(widget, std::move(dress));
}

} // namespace brakenvale
