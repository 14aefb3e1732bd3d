#pragma once

#include "core/widgets/desktop/table/table_column_description.h"
#include "features/symbol_settings/domain/script_setting.h"
#include "features/symbol_settings/presentation/desktop/paged_table_body.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QResizeEvent;
class QStackedWidget;

namespace brakenvale {
class AppDatePicker;
class AppDropdown;
class AppRadioGroup;
class AppTabBar;
class CustomActionButton;
class SearchInputDebouncer;
} // namespace brakenvale

namespace brakenvale::symbol_settings {

class ScriptSettingsBloc;

// The "/script-settings" page: symbol bans of one exchange (by switch, or ticked rows in bulk),
// split cut dates on ticked rows, and roll-over mappings; the Bonus and Dividend tabs show fixed
// example rows and send nothing. It renders the state holder's state and sends it events; each
// feedback message is shown once and then cleared.
class ScriptSettingsPage : public QWidget {
    Q_OBJECT
public:
    static const QStringList& tabTitles();
    static QString notAvailableText() { return QStringLiteral("Not available in this build"); }

    explicit ScriptSettingsPage(std::shared_ptr<ScriptSettingsBloc> bloc, QWidget* parent = nullptr);
    ~ScriptSettingsPage() override;

    int currentTab() const { return m_tab; }
    const QStringList& selectedIds() const { return m_selected; }
    AppTabBar* tabBar() const { return m_tabs; }
    ViewDataTable* banTable() const { return m_ban.table; }
    ViewDataTable* splitTable() const { return m_split.table; }
    ViewDataTable* rolloverTable() const { return m_rollover.table; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the chosen tab's filters and the search out on one line while both fit the page's
    // width, and the search under the filters when they do not (a half-screen window): the
    // filters keep their own widths rather than being squeezed below what their texts need.
    void fitFilterRow();
    void switchTab(int index);
    void render();
    void renderBanRows();
    void renderSplitRows();
    void renderMappings();
    void showFeedback();
    void toggleSelection(const QString& id);
    void replaceSelection(QStringList ids);
    QString banTypeInEffect() const;
    void banUpdate();
    void splitUpdate();
    void rolloverUpdate();
    QWidget* buildBanFilters();
    QWidget* buildSplitFilters();
    QWidget* buildSampleFilters(bool bonus);
    QWidget* buildRolloverFilters();
    // The columns of the Ban Script and Split Script tables, with their tick-all headers.
    void setListColumns();
    AppDropdown* exchangeDropdown(const QString& name, double width, bool rollover);

    std::shared_ptr<ScriptSettingsBloc> m_bloc;
    std::unique_ptr<SearchInputDebouncer> m_debouncer;
    int m_tab = 0;
    QStringList m_selected;
    QString m_banType = QStringLiteral("EXCHANGE");
    QString m_banSwitch = QStringLiteral("on");
    std::optional<QString> m_previousFeedback;
    quint64 m_generation = 0;
    QList<ScriptSetting> m_banShown;   // the ban table's rows, in the order handed to it
    QList<ScriptSetting> m_splitShown; // the split table's rows

    AppTabBar* m_tabs = nullptr;
    QStackedWidget* m_filters = nullptr;
    QBoxLayout* m_filterRow = nullptr;
    QWidget* m_searchBox = nullptr; // the search and the record count after it
    // Bonus's and Dividend's filters: their choices, then their boxes and Update, on one line or
    // one under the other.
    QList<QBoxLayout*> m_sampleLines;
    QStackedWidget* m_bodies = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_recordCount = nullptr;
    QList<AppDropdown*> m_exchangeChoices;
    AppDropdown* m_banTypeChoice = nullptr;
    AppRadioGroup* m_banSwitchGroup = nullptr;
    CustomActionButton* m_banUpdate = nullptr;
    AppDatePicker* m_cutDate = nullptr;
    AppDropdown* m_fromChoice = nullptr;
    AppDropdown* m_toChoice = nullptr;
    QLineEdit* m_notes = nullptr;
    PagedTableBody m_ban;
    PagedTableBody m_split;
    PagedTableBody m_rollover;
    // The tables' column descriptions, shared with the rows handed to each table.
    std::shared_ptr<const TableColumnDescriptions<ScriptSetting>> m_banColumns;
    std::shared_ptr<const TableColumnDescriptions<ScriptSetting>> m_splitColumns;
    std::shared_ptr<const TableColumnDescriptions<RolloverMapping>> m_rolloverColumns;
};

} // namespace brakenvale::symbol_settings
