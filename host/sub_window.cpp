/*
 * Builds a bare top-level window whose single page area fills it edge to edge, starting at the
 * smallest size it allows and left hidden.
 */
#include "host/sub_window.h"

#include <QVBoxLayout>

namespace brakenvale::host {

SubWindow::SubWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_pageArea(new QWidget(this)) {
    setObjectName(QStringLiteral("subWindow"));
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageArea);
    setMinimumSize(defaultMinimumSize);
    resize(defaultMinimumSize);
}

} // namespace brakenvale::host
