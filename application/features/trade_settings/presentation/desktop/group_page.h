#pragma once

#include "core/widgets/desktop/table/table_column_description.h"
#include "features/trade_settings/domain/group_records.h"

#include <QString>
#include <QWidget>

#include <functional>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QAbstractButton;
class QPushButton;

namespace brakenvale {
class ExportFileSaver;
class FilePickerDialog;
class SearchInputDebouncer;
class ViewDataTable;
} // namespace brakenvale

namespace brakenvale::trade_settings {

class GroupBloc;

// The "/group" page: the exchanges with their groups (level 0), one exchange's groups (level 1:
// add, edit, delete, import), one group's symbols (level 2: edit limits, import, download CSV).
// It filters each level's rows locally, keeps the last loaded rows on screen while a change
// runs, and shows the holder's one-shot messages as toasts.
class GroupPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<GroupBloc> bloc{};
        FilePickerDialog* picker = nullptr; // the import's file dialog; none: no file can be picked
        ExportFileSaver* saver = nullptr;   // the CSV's save dialog; none: "Download CSV" is refused
        std::function<qint64()> nowMs{};
    };

    explicit GroupPage(Services services, QWidget* parent = nullptr);
    ~GroupPage() override;

    int level() const { return m_level; }
    const QString& searchQuery() const { return m_query; }
    int shownRowCount() const;
    ViewDataTable* table() const { return m_table; }

    // The rows of a level left by the search: `query` lower-cased, empty for all.
    static QList<Group> filterGroups(const QList<Group>& rows, const QString& query, int level);
    static QList<GroupSymbol> filterSymbols(const QList<GroupSymbol>& rows, const QString& query);

    // What the tables' links and actions do with their row.
    struct GroupCellActions {
        std::function<void(const Group&)> enterExchange{}, openGroup{}, importFor{}, editGroup{}, confirmDelete{};
        std::function<void(const GroupSymbol&)> editSymbol{};
    };
    // The columns of the groups at `level` (0: the exchanges, with links into them; 1: one
    // exchange's groups, with links into them, the import and the edit and delete actions) and of
    // one group's symbols (named `groupName`, with the edit action). Texts sort in lower case,
    // counts by value.
    static TableColumnDescriptions<Group> groupColumns(int level, const GroupCellActions& actions);
    static TableColumnDescriptions<GroupSymbol> groupSymbolColumns(const QString& groupName,
                                                                   const GroupCellActions& actions);

private:
    void render();
    void showMessages();
    void resetSearch();
    void enterExchange(const QString& name, const QString& id);
    void openGroup(const Group& row);
    void goBack();
    void addGroup();
    void editGroup(const Group& row);
    void confirmDelete(const Group& row);
    void importFor(const Group& row);
    void importHere();
    void downloadCsv();

    Services m_services;
    std::unique_ptr<SearchInputDebouncer> m_debouncer;
    int m_level = 0;
    QString m_query;
    std::optional<QString> m_exchangeName;
    std::optional<QString> m_exchangeId;
    std::optional<QString> m_groupName;
    std::optional<QString> m_groupId;
    bool m_exporting = false;
    bool m_clearingMessages = false;

    QPushButton* m_back = nullptr;
    QAbstractButton* m_add = nullptr;
    QAbstractButton* m_import = nullptr;
    QAbstractButton* m_download = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_recordCount = nullptr;
    QLabel* m_placeholder = nullptr;
    // The table held the keyboard as its rows gave way to the placeholder: it gets it back with them.
    bool m_keysWaitForRows = false;
    ViewDataTable* m_table = nullptr;
    int m_shownLevel = -1;
    quint64 m_generation = 0;
};

} // namespace brakenvale::trade_settings
