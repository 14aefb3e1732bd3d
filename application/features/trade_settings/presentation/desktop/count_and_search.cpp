/*
 * Stacks a right-aligned record count above a search field and gives the widgets object names
 * built from the caller's prefix. It does no searching itself: the owner connects to the line
 * editor from searchBox() and pushes totals in through setCount().
 */
#include "features/trade_settings/presentation/desktop/count_and_search.h"

#include "core/widgets/desktop/common/custom_input_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace brakenvale::trade_settings {

CountAndSearch::CountAndSearch(const QString& name, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Stands until the first setCount(), which writes the same "RECORD : " prefix again; change
    // both together.
    m_count = new QLabel(QStringLiteral("RECORD : 0"), this);
    m_count->setObjectName(name + QStringLiteral("RecordCount"));
    column->addWidget(m_count, 0, Qt::AlignRight);
    CustomInputField::Options search;
    search.hint = QStringLiteral("Search");
    search.prefixIconAsset = QStringLiteral("search");
    search.width = 220;
    m_search = new CustomInputField(search, this);
    m_search->setObjectName(name + QStringLiteral("Search"));
    m_search->lineEdit()->setObjectName(name + QStringLiteral("SearchEdit"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("Search"));
    column->addWidget(m_search);
}

QLineEdit* CountAndSearch::searchBox() const {
    return m_search->lineEdit();
}

void CountAndSearch::setCount(qint64 count) {
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(count));
}

} // namespace brakenvale::trade_settings
