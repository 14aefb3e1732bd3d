/*
 * Stacks the import panel over the price list and fits the panel's scroll area to what the panel
 * needs, measuring again on each page resize and each layout request of the panel. The price list
 * takes the height that is left.
 */
#include "features/settlement/presentation/desktop/bhav_copy_page.h"

#include "features/settlement/presentation/desktop/bhav_copy_import_panel.h"
#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"

#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {

BhavCopyPage::BhavCopyPage(std::shared_ptr<SettlementProgressBloc> bloc, FilePickerDialog& picker, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("bhavCopyPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(16);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("bhavCopyImportScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panel = new BhavCopyImportPanel(m_bloc, picker, {}, m_scroll);
    m_scroll->setWidget(m_panel);
    m_panel->installEventFilter(this);
    column->addWidget(m_scroll);
    m_prices = new BhavCopyPricesReportSection(m_bloc, this);
    column->addWidget(m_prices, 1);
}

// Runs before QWidget deletes the children, so the panel and the price section still exist when
// the holder closes.
BhavCopyPage::~BhavCopyPage() {
    if (m_bloc)
        m_bloc->close();
}

void BhavCopyPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitImportArea();
}

bool BhavCopyPage::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the request before the panel has handled it, so measuring waits one turn for
    // the new layout.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { fitImportArea(); });
    return QWidget::eventFilter(watched, event);
}

void BhavCopyPage::fitImportArea() {
    const int windowHeight = window() ? window()->height() : height();
    // In a window 1000 high the cap is 420: a panel wanting 300 gets 300, one wanting 600 gets 420
    // and scrolls. At 200 the share would be 84, so the floor of 120 applies.
    const int cap = std::max(120, int(windowHeight * 0.42));
    const int width = m_scroll->viewport()->width();
    const int wanted = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : m_panel->sizeHint().height();
    const int frame = m_scroll->height() - m_scroll->viewport()->height();
    m_scroll->setFixedHeight(std::min(cap, wanted + std::max(0, frame)));
}

} // namespace brakenvale
