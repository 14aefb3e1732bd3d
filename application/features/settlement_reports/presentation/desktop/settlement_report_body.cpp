/*
 * Builds the three pages of the stack once; showing a state afterwards only switches the current
 * index.
 */
#include "features/settlement_reports/presentation/desktop/settlement_report_body.h"

#include "core/widgets/common/app_loading_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brakenvale {

SettlementReportBody::SettlementReportBody(const QString& messageName, QWidget* parent) : QStackedWidget(parent) {
    m_message = new QLabel(this);
    m_message->setObjectName(messageName);
    // Keeps any markup in a message visible as typed instead of rendering it.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    auto* content = new QWidget(this);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Inserted in the order of `Page`, so each widget lands on the index its enum value names,
    // which `content()` and the show methods rely on.
    insertWidget(loadingPage, new AppLoadingText(QStringLiteral("Loading..."), this));
    insertWidget(messagePage, m_message);
    insertWidget(contentPage, content);
}

void SettlementReportBody::showMessage(const QString& text) {
    m_message->setText(text);
    setCurrentIndex(messagePage);
}

} // namespace brakenvale
