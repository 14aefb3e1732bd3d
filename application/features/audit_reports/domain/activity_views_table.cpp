/*
 * Describes each activity view as data and turns changes into the texts its table shows. On the
 * activity detail side, one category key drives both the choice of view and the layout of the row,
 * and both test the same key lists, so the two must change together. On the back-office side, a
 * category is matched to a shape from a table built once, and the title, dialog key, category
 * sent, tabs and field name are then derived from that shape and the category. The exchange
 * settings functions near the end work on records already in hand and filter them locally.
 */
#include "features/audit_reports/domain/activity_views_table.h"

#include <QSet>

#include <algorithm>

namespace brakenvale {

namespace {

// Read by both activityDetailViewFor and activityDisplayRow, so a key added here gets the toggle
// view and the "old"/"new" row values in one step. A key found in no branch falls to the general
// view, whose rows use "oldValue"/"newValue" instead.
const QStringList& simpleToggleKeys() {
    static const QStringList keys{"close_only",
                                  "view_only",
                                  "status",
                                  "lock_user",
                                  "allow_chat_with_super_admin",
                                  "allow_chat_admin",
                                  "allow_chat_upline_master",
                                  "allow_chat_upline",
                                  "allow_client_chat_upline_master",
                                  "allow_client_chat_admin",
                                  "fresh_order",
                                  "fifteen_days"};
    return keys;
}
// These toggles are set per exchange: their rows carry an "exchange" value, and the view uses that
// value as the row identity.
const QStringList& exchangeToggleKeys() {
    static const QStringList keys{"allowed_exchange", "high_low_limit", "intraday_square_off", "profit_square_off",
                                  "time_restriction_sl_limit"};
    return keys;
}

// Tries the texts in the order given, so callers put the specific field first and the generic one
// last. Blankness is judged on the trimmed text, but the text comes back untrimmed: {"  ", " 5"}
// gives " 5", and {"", ""} gives "-". The pointers are dereferenced unchecked and must not be
// null.
QString firstNonEmpty(std::initializer_list<const QString*> texts) {
    for (const QString* t : texts)
        if (!t->trimmed().isEmpty())
            return *t;
    return QStringLiteral("-");
}
QString orDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}
// The date is converted to local time here, once, so row builders must not convert it again. The
// fallback is built without a zone, which Qt takes as local time, so both results are in the same
// zone.
QDateTime dateOf(const ProfileActivityChange& c) {
    static const QDateTime epoch = QDateTime(QDate(1970, 1, 1), QTime(0, 0));
    return c.updatedOn ? c.updatedOn->toLocalTime() : epoch;
}

// Default tabs of the symbol dialog, shown in this order when the category brings none of its own.
// The first text is the key and the second only the label, so the two may differ, as with
// "tick_size" and "Size".
const QList<BackOfficeActivitySubcategory>& symbolFields() {
    static const QList<BackOfficeActivitySubcategory> fields{{"title", "Title"},
                                                             {"symbol", "Symbol"},
                                                             {"lot_size", "Lot Size"},
                                                             {"image_url", "Image URL"},
                                                             {"expiry_date", "Expiry Date"},
                                                             {"close_date", "Close Date"},
                                                             {"cut_date", "Cut Date"},
                                                             {"cut_time", "Cut Time"},
                                                             {"launch_date", "Launch Date"},
                                                             {"trade_attribute", "Trade Attribute"},
                                                             {"allow_trade", "Allow Trade"},
                                                             {"show_in_watchlist", "Default In Watchlist"},
                                                             {"status", "Status"},
                                                             {"tick_size", "Size"},
                                                             {"deleted", "Deleted"}};
    return fields;
}
// Fills what each dialog needs and leaves the rest at the struct's defaults: no tabs, today as the
// default range, no margin mode.
BackOfficeDialogShape dialog(const char* name, const char* key, const char* activity, const char* title, double w,
                             double h, const char* emptyMessage) {
    BackOfficeDialogShape s;
    s.dialog = QLatin1String(name);
    s.key = QLatin1String(key);
    s.activity = QLatin1String(activity);
    s.title = QLatin1String(title);
    s.width = w;
    s.height = h;
    // The same key is used for matching and for sending, so a dialog found by its activity text
    // alone still has a key to send when the category's is empty.
    s.ownKey = QLatin1String(key);
    s.emptyMessage = QLatin1String(emptyMessage);
    return s;
}

// The order of the appends is the dispatch order, and the general dialog must stay last because
// backOfficeDialogFor returns the last entry as its fallback. A new dialog goes before it.
QList<BackOfficeDialogShape> buildDialogShapes() {
    QList<BackOfficeDialogShape> out;
    BackOfficeDialogShape exchange = dialog("ExchangeSettingsDetailDialog", "exchange_settings", "Exchange Settings",
                                            "Exchange Settings", 1000, 650, "No exchange settings activity found");
    // The tab rule stays at none for this dialog, since its tabs come from exchangeSettingsTabs
    // and not from backOfficeDialogTabs.
    exchange.exchangeSettings = true;
    exchange.table = BackOfficeTable::exchangeSettings;
    out.append(exchange);
    BackOfficeDialogShape group =
        dialog("GroupDetailDialog", "group", "Group", "Group", 1000, 600, "No group activity found");
    group.table = BackOfficeTable::group;
    out.append(group);
    BackOfficeDialogShape trade = dialog("TradeSettingDetailDialog", "trade_setting", "Trade Setting", "Trade Setting",
                                         1100, 650, "No trade setting activity found");
    trade.tabs = BackOfficeTabRule::categoryOrDefaults;
    trade.defaultTabs = {
        {"margin", "Margin"}, {"brokerage", "Brokerage"}, {"leverage", "Leverage"}, {"trade_seconds", "Trade Seconds"}};
    // Without this flag backOfficeFieldName returns an empty name even for the "margin" tab.
    trade.marginMode = true;
    trade.table = BackOfficeTable::tradeSetting;
    out.append(trade);
    BackOfficeDialogShape date = dialog("DateSettingDetailDialog", "date_setting", "Date Setting", "Date Setting", 1050,
                                        650, "No date setting activity found");
    // Unlike the other dialogs with default tabs, this rule merges the category's tabs into the
    // defaults instead of replacing them, so the four dates keep their order.
    date.tabs = BackOfficeTabRule::dateSetting;
    date.defaultTabs = {{"expiry_date", "Expiry Date"},
                        {"launch_date", "Launch Date"},
                        {"close_date", "Close Date"},
                        {"cut_date", "Cut Date"}};
    date.table = BackOfficeTable::dateSetting;
    out.append(date);
    BackOfficeDialogShape script = dialog("ScriptSettingDetailDialog", "script_setting", "Script Setting",
                                          "Script Setting", 1050, 650, "No script setting activity found");
    script.tabs = BackOfficeTabRule::categoryOrDefaults;
    script.defaultTabs = {
        {"ban_script", "Ban Script"}, {"split_script", "Split Script"}, {"bonus", "Bonus"}, {"dividend", "Dividend"}};
    script.table = BackOfficeTable::scriptSetting;
    out.append(script);
    BackOfficeDialogShape symbol =
        dialog("SymbolDetailDialog", "symbol", "Symbol", "Symbol", 1050, 650, "No symbol activity found");
    symbol.tabs = BackOfficeTabRule::categoryOrDefaults;
    symbol.defaultTabs = symbolFields();
    // The one shape that does not start on today's date.
    symbol.defaultToToday = false;
    symbol.table = BackOfficeTable::symbol;
    out.append(symbol);
    BackOfficeDialogShape bulk = dialog("BulkOrderDetailDialog", "bulk_order", "Bulk Order", "Bulk Order", 1050, 650,
                                        "No bulk order activity found");
    bulk.tabs = BackOfficeTabRule::categoryOrDefaults;
    bulk.defaultTabs = {{"interval_time", "Interval Time"},
                        {"total_quantity", "Total Quantity"},
                        {"trade_sl_limit_pct", "Trade SL/Limit%"}};
    bulk.table = BackOfficeTable::bulkOrder;
    out.append(bulk);
    BackOfficeDialogShape vpn = dialog("VpnRestrictionDetailDialog", "vpn_restriction", "VPN Restriction",
                                       "VPN Restrictions", 1050, 650, "No VPN restriction activity found");
    vpn.table = BackOfficeTable::vpn;
    out.append(vpn);
    BackOfficeDialogShape message =
        dialog("MessageDetailDialog", "message", "Message", "Message", 1050, 650, "No message activity found");
    message.table = BackOfficeTable::message;
    out.append(message);
    BackOfficeDialogShape server =
        dialog("ServerDetailDialog", "server", "Server", "Server", 1050, 650, "No server activity found");
    server.table = BackOfficeTable::server;
    out.append(server);
    BackOfficeDialogShape inactivity =
        dialog("InactivityManagementDetailDialog", "inactivity_management", "Inactivity Management",
               "Inactivity Management", 1050, 650, "No inactivity management activity found");
    inactivity.table = BackOfficeTable::inactivity;
    out.append(inactivity);
    BackOfficeDialogShape settlement =
        dialog("SettlementProgressDetailDialog", "settlement_progress", "Settlement Progress", "Settlement Progress",
               1000, 600, "No settlement progress activity found");
    // There are no default tabs to fall back on, so a category without subcategories gives this
    // dialog no tabs.
    settlement.tabs = BackOfficeTabRule::category;
    settlement.table = BackOfficeTable::settlement;
    out.append(settlement);
    // Key, activity and title are empty on purpose: the title and the category sent are then taken
    // from the category itself.
    BackOfficeDialogShape general =
        dialog("BackOfficeActivityDetailDialog", "", "", "", 1000, 600, "No activity found");
    general.scrollable = true;
    general.table = BackOfficeTable::general;
    out.append(general);
    return out;
}

} // namespace

// Tells a key stored with an empty text apart from a key the row lacks; value() returns an empty
// text for both.
bool ActivityDisplayRow::has(const QString& key) const {
    return std::any_of(values.cbegin(), values.cend(), [&](const auto& kv) { return kv.first == key; });
}
// A plain search in insertion order, which is enough for the handful of values a row holds. If a
// key were stored twice, the first would win.
QString ActivityDisplayRow::value(const QString& key) const {
    for (const auto& kv : values)
        if (kv.first == key)
            return kv.second;
    return {};
}
// Replaces the value in place, so the order of the values does not change, and appends only a key
// that is new. This keeps keys unique.
void ActivityDisplayRow::set(const QString& key, QString value) {
    for (auto& kv : values)
        if (kv.first == key) {
            kv.second = std::move(value);
            return;
        }
    values.append({key, std::move(value)});
}

// Each branch sets only what differs from the struct's defaults, which are a table height of 410,
// identity by position and a date filter. Matching is case-sensitive, so "Leverage" would get the
// general view.
ActivityDetailShape activityDetailViewFor(const QString& key) {
    ActivityDetailShape v;
    v.categoryKey = key;
    if (key == u"leverage") {
        v.view = QStringLiteral("LeverageDetailView");
        v.kind = ActivityDetailKind::leverage;
        v.identity = ActivityRowIdentity::updatedOnThenBy;
    } else if (key == u"brokerage") {
        v.view = QStringLiteral("BrokerageDetailView");
        v.kind = ActivityDetailKind::brokerage;
        v.identity = ActivityRowIdentity::exchange;
    } else if (key == u"trade_margin") {
        v.view = QStringLiteral("TradeMarginDetailView");
        v.kind = ActivityDetailKind::tradeMargin;
        v.tableHeight = 390;
        v.identity = ActivityRowIdentity::idElseExchange;
        // Each trade-margin change yields two rows, one for each of the two tabs; see
        // tradeMarginDisplayRows.
        v.marginTabs = true;
    } else if (key == u"bet") {
        v.view = QStringLiteral("BetDetailView");
        v.kind = ActivityDetailKind::bet;
        v.identity = ActivityRowIdentity::object;
    } else if (key == u"exchange_group") {
        v.view = QStringLiteral("ExchangeGroupDetailView");
        v.kind = ActivityDetailKind::exchangeGroup;
        v.tableHeight = 380;
        v.identity = ActivityRowIdentity::newGroup;
        v.exchangeFilter = true;
    } else if (exchangeToggleKeys().contains(key)) {
        v.view = QStringLiteral("ExchangeToggleDetailView");
        v.kind = ActivityDetailKind::exchangeToggle;
        v.identity = ActivityRowIdentity::exchange;
    } else if (simpleToggleKeys().contains(key)) {
        v.view = QStringLiteral("SimpleToggleDetailView");
        // Identity stays at the default, the position, because these rows have no exchange or
        // group to tell them apart.
        v.kind = ActivityDetailKind::simpleToggle;
    } else {
        v.view = QStringLiteral("GeneralDetailView");
        v.kind = ActivityDetailKind::general;
        v.tableHeight = 450;
        // The general view is the only one without a date filter.
        v.dateFilter = false;
    }
    return v;
}

QString activityDetailDialogKey(const QString& categoryKey) {
    return QStringLiteral("activity_detail_") + categoryKey;
}

// The value names differ by branch and must match what activityRowIdentity looks up, such as
// "exchange" and "newGroup", or the identity comes out empty.
ActivityDisplayRow activityDisplayRow(const QString& key, const ProfileActivityChange& c) {
    ActivityDisplayRow row;
    row.values.reserve(5);
    // Appends without looking for an existing key, unlike ActivityDisplayRow::set, so a branch
    // must add each name only once.
    const auto add = [&row](const char* k, QString v) { row.values.append({QLatin1String(k), std::move(v)}); };
    if (key == u"leverage") {
        // The leverage field wins over the generic one: with oldLeverage blank and oldValue "100"
        // the row shows "100", and with both blank it shows "-".
        add("oldLeverage", firstNonEmpty({&c.oldLeverage, &c.oldValue}));
        add("newLeverage", firstNonEmpty({&c.newLeverage, &c.newValue}));
    } else if (key == u"brokerage") {
        // The exchange is stored as it came, without a dash for a blank, because it also serves as
        // the row identity.
        add("exchange", c.exchange);
        add("oldValue", firstNonEmpty({&c.oldTurnoverLotWise, &c.oldValue}));
        add("newValue", firstNonEmpty({&c.newTurnoverLotWise, &c.newValue}));
    } else if (key == u"exchange_group") {
        add("exchange", c.exchange);
        add("oldGroup", firstNonEmpty({&c.oldGroup, &c.oldValue}));
        add("newGroup", firstNonEmpty({&c.newGroup, &c.newValue}));
    } else if (exchangeToggleKeys().contains(key)) {
        add("exchange", c.exchange);
        add("oldDetails", firstNonEmpty({&c.oldDetails, &c.oldValue}));
        add("newDetails", firstNonEmpty({&c.newDetails, &c.newValue}));
    } else if (key == u"bet") {
        add("oldBet", firstNonEmpty({&c.oldDetails, &c.oldValue}));
        add("newBet", firstNonEmpty({&c.newDetails, &c.newValue}));
    } else if (simpleToggleKeys().contains(key)) {
        add("old", firstNonEmpty({&c.oldDetails, &c.oldValue}));
        add("new", firstNonEmpty({&c.newDetails, &c.newValue}));
    } else {
        // The key "trade_margin" also ends here, as it has no branch above; the rows for its two
        // tabs are built by tradeMarginDisplayRows.
        add("oldValue", firstNonEmpty({&c.oldDetails, &c.oldValue}));
        add("newValue", firstNonEmpty({&c.newDetails, &c.newValue}));
    }
    add("updatedBy", c.updatedBy);
    row.updatedOn = dateOf(c);
    return row;
}

// Splits one change into two rows that share id, exchange, user and date and differ only in their
// margins. The first row is the intraday one, so callers must keep the order of the pair.
std::pair<ActivityDisplayRow, ActivityDisplayRow> tradeMarginDisplayRows(const ProfileActivityChange& c) {
    // The arguments are the old and new amount, then the old and new percentage. All four are
    // strings, so a swapped pair would compile unnoticed.
    const auto make = [&c](const QString& oldA, const QString& newA, const QString& oldP, const QString& newP) {
        ActivityDisplayRow row;
        // The id must stay empty when the change has none: a dash would count as an id and stop
        // the idElseExchange identity from falling back to the exchange.
        row.values = {{QStringLiteral("id"), c.id},
                      {QStringLiteral("exchange"), c.exchange},
                      {QStringLiteral("oldA"), orDash(oldA)},
                      {QStringLiteral("newA"), orDash(newA)},
                      {QStringLiteral("oldP"), orDash(oldP)},
                      {QStringLiteral("newP"), orDash(newP)},
                      {QStringLiteral("updatedBy"), c.updatedBy}};
        row.updatedOn = dateOf(c);
        return row;
    };
    return {make(c.oldIntMarginAmt, c.newIntMarginAmt, c.oldIntMarginPct, c.newIntMarginPct),
            make(c.oldCfMarginAmt, c.newCfMarginAmt, c.oldCfMarginPct, c.newCfMarginPct)};
}

// Gives a text that is compared to tell rows apart. Identities by position change when the rows
// are reordered or filtered, while those built from values stay with their row.
QString activityRowIdentity(ActivityRowIdentity identity, const ActivityDisplayRow& row, int position) {
    switch (identity) {
    case ActivityRowIdentity::position:
        return QString::number(position);
    case ActivityRowIdentity::exchange:
        return row.value(QStringLiteral("exchange"));
    case ActivityRowIdentity::newGroup:
        return row.value(QStringLiteral("newGroup"));
    case ActivityRowIdentity::object:
        // The prefix keeps this form distinct from the plain position: row 3 gives "#3" here and
        // "3" above.
        return QStringLiteral("#") + QString::number(position);
    case ActivityRowIdentity::updatedOnThenBy:
        // The date is written to the second and the user follows directly, as in
        // "2024-01-02T03:04:05amy".
        return row.updatedOn.toString(Qt::ISODate) + row.value(QStringLiteral("updatedBy"));
    case ActivityRowIdentity::idElseExchange: {
        const QString id = row.value(QStringLiteral("id"));
        return id.isEmpty() ? row.value(QStringLiteral("exchange")) : id;
    }
    }
    // The switch has no default case, so a compiler can warn when an enumerator is added without a
    // branch. This return serves only values outside the enum.
    return {};
}

// Built on the first call and kept until the program ends, so references into the list, such as
// those backOfficeDialogFor returns, stay valid.
const QList<BackOfficeDialogShape>& backOfficeDialogShapes() {
    static const QList<BackOfficeDialogShape> shapes = buildDialogShapes();
    return shapes;
}

const BackOfficeDialogShape& backOfficeDialogFor(const BackOfficeActivityReport& category) {
    const QList<BackOfficeDialogShape>& shapes = backOfficeDialogShapes();
    // The bound leaves out the last entry, the general dialog, so with 13 shapes i runs from 0 to
    // 11. Key and activity are tested together on each row, so an earlier match by activity beats
    // a later one by key: key "group" with activity "Exchange Settings" gives the exchange
    // settings dialog.
    for (qsizetype i = 0; i + 1 < shapes.size(); ++i)
        if (category.key == shapes[i].key || category.activity == shapes[i].activity)
            return shapes[i];
    return shapes.last();
}

QString backOfficeDialogTitle(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category) {
    return shape.title.isEmpty() ? category.activity : shape.title;
}

// For the general dialog the title is the category's activity text, so categories with different
// texts get different keys.
QString backOfficeDialogKey(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category) {
    if (shape.key == u"inactivity_management")
        return QStringLiteral("inactivity_management_detail");
    return backOfficeDialogTitle(shape, category);
}

// Example: a category with an empty key matched by the activity "VPN Restriction" sends
// "vpn_restriction", while an unmatched one sends its activity text.
QString backOfficeCategorySent(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category) {
    if (!category.key.isEmpty())
        return category.key;
    return shape.ownKey.isEmpty() ? category.activity : shape.ownKey;
}

QList<BackOfficeActivitySubcategory> backOfficeDialogTabs(const BackOfficeDialogShape& shape,
                                                          const BackOfficeActivityReport& category) {
    // Subcategories with a blank key are dropped first, so a category holding only those counts as
    // having none and gets the defaults where the rule allows them.
    QList<BackOfficeActivitySubcategory> own;
    for (const BackOfficeActivitySubcategory& s : category.subcategories)
        if (!s.key.trimmed().isEmpty())
            own.append(s);
    switch (shape.tabs) {
    case BackOfficeTabRule::none:
        return {};
    case BackOfficeTabRule::category:
        return own;
    case BackOfficeTabRule::categoryOrDefaults:
        // All or nothing: a single tab from the category replaces the whole default list.
        return own.isEmpty() ? shape.defaultTabs : own;
    case BackOfficeTabRule::dateSetting: {
        if (own.isEmpty())
            return shape.defaultTabs;
        // The server's labels by key (a later entry replaces an earlier one in its place).
        QList<BackOfficeActivitySubcategory> map;
        // Example: cut_date "Cut", x "X", cut_date "Cut Day" becomes cut_date "Cut Day", x "X".
        // The result is then Expiry Date, Launch Date, Close Date, "Cut Day" and "X".
        for (const BackOfficeActivitySubcategory& s : own) {
            auto it = std::find_if(map.begin(), map.end(), [&](const auto& m) { return m.key == s.key; });
            if (it != map.end())
                it->label = s.label;
            else
                map.append(s);
        }
        QList<BackOfficeActivitySubcategory> out;
        for (const BackOfficeActivitySubcategory& builtIn : shape.defaultTabs) {
            auto it = std::find_if(map.begin(), map.end(), [&](const auto& m) { return m.key == builtIn.key; });
            if (it != map.end()) {
                out.append(*it);
                // The entry is copied out before the erase, which invalidates the iterator.
                // Removing it leaves only keys that are not built in.
                map.erase(it);
            } else {
                out.append(builtIn);
            }
        }
        // What remains are the server's extra tabs, placed after the built-in ones in the order
        // they came.
        out.append(map);
        return out;
    }
    }
    return {};
}

// An empty result means the tab has no field name to send. Only the margin tab of a shape with
// marginMode gets one, and amountMode is ignored elsewhere.
QString backOfficeFieldName(const BackOfficeDialogShape& shape, const QString& tab, bool amountMode) {
    if (!shape.marginMode || tab != u"margin")
        return {};
    return amountMode ? QStringLiteral("margin_amt") : QStringLiteral("margin_pct");
}

QList<BackOfficeActivitySubcategory> exchangeSettingsTabs(const BackOfficeActivityReport& category) {
    QList<BackOfficeActivitySubcategory> own;
    for (const BackOfficeActivitySubcategory& s : category.subcategories)
        if (!s.key.trimmed().isEmpty())
            own.append(s);
    // The category's tabs are returned as they are, without merging in the six below.
    if (!own.isEmpty())
        return own;
    return {{"high_low_trade_limit", "High Low Between Trade Limit"},
            {"order_type", "Order Type"},
            {"odd_lot", "Odd Lot"},
            {"trade_attribute", "Allow Trade"},
            {"exchange_sequence", "Exchange Sequence"},
            {"default_symbol", "Default Symbol"}};
}

QString exchangeSettingsTabLabel(const BackOfficeActivitySubcategory& tab) {
    // Overrides the label even when the server sent another one for this key.
    return tab.key == u"trade_attribute" ? QStringLiteral("Allow Trade") : tab.label;
}

bool exchangeSettingsHasExchangeFilter(const QString& tab) {
    return tab == u"trade_attribute" || tab == u"default_symbol";
}

QStringList exchangeSettingsOptions(const QList<BackOfficeActivityChange>& records) {
    QSet<QString> seen;
    QStringList out;
    for (const BackOfficeActivityChange& c : records) {
        // Uses the displayed exchange, which falls back to the entity key, so the options agree
        // with what exchangeSettingsVisible compares. Records with neither add no option.
        const QString e = c.displayExch();
        if (!e.isEmpty() && !seen.contains(e)) {
            seen.insert(e);
            out.append(e);
        }
    }
    // The set only detects repeats; the order comes from this sort, which is case-sensitive, so
    // "NSE" comes before "nse".
    std::sort(out.begin(), out.end());
    return out;
}

QList<BackOfficeActivityChange> exchangeSettingsVisible(const QList<BackOfficeActivityChange>& records,
                                                        const QString& exchange) {
    // Both sides are upper-cased before comparing, so " nse " finds records shown as "NSE". The
    // match is on the whole text, and the records keep their order.
    const QString wanted = exchange.trimmed().toUpper();
    if (wanted.isEmpty())
        return records;
    QList<BackOfficeActivityChange> out;
    for (const BackOfficeActivityChange& c : records)
        if (c.displayExch().toUpper() == wanted)
            out.append(c);
    return out;
}

} // namespace brakenvale
