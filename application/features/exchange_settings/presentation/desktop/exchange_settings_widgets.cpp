#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"

#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"

#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"

#include <QLayout>
#include <QLineEdit>

namespace brakenvale::exchange_settings {

void espWarn(QWidget* context, const QString& message) {
    AppToast::show(context, {.message = message, .tone = SnackBarTone::warning});
}

QLineEdit* espInput(const QString& name, const QString& hint, double width, QWidget* parent, QLayout* into) {
    CustomInputField::Options options;
    options.hint = hint;
    options.width = width;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(hint);
    into->addWidget(field);
    return field->lineEdit();
}

QLineEdit* espSearch(const QString& name, QWidget* parent, QLayout* into) {
    CustomInputField::Options options;
    options.hint = QStringLiteral("Search");
    options.prefixIconAsset = QStringLiteral("assets/desktop/icons/market/search.svg");
    options.width = 200;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(QStringLiteral("Search"));
    into->addWidget(field);
    return field->lineEdit();
}

CellContent espCheckboxCell(bool checked) {
    return CellContent::customCell(
        [checked](QPainter& p, const QRectF& r, bool dark) {
            TableSelectionCheckbox::paint(p, r, checked ? 1.0 : 0.0, dark);
        },
        checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
}

ViewTableColumn espSelectColumn(double width, std::function<bool()> allTicked, std::function<void()> onTap) {
    ViewTableColumn column = espColumn("checkbox", "", width, false);
    HeaderContent header;
    header.paint = [allTicked](QPainter& p, const QRectF& cell, bool dark) {
        TableSelectionCheckbox::paint(p, cell, allTicked && allTicked() ? 1.0 : 0.0, dark);
    };
    header.onTap = std::move(onTap);
    column.headerContent = header;
    return column;
}

ViewTableColumn espColumn(const char* key, const char* title, double width, bool sortable) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width, .sortable = sortable};
    c.alignment = (c.id == u"sequence" || c.id == u"checkbox" || c.id == u"actions" || c.id == u"status" ||
                   c.id == u"crypto" || c.id == u"active")
                      ? Qt::AlignCenter
                      : (Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

ExchangeSetting espRowOf(const ExchangeSettingApiRecord& record, int tab) {
    switch (tab) {
    case ExchangeSettingsPage::highLowTab:
        return ExchangeSettingModel::fromApiRecordForHighLowTradeLimit(record);
    case ExchangeSettingsPage::orderTypeTab:
        return ExchangeSettingModel::fromApiRecordForOrderType(record);
    case ExchangeSettingsPage::allowTradeTab:
        return ExchangeSettingModel::fromApiRecord(record);
    default:
        return ExchangeSettingModel::fromApiRecordForOddLot(record);
    }
}

} // namespace brakenvale::exchange_settings
