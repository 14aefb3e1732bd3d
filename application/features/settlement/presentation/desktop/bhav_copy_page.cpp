#include "features/settlement/presentation/desktop/bhav_copy_page.h"

#include "features/settlement/presentation/desktop/bhav_copy_import_panel.h"
#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"

#include <QScrollArea>
#include <QVBoxLayout>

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
    column->addWidget(m_scroll);
    m_prices = new BhavCopyPricesReportSection(m_bloc, this);
    column->addWidget(m_prices, 1);
}

BhavCopyPage::~BhavCopyPage() {
    if (m_bloc)
        m_bloc->close();
}

void BhavCopyPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int windowHeight = window() ? window()->height() : height();
    m_scroll->setMaximumHeight(std::max(120, int(windowHeight * 0.42)));
}

} // namespace brakenvale
