/*
 * Builds a search field and, for a page's bar, a count label after it. The caller gets plain
 * pointers to the inner line editor and the label for connecting and filling; the widgets
 * themselves are made under `parent`.
 */
#include "core/widgets/desktop/common/search_input_field.h"

#include "core/widgets/desktop/common/custom_input_field.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace brakenvale {

CustomInputField* makeSearchInputField(double width, QWidget* parent) {
    CustomInputFieldOptions options;
    options.hint = QStringLiteral("Search");
    options.prefixIconAsset = QStringLiteral("assets/desktop/icons/market/search.svg");
    options.width = width;
    auto* field = new CustomInputField(options, parent);
    field->lineEdit()->setAccessibleName(QStringLiteral("Search"));
    return field;
}

SearchAndCount addSearchAndCount(QBoxLayout* bar, double width, const QString& name, QWidget* parent,
                                 Qt::Alignment alignment) {
    SearchAndCount made;
    CustomInputField* field = makeSearchInputField(width, parent);
    made.search = field->lineEdit();
    // With `name` "orders" the two object names are "ordersSearchEdit" and "ordersRecordCount".
    made.search->setObjectName(name + QStringLiteral("SearchEdit"));
    bar->addWidget(field, 0, alignment);
    made.count = new QLabel(parent);
    made.count->setObjectName(name + QStringLiteral("RecordCount"));
    bar->addWidget(made.count, 0, alignment);
    return made;
}

} // namespace brakenvale
