#pragma once

#include "features/audit_reports/domain/backoffice_activity_records.h"
#include "features/audit_reports/domain/profile_activity_records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace brakenvale {

// The views of the two activity reports are data: one row per view in two tables. The
// activity detail dialog picks its view by the category key (exact match); the back-office
// report picks its dialog by the category's key, then its activity text (exact, in table order).
// The columns of each view's table are in its column description (presentation/desktop).

// A display row of one profile-activity change: text values by key, and the change's date
// ("updatedOn", the epoch in local time when the change has none).
struct ActivityDisplayRow {
    QList<std::pair<QString, QString>> values{};
    QDateTime updatedOn{};

    bool has(const QString& key) const;
    // The value of `key`; empty when the row has none.
    QString value(const QString& key) const;
    void set(const QString& key, QString value);
};

// How the shared table tells rows apart (keyboard selection).
enum class ActivityRowIdentity { position, exchange, newGroup, object, updatedOnThenBy, idElseExchange };

// The table an activity detail view shows.
enum class ActivityDetailKind {
    leverage,
    brokerage,
    tradeMargin,
    bet,
    exchangeGroup,
    exchangeToggle,
    simpleToggle,
    general
};

struct ActivityDetailShape {
    QString view{};        // "GeneralDetailView", "SimpleToggleDetailView", ...
    QString categoryKey{}; // the key it was chosen for (the toggle views' headers follow it)
    ActivityDetailKind kind = ActivityDetailKind::general;
    double tableHeight = 410;
    ActivityRowIdentity identity = ActivityRowIdentity::position;
    bool dateFilter = true;
    bool exchangeFilter = false; // the exchange-group view
    bool marginTabs = false;     // the trade-margin view: "Intraday Margin", "Carry Forward Margin"
};

// The view of `categoryKey`.
ActivityDetailShape activityDetailViewFor(const QString& categoryKey);
// "activity_detail_" + the category key.
QString activityDetailDialogKey(const QString& categoryKey);

// The row of one change for `categoryKey` (exact match).
ActivityDisplayRow activityDisplayRow(const QString& categoryKey, const ProfileActivityChange& change);
// The intraday and carry-forward rows of a trade-margin change.
std::pair<ActivityDisplayRow, ActivityDisplayRow> tradeMarginDisplayRows(const ProfileActivityChange& change);
// The identity of row `position` under `identity`.
QString activityRowIdentity(ActivityRowIdentity identity, const ActivityDisplayRow& row, int position);

// One back-office dialog.
enum class BackOfficeTabRule { none, category, categoryOrDefaults, dateSetting };
// The table a back-office dialog shows.
enum class BackOfficeTable {
    exchangeSettings,
    group,
    tradeSetting,
    dateSetting,
    scriptSetting,
    symbol,
    bulkOrder,
    vpn,
    message,
    server,
    inactivity,
    settlement,
    general
};

struct BackOfficeDialogShape {
    QString dialog{};   // "GroupDetailDialog", ...
    QString key{};      // the dispatch key ("" for the general dialog)
    QString activity{}; // the dispatch activity text
    QString title{};    // "" : the category's activity text
    double width = 1050;
    double height = 650;
    QString ownKey{}; // the category sent when the category's key is empty ("" : the activity text)
    QString emptyMessage{};
    BackOfficeTabRule tabs = BackOfficeTabRule::none;
    QList<BackOfficeActivitySubcategory> defaultTabs{};
    bool defaultToToday = true;
    bool scrollable = false;
    bool exchangeSettings = false; // its own dialog, which reads one page and filters locally
    bool marginMode = false;       // the trade-setting dialog's "Percentage Wise"/"Amount Wise"
    BackOfficeTable table = BackOfficeTable::general;
};

// The twelve dialogs in dispatch order, then the general one.
const QList<BackOfficeDialogShape>& backOfficeDialogShapes();
// The dialog of `category`: the first row whose key equals its key or whose activity text
// equals its activity text; the general dialog otherwise.
const BackOfficeDialogShape& backOfficeDialogFor(const BackOfficeActivityReport& category);
QString backOfficeDialogTitle(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category);
// The title, except "inactivity_management_detail" for the inactivity dialog.
QString backOfficeDialogKey(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category);
// The category's key, else the dialog's own key (the general dialog: the activity text).
QString backOfficeCategorySent(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category);
QList<BackOfficeActivitySubcategory> backOfficeDialogTabs(const BackOfficeDialogShape& shape,
                                                          const BackOfficeActivityReport& category);
// The field name a tab sends: the trade-setting "margin" tab "margin_amt" or "margin_pct".
QString backOfficeFieldName(const BackOfficeDialogShape& shape, const QString& tab, bool amountMode);

// The exchange settings dialog: its tabs (the category's, else the six) and the label of a tab
// ("Allow Trade" for "trade_attribute").
QList<BackOfficeActivitySubcategory> exchangeSettingsTabs(const BackOfficeActivityReport& category);
QString exchangeSettingsTabLabel(const BackOfficeActivitySubcategory& tab);
bool exchangeSettingsHasExchangeFilter(const QString& tab);
// The exchanges of `records` (each once, case kept, sorted) and the records of `exchange`
// (trimmed, any case; all when blank).
QStringList exchangeSettingsOptions(const QList<BackOfficeActivityChange>& records);
QList<BackOfficeActivityChange> exchangeSettingsVisible(const QList<BackOfficeActivityChange>& records,
                                                        const QString& exchange);

} // namespace brakenvale
