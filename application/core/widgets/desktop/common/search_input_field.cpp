#include "core/widgets/desktop/common/search_input_field.h"

#include "core/widgets/desktop/common/custom_input_field.h"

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

} // namespace brakenvale
