#pragma once

#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/operations/presentation/external_setting_bloc.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace brakenvale {
class AppDropdown;
class AppRadioGroup;
class AppTabBar;
class CustomActionButton;
class FilePickerDialog;
class TableBottomPaginationLoader;
class ViewDataTable;
} // namespace brakenvale

namespace brakenvale::operations {

// What the percentage box keeps of a typed text: its leading digits, at most one point and at
// most two digits after it ("12.345" keeps "12.34").
QString tradeSlLimitInput(const QString& text);
// A percentage in its shortest decimal form, always with a fractional part (2 reads "2.0").
QString tradeSlLimitText(double value);

// The import dialog of the trade SL/limit tab: a picker of csv, xlsx and xls files, an "Import"
// that reads and sends nothing, and "Update", which closes it.
class ImportExternalSettingDialog {
public:
    static void show(QWidget* context, FilePickerDialog* picker);
};

// The "/external-setting" page: the trade SL/limit rows of one exchange (ticked and updated to
// one percentage, searched locally, paged by scrolling), the VPN restriction of masters and
// clients, and the spot-index symbols. It sends events and draws states; the page's copies of
// the last values stand in while a state carries none.
class ExternalSettingPage final : public QWidget {
    Q_OBJECT
public:
    ExternalSettingPage(std::shared_ptr<ExternalSettingBloc> bloc, FilePickerDialog* picker,
                        std::unique_ptr<DebounceTimer> searchTimer = makeQtDebounceTimer(), QWidget* parent = nullptr);
    ~ExternalSettingPage() override;

    ExternalSettingBloc& bloc() { return *m_bloc; }
    ViewDataTable* table() const { return m_table; }
    int activeTab() const { return m_activeTab; }
    const QString& searchText() const { return m_searchText; }
    const QStringList& selectedIds() const { return m_selected; }
    // The rows the trade SL/limit table shows now (after the search).
    const QList<ExternalSettingBulkOrder>& shownRows() const { return m_shownRows; }

private:
    void buildTradeTab(QWidget* tab);
    void buildVpnTab(QWidget* tab);
    void buildSpotTab(QWidget* tab);
    void setActiveTab(int index);
    void react(const ExternalSettingState& state);
    void render();
    void renderTrade(bool submitting);
    void renderRows();
    void renderSpot(const ExternalSettingData& data, bool submitting);
    void toggleRow(const QString& id);
    void showTicks();
    bool allShownTicked() const;
    void tickAllShown();
    void updateTradeLimits();
    // Asks "Confirm Update" and, on yes, sends on the next turn while the page lasts.
    void confirmThenSend(std::function<void(ExternalSettingBloc&)> send);
    bool submitting() const;

    std::shared_ptr<ExternalSettingBloc> m_bloc;
    FilePickerDialog* m_picker;
    SearchInputDebouncer m_debouncer;
    int m_activeTab = 0;
    QString m_searchText;
    QStringList m_selected;

    std::optional<ExternalSettingData> m_lastData;
    QList<ExternalSettingExchangeOption> m_exchangeOptions;
    QString m_selectedExchangeId;
    QStringList m_spotExchanges;
    QList<SymbolFilterOption> m_spotSymbolOptions;
    std::optional<QString> m_spotExchange;
    QStringList m_pendingSymbols;
    bool m_filtersLoading = false;

    QLabel* m_placeholder = nullptr;
    QWidget* m_body = nullptr;
    AppTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;

    AppDropdown* m_exchange = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_percentage = nullptr;
    CustomActionButton* m_tradeUpdate = nullptr;
    ViewDataTable* m_table = nullptr;
    TableBottomPaginationLoader* m_pageLoader = nullptr;
    QList<ExternalSettingBulkOrder> m_shownRows;
    // The trade SL/limit table's column description, shared with the rows handed to it.
    std::shared_ptr<const TableColumnDescriptions<ExternalSettingBulkOrder>> m_tradeColumns;
    quint64 m_generation = 0;
    bool m_rowsSet = false;

    AppRadioGroup* m_vpnMaster = nullptr;
    AppRadioGroup* m_vpnClient = nullptr;
    CustomActionButton* m_vpnUpdate = nullptr;

    AppDropdown* m_spotExchangeField = nullptr;
    AppDropdown* m_spotSymbols = nullptr;
    CustomActionButton* m_spotUpdate = nullptr;
    QWidget* m_chips = nullptr;
    QList<SpotIndexEntry> m_chipEntries;
    bool m_chipsSubmitting = false;
    bool m_chipsBuilt = false;
};

} // namespace brakenvale::operations
