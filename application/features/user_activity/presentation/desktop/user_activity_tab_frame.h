#pragma once

// What the activity tabs share: the frame of message, table and record count, the export
// control and the column and price helpers. Private to the activity tabs.
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/user_activity/presentation/user_details_stream_binding.h"
#include "features/user_activity/user_activity_tabs.h"
#include "features/user_activity/user_details_table_export.h"

#include <QHash>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;

namespace brakenvale {

class UserPendingOrderBloc;
class UserRejectionLogBloc;
class UserTradesBloc;

ViewTableColumn activityColumn(const char* id, const char* label, double width, bool numeric = false);

// A column of a tab's description that shows `text` of the row (a member, or a function of the
// row) as it is, and exports it.
template <class Row, class Text>
TableColumnDescription<Row> activityTextColumn(ViewTableColumn column, Text text) {
    return {.column = std::move(column),
            .cell = [text](const Row& row) { return CellContent::textCell(QString(std::invoke(text, row))); }};
}

// The toast tone of a tab's feedback, whose `Tone` names warning, success and error; neutral
// when it has none.
template <class Tone>
SnackBarTone activityToastTone(std::optional<Tone> tone) {
    if (!tone)
        return SnackBarTone::neutral;
    switch (*tone) {
    case Tone::warning:
        return SnackBarTone::warning;
    case Tone::success:
        return SnackBarTone::success;
    case Tone::error:
        return SnackBarTone::error;
    }
    return SnackBarTone::neutral;
}

// The frame every activity tab shares: a message in place of the table while loading or failed,
// the shared data table over the rows shown, and the record count under it.
class UserActivityTabFrame : public QWidget {
public:
    // `rowActions` runs with a row's index (in the rows last shown) on a right-click or a
    // double-click of it, when given.
    UserActivityTabFrame(const QList<ViewTableColumn>& columns, QWidget* parent,
                         std::function<void(int row)> rowActions = {})
        : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("activityTabMessage"));
        m_message->setTextFormat(Qt::PlainText);
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        ViewDataTableOptions options;
        options.columns = columns;
        if (rowActions) {
            options.onRowSecondaryTap = rowActions;
            options.onRowDoubleTap = rowActions;
        }
        m_table = new ViewDataTable(std::move(options), this);
        m_table->setObjectName(QStringLiteral("activityTabTable"));
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("activityTabRecordCount"));
        m_count->setTextFormat(Qt::PlainText);
        layout->addWidget(m_message);
        layout->addWidget(m_table, 1);
        layout->addWidget(m_count);
        showMessage(QStringLiteral("Loading..."));
    }

    void showMessage(const QString& text) {
        m_message->setText(text);
        m_message->show();
        m_table->hide();
        m_count->setText(QStringLiteral("RECORD 0"));
    }

    template <class Row>
    void showRows(const QList<Row>& rows, typename TableRows<Row>::Functions functions, int count) {
        showRows(std::vector<Row>(rows.begin(), rows.end()), std::move(functions), count);
    }
    // The rows as made, taken without another copy.
    template <class Row>
    void showRows(std::vector<Row> rows, typename TableRows<Row>::Functions functions, int count) {
        m_message->hide();
        m_table->show();
        m_table->setRows(std::make_shared<TableRows<Row>>(std::move(rows), std::move(functions)), ++m_generation);
        m_count->setText(QStringLiteral("RECORD %1").arg(count));
    }

    ViewDataTable& table() { return *m_table; }
    std::unique_ptr<UserDetailsStreamBinding> binding;

private:
    QLabel* m_message = nullptr;
    ViewDataTable* m_table = nullptr;
    QLabel* m_count = nullptr;
    quint64 m_generation = 0;
};

// The tab's export control: either format writes the rows `table` gives at the moment of the tap
// and is awaited; nothing happens while `table` gives none (the tab is not loaded).
AnimatedExportButton* activityExportButton(QWidget* tab, std::shared_ptr<TableExportService> exporter,
                                           const QString& name, std::function<std::optional<ExportTable>()> table);

QString activityPriceText(double value);

// The live quotes of the symbols a tab lists: a new set is held before the last is let go, and
// the last is let go with the tab. Either call may be missing (no quotes are held then).
class ActivityQuoteHolds {
public:
    ActivityQuoteHolds(std::function<void(const QStringList&)> hold, std::function<void(const QStringList&)> release)
        : m_hold(std::move(hold)), m_release(std::move(release)) {}
    ~ActivityQuoteHolds();
    ActivityQuoteHolds(const ActivityQuoteHolds&) = delete;
    ActivityQuoteHolds& operator=(const ActivityQuoteHolds&) = delete;

    // Holds `symbols` (sorted, as a set) unless they are the ones held.
    void hold(QStringList symbols);

private:
    std::function<void(const QStringList&)> m_hold;
    std::function<void(const QStringList&)> m_release;
    QStringList m_held;
};

// A plain entry field of a tab (amounts, comments), 35 high.
QLineEdit* accountingField(const char* name, const char* hint, QWidget* parent);

// A tab's filter bar: the kit's bar that tells each edit as the one control that changed
// ("dates" for the range, else the field's id) with the value now shown ("All" when nothing is
// chosen), and shows the state holder's choices back without a report.
class ActivityFilterBar final : public ScreenFilterBar {
public:
    static constexpr char kDates[] = "dates";

    ActivityFilterBar(ScreenFilterBarOptions options, QWidget* parent,
                      std::function<void(const QString& changed, const ScreenFilters& now)> onChange);

    // The holder's options of `id` (set only when they changed) and its choice (none: "All").
    void showChoices(const QString& id, const QStringList& items, const std::optional<QString>& value);
    // The holder's range, without a report.
    void showRange(const DateRange& range);
    // Back to the defaults without a report, as "Reset" leaves the holder.
    void resetShown();

    // The value of `id` as a holder stores it: "All" when nothing is chosen.
    static QString stored(const ScreenFilters& filters, const QString& id);
    // An edit (`changed`) of the "exchange" or the "symbol" control as the holders take it: a new
    // exchange carries no symbol, and `clearSymbol` says whether it differs from `shownExchange`
    // (the symbol shown then goes); a symbol is the one chosen. False for any other control.
    static bool takeExchangeOrSymbol(const QString& changed, const ScreenFilters& now,
                                     const std::optional<QString>& shownExchange, std::optional<QString>& exchange,
                                     std::optional<QString>& symbol, bool& clearSymbol);

private:
    void report();

    std::function<void(const QString&, const ScreenFilters&)> m_onChange;
    ScreenFilters m_reported;
    QHash<QString, QStringList> m_items;
};

// A dropdown field of a tab's filter bar, 160 wide with an "All" entry.
ScreenFilterField activityFilterField(const char* id, const char* hint, QStringList items = {},
                                      AppDropdownType type = AppDropdownType::simple);

// The tabs that `createUserActivityTab` places, each over its own state holder.
QWidget* makeUserTradesTab(std::shared_ptr<UserTradesBloc> bloc, const UserDetailsStreamUser& user,
                           const UserActivityTabServices& services, QWidget* parent);
QWidget* makeUserPendingOrdersTab(std::shared_ptr<UserPendingOrderBloc> bloc, const UserDetailsStreamUser& user,
                                  const UserActivityTabServices& services, QWidget* parent);
QWidget* makeUserRejectionLogTab(std::shared_ptr<UserRejectionLogBloc> bloc, const UserDetailsStreamUser& user,
                                 const UserActivityTabServices& services, QWidget* parent);

} // namespace brakenvale
