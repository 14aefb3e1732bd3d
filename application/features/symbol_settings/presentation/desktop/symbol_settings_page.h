#pragma once

#include "core/widgets/desktop/table/table_column_description.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/symbol_settings/domain/symbol_settings_types.h"
#include "features/symbol_settings/presentation/desktop/paged_table_body.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brakenvale {
class AppDropdown;
class CustomActionButton;
class FilePickerDialog;
class NetworkImageCache;
class SearchInputDebouncer;
} // namespace brakenvale

namespace brakenvale::symbol_settings {

class SymbolMasterSource;
class SymbolSettingsBloc;

// The ids of the chosen symbols, in the order they were chosen. Ids, not rows: the selection
// outlives reloads, exchange changes and searches.
class SymbolSelection {
public:
    void toggle(qint64 id);
    void setAll(const QList<SymbolSetting>& rows);
    void clear() { m_ids.clear(); }
    bool contains(qint64 id) const { return m_ids.contains(id); }
    // Whether the header checkbox shows checked: rows shown and as many ids as rows.
    bool coversAll(const QList<SymbolSetting>& rows) const { return !rows.isEmpty() && m_ids.size() == rows.size(); }
    const QList<qint64>& ids() const { return m_ids; }
    qsizetype size() const { return m_ids.size(); }

private:
    QList<qint64> m_ids;
};

// The "/symbol-settings" page: the administrator's symbols of one exchange and search in one
// paged table, rows chosen by click or the arrow keys; a symbol is edited in its dialog, the
// chosen ones are updated together exchange by exchange, and the list then reloads from page
// 1, so no loaded page vanishes.
class SymbolSettingsPage : public QWidget {
    Q_OBJECT
public:
    // `picker`: the import's file dialog; none: no workbook can be picked.
    SymbolSettingsPage(std::shared_ptr<SymbolSettingsBloc> bloc, std::shared_ptr<SymbolMasterSource> source,
                       FilePickerDialog* picker = nullptr, QWidget* parent = nullptr);
    ~SymbolSettingsPage() override;

    // The pictures of the IMAGE column, fetched through the shared cache (none: no picture is
    // fetched, an address shows an empty space).
    void setImageCache(NetworkImageCache* images);

    const SymbolSelection& selection() const { return m_selection; }
    ViewDataTable* table() const { return m_list.table; }

private:
    void render();
    void renderRows();
    void reload(std::optional<QString> exchange, QString search);
    void openEdit(const SymbolSetting& row);
    QCoro::Task<bool> saveEdit(SymbolSetting edited);
    void openBulkUpdate();
    QCoro::Task<bool> submitBulkUpdate(SymbolBulkFields fields);
    void importSymbols();
    QList<SymbolSetting> rows() const;

    std::shared_ptr<SymbolSettingsBloc> m_bloc;
    std::shared_ptr<SymbolMasterSource> m_source;
    FilePickerDialog* m_picker = nullptr;
    std::unique_ptr<SearchInputDebouncer> m_debouncer;
    SymbolSelection m_selection;
    TableColumnDescriptions<SymbolSetting> m_columns;
    std::optional<QString> m_exchange;
    bool m_filterTaken = false;
    quint64 m_generation = 0;
    qsizetype m_shownCount = 0;
    std::optional<qint64> m_shownFirst;
    QPointer<NetworkImageCache> m_images;
    QSet<QString> m_failedImages; // addresses that did not load; asked again on the next reload

    AppDropdown* m_exchangeChoice = nullptr;
    QLineEdit* m_search = nullptr;
    CustomActionButton* m_bulk = nullptr;
    CustomActionButton* m_import = nullptr;
    QLabel* m_recordCount = nullptr;
    PagedTableBody m_list;
};

} // namespace brakenvale::symbol_settings
