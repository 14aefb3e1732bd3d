#pragma once

#include "features/symbol_settings/presentation/desktop/date_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/paged_table_body.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace brakenvale {
class AppDatePicker;
class AppDropdown;
class FilePickerDialog;
class SearchInputDebouncer;
} // namespace brakenvale

namespace brakenvale::symbol_settings {

class DateSettingsBloc;
class SymbolMasterSource;

// The "/date-settings" page: one exchange's symbols with their four contract dates; the dates
// picked are set on every ticked row in one confirmed update. Rows are ticked by click or the
// arrow keys; the ticks and the picked dates stay after an update, whatever its outcome.
class DateSettingsPage : public QWidget {
    Q_OBJECT
public:
    DateSettingsPage(std::shared_ptr<DateSettingsBloc> bloc, std::shared_ptr<SymbolMasterSource> source,
                     FilePickerDialog* picker = nullptr, QWidget* parent = nullptr);
    ~DateSettingsPage() override;

    const QStringList& selectedIds() const { return m_selected; }
    ViewDataTable* table() const { return m_list.table; }

private:
    void render();
    void renderRows();
    void chooseExchange(const QString& name);
    void update();
    void importSymbols();

    std::shared_ptr<DateSettingsBloc> m_bloc;
    std::shared_ptr<SymbolMasterSource> m_source;
    FilePickerDialog* m_picker = nullptr;
    std::unique_ptr<SearchInputDebouncer> m_debouncer;
    std::optional<QString> m_exchange;
    QStringList m_selected;
    quint64 m_generation = 0;
    // The table's column description, shared with the rows handed to it.
    std::shared_ptr<const TableColumnDescriptions<DateSetting>> m_columns;
    int m_stateSerial = 0;

    AppDropdown* m_exchangeChoice = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_recordCount = nullptr;
    AppDatePicker* m_expiry = nullptr;
    AppDatePicker* m_launch = nullptr;
    AppDatePicker* m_close = nullptr;
    AppDatePicker* m_cut = nullptr;
    PagedTableBody m_list;
};

} // namespace brakenvale::symbol_settings
