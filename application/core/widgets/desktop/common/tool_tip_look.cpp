#include "core/widgets/desktop/common/tool_tip_look.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace brakenvale {
namespace {

const QString& toolTipRule() {
    static const QString rule = QStringLiteral("QToolTip { background-color: #1F2937; color: #F9FAFB; "
                                               "border: 1px solid #374151; padding: 4px 8px; font-size: 12px; }");
    return rule;
}

// Gives the tooltip's label the rule as it is polished, before it measures and shows its text.
class ToolTipLook final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish || !watched->isWidgetType() || !watched->inherits("QTipLabel"))
            return false;
        auto* tip = static_cast<QWidget*>(watched);
        if (tip->styleSheet() != toolTipRule())
            tip->setStyleSheet(toolTipRule());
        return false;
    }
};

} // namespace

void installToolTipLook() {
    QCoreApplication* app = QCoreApplication::instance();
    // One filter per application object, found among its children by name: no flag outlives it.
    const QString name = QStringLiteral("tool_tip_look");
    if (qobject_cast<QApplication*>(app) == nullptr || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(0x1F, 0x29, 0x37));
    palette.setColor(QPalette::ToolTipText, QColor(0xF9, 0xFA, 0xFB));
    QToolTip::setPalette(palette);
    auto* filter = new ToolTipLook(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

} // namespace brakenvale
