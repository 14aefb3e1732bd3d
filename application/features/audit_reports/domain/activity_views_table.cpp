#include "features/audit_reports/domain/activity_views_table.h"

#include <QSet>

#include <algorithm>

namespace brakenvale {

namespace {

ViewTableColumn col(const char* id, QString label, double width) {
    return ViewTableColumn{.id = QLatin1String(id), .label = std::move(label), .width = width};
}
ViewTableColumn leftCol(const char* id, QString label, double width) {
    ViewTableColumn c = col(id, std::move(label), width);
    c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return c;
}
ViewTableColumn numCol(const char* id, QString label, double width) {
    ViewTableColumn c = col(id, std::move(label), width);
    c.numeric = true;
    return c;
}
QList<ViewTableColumn> withCommon(QList<ViewTableColumn> columns) {
    columns.append(col("updatedOn", QStringLiteral("UPDATED ON"), 150));
    columns.append(col("updatedBy", QStringLiteral("UPDATED BY"), 100));
    return columns;
}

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
const QStringList& exchangeToggleKeys() {
    static const QStringList keys{"allowed_exchange", "high_low_limit", "intraday_square_off", "profit_square_off",
                                  "time_restriction_sl_limit"};
    return keys;
}

// The labels of the toggle views' old and new columns, by key.
std::pair<QString, QString> toggleLabels(const QString& key) {
    if (key == u"profit_square_off" || key == u"time_restriction_sl_limit")
        return {QStringLiteral("OLD TIME (In min.)"), QStringLiteral("NEW TIME (In min.)")};
    if (key == u"close_only")
        return {QStringLiteral("OLD CLOSE ONLY"), QStringLiteral("NEW CLOSE ONLY")};
    if (key == u"view_only")
        return {QStringLiteral("OLD VIEW ONLY"), QStringLiteral("NEW VIEW ONLY")};
    if (key == u"status")
        return {QStringLiteral("OLD STATUS"), QStringLiteral("NEW STATUS")};
    if (key == u"lock_user")
        return {QStringLiteral("OLD DETAILS"), QStringLiteral("NEW DETAILS")};
    // The server's own spelling of these headers.
    return {QStringLiteral("OLD DETAILES"), QStringLiteral("NEW DETAILS")};
}

QString firstNonEmpty(std::initializer_list<const QString*> texts) {
    for (const QString* t : texts)
        if (!t->trimmed().isEmpty())
            return *t;
    return QStringLiteral("-");
}
QString orDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}
QDateTime dateOf(const ProfileActivityChange& c) {
    static const QDateTime epoch = QDateTime(QDate(1970, 1, 1), QTime(0, 0));
    return c.updatedOn ? c.updatedOn->toLocalTime() : epoch;
}

// Back-office cells shared by several dialogs.
QString common(const BackOfficeActivityChange& c, const QString& column) {
    if (column == u"updatedOn")
        return c.updatedOnText;
    if (column == u"updatedBy")
        return c.updatedBy;
    return {};
}
QString orElse(const QString& first, const QString& second) {
    return first.isEmpty() ? second : first;
}

QList<ViewTableColumn> boCommon(QList<ViewTableColumn> columns, double onWidth, double byWidth) {
    columns.append(col("updatedOn", QStringLiteral("UPDATED ON"), onWidth));
    columns.append(col("updatedBy", QStringLiteral("UPDATED BY"), byWidth));
    return columns;
}

QList<ViewTableColumn> generalColumns(const QString&, bool) {
    return boCommon(
        {col("oldValue", QStringLiteral("OLD VALUE"), 220), col("newValue", QStringLiteral("NEW VALUE"), 220)}, 180,
        120);
}
QString oldNewCell(const BackOfficeActivityChange& c, const QString& column, bool) {
    if (column == u"oldValue")
        return c.oldValue;
    if (column == u"newValue")
        return c.newValue;
    return common(c, column);
}
QList<ViewTableColumn> settlementColumns(const QString&, bool) {
    return boCommon({col("action", QStringLiteral("ACTION"), 220)}, 180, 120);
}
QString settlementCell(const BackOfficeActivityChange& c, const QString& column, bool) {
    return column == u"action" ? c.newValue : common(c, column);
}
QList<ViewTableColumn> inactivityColumns(const QString&, bool) {
    return boCommon({col("role", QStringLiteral("ROLE"), 140), col("oldDays", QStringLiteral("OLD DAYS"), 140),
                     col("newDays", QStringLiteral("NEW DAYS"), 140)},
                    180, 140);
}
QString inactivityCell(const BackOfficeActivityChange& c, const QString& column, bool) {
    if (column == u"role")
        return orElse(c.role, c.entityKey);
    if (column == u"oldDays")
        return orElse(c.oldDays, c.oldValue);
    if (column == u"newDays")
        return orElse(c.newDays, c.newValue);
    return common(c, column);
}
QList<ViewTableColumn> serverColumns(const QString&, bool) {
    ViewTableColumn o = col("oldServerName", QStringLiteral("OLD SERVER NAME"), 200);
    ViewTableColumn n = col("newServerName", QStringLiteral("NEW SERVER NAME"), 200);
    o.headerLines = n.headerLines = 2;
    return boCommon({o, n}, 180, 140);
}
QString serverCell(const BackOfficeActivityChange& c, const QString& column, bool) {
    if (column == u"oldServerName")
        return orElse(c.oldServerName, c.oldValue);
    if (column == u"newServerName")
        return orElse(c.newServerName, c.newValue);
    return common(c, column);
}
QList<ViewTableColumn> messageColumns(const QString&, bool) {
    return boCommon(
        {leftCol("entityKey", QStringLiteral("TITLE"), 160), leftCol("newValue", QStringLiteral("NEW CONTENT"), 220)},
        180, 120);
}
QString messageCell(const BackOfficeActivityChange& c, const QString& column, bool) {
    if (column == u"entityKey")
        return c.entityKey;
    if (column == u"newValue")
        return c.newValue;
    return common(c, column);
}
QList<ViewTableColumn> vpnColumns(const QString&, bool) {
    return boCommon(
        {col("oldValue", QStringLiteral("OLD VALUE"), 180), col("newValue", QStringLiteral("NEW VALUE"), 180)}, 180,
        140);
}
QString symbolValueCell(const BackOfficeActivityChange& c, const QString& column, bool mode) {
    return column == u"symbol" ? c.displaySymbol() : oldNewCell(c, column, mode);
}
QList<ViewTableColumn> symbolOldNew(const QString& oldLabel, const QString& newLabel, double width) {
    return boCommon({leftCol("symbol", QStringLiteral("SYMBOL"), 180), col("oldValue", oldLabel, width),
                     col("newValue", newLabel, width)},
                    180, 120);
}
QList<ViewTableColumn> bulkOrderColumns(const QString& tab, bool) {
    if (tab == u"interval_time")
        return symbolOldNew(QStringLiteral("OLD INTERVAL"), QStringLiteral("NEW INTERVAL"), 140);
    if (tab == u"total_quantity")
        return symbolOldNew(QStringLiteral("OLD QTY"), QStringLiteral("NEW QTY"), 140);
    if (tab == u"trade_sl_limit_pct")
        return symbolOldNew(QStringLiteral("OLD SL/LIMIT %"), QStringLiteral("NEW SL/LIMIT %"), 140);
    return symbolOldNew(QStringLiteral("OLD VALUE"), QStringLiteral("NEW VALUE"), 140);
}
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
QList<ViewTableColumn> symbolColumns(const QString& tab, bool) {
    QString label = QStringLiteral("VALUE");
    for (const BackOfficeActivitySubcategory& f : symbolFields())
        if (f.key == tab)
            label = f.label.toUpper();
    return symbolOldNew(QStringLiteral("OLD ") + label, QStringLiteral("NEW ") + label,
                        tab == u"image_url" ? 280 : 160);
}
QList<ViewTableColumn> scriptColumns(const QString& tab, bool) {
    if (tab == u"ban_script")
        return symbolOldNew(QStringLiteral("OLD STATUS"), QStringLiteral("NEW STATUS"), 160);
    if (tab == u"split_script")
        return symbolOldNew(QStringLiteral("OLD CUT DATE"), QStringLiteral("NEW CUT DATE"), 160);
    if (tab == u"bonus")
        return symbolOldNew(QStringLiteral("OLD BONUS"), QStringLiteral("NEW BONUS"), 160);
    if (tab == u"dividend")
        return symbolOldNew(QStringLiteral("OLD DIVIDEND"), QStringLiteral("NEW DIVIDEND"), 160);
    return symbolOldNew(QStringLiteral("OLD VALUE"), QStringLiteral("NEW VALUE"), 160);
}
QList<ViewTableColumn> dateColumns(const QString&, bool) {
    return symbolOldNew(QStringLiteral("OLD DATE"), QStringLiteral("NEW DATE"), 140);
}
QList<ViewTableColumn> groupColumns(const QString&, bool) {
    return boCommon(
        {leftCol("group", QStringLiteral("GROUP"), 180), col("groupUpdated", QStringLiteral("GROUP UPDATED"), 160),
         col("oldValue", QStringLiteral("OLD VALUE"), 120), col("newValue", QStringLiteral("NEW VALUE"), 120)},
        180, 120);
}
QString groupCell(const BackOfficeActivityChange& c, const QString& column, bool mode) {
    if (column == u"group")
        return c.displayGroup();
    if (column == u"groupUpdated")
        return c.displayGroupUpdated();
    return oldNewCell(c, column, mode);
}
QList<ViewTableColumn> tradeColumns(const QString& tab, bool amount) {
    if (tab == u"margin")
        return boCommon({leftCol("symbol", QStringLiteral("SYMBOL"), 160),
                         col("oldInt", amount ? QStringLiteral("OLD INT AMT") : QStringLiteral("OLD INT %"), 110),
                         col("newInt", amount ? QStringLiteral("NEW INT AMT") : QStringLiteral("NEW INT %"), 110)},
                        160, 110);
    if (tab == u"brokerage")
        return boCommon({leftCol("symbol", QStringLiteral("SYMBOL"), 180),
                         col("oldTurnover", QStringLiteral("OLD TURNOVER"), 120),
                         col("newTurnover", QStringLiteral("NEW TURNOVER"), 120),
                         col("oldLotWise", QStringLiteral("OLD LOT WISE"), 120),
                         col("newLotWise", QStringLiteral("NEW LOT WISE"), 120)},
                        160, 110);
    if (tab == u"leverage")
        return boCommon({leftCol("symbol", QStringLiteral("SYMBOL / EXCH"), 180),
                         col("oldValue", QStringLiteral("OLD LEVERAGE"), 140),
                         col("newValue", QStringLiteral("NEW LEVERAGE"), 140)},
                        160, 120);
    if (tab == u"trade_seconds")
        return boCommon({leftCol("symbol", QStringLiteral("SYMBOL / EXCH"), 180),
                         col("oldValue", QStringLiteral("OLD TRADE SEC"), 140),
                         col("newValue", QStringLiteral("NEW TRADE SEC"), 140)},
                        160, 120);
    return boCommon({leftCol("symbol", QStringLiteral("SYMBOL"), 180),
                     col("oldValue", QStringLiteral("OLD VALUE"), 160),
                     col("newValue", QStringLiteral("NEW VALUE"), 160)},
                    160, 120);
}
QString tradeCell(const BackOfficeActivityChange& c, const QString& column, bool amount) {
    if (column == u"symbol")
        return !c.symbol.trimmed().isEmpty() ? c.symbol : !c.exch.trimmed().isEmpty() ? c.exch : c.entityKey;
    if (column == u"oldInt")
        return amount ? c.oldIntMarginAmt : c.oldIntMarginPct;
    if (column == u"newInt")
        return amount ? c.newIntMarginAmt : c.newIntMarginPct;
    if (column == u"oldTurnover")
        return c.oldTurnoverWise;
    if (column == u"newTurnover")
        return c.newTurnoverWise;
    if (column == u"oldLotWise")
        return c.oldLotWise;
    if (column == u"newLotWise")
        return c.newLotWise;
    if (column == u"oldValue")
        return !c.oldLeverage.isEmpty() ? c.oldLeverage : !c.oldTradeSeconds.isEmpty() ? c.oldTradeSeconds : c.oldValue;
    if (column == u"newValue")
        return !c.newLeverage.isEmpty() ? c.newLeverage : !c.newTradeSeconds.isEmpty() ? c.newTradeSeconds : c.newValue;
    return common(c, column);
}

BackOfficeDialogShape dialog(const char* name, const char* key, const char* activity, const char* title, double w,
                             double h, const char* emptyMessage) {
    BackOfficeDialogShape s;
    s.dialog = QLatin1String(name);
    s.key = QLatin1String(key);
    s.activity = QLatin1String(activity);
    s.title = QLatin1String(title);
    s.width = w;
    s.height = h;
    s.ownKey = QLatin1String(key);
    s.emptyMessage = QLatin1String(emptyMessage);
    return s;
}

QList<BackOfficeDialogShape> buildDialogShapes() {
    QList<BackOfficeDialogShape> out;
    BackOfficeDialogShape exchange = dialog("ExchangeSettingsDetailDialog", "exchange_settings", "Exchange Settings",
                                            "Exchange Settings", 1000, 650, "No exchange settings activity found");
    exchange.exchangeSettings = true;
    exchange.columns = [](const QString& tab, bool) { return exchangeSettingsColumns(tab); };
    exchange.cellText = [](const BackOfficeActivityChange& c, const QString& column, bool) {
        return exchangeSettingsCell(c, column);
    };
    out.append(exchange);
    BackOfficeDialogShape group =
        dialog("GroupDetailDialog", "group", "Group", "Group", 1000, 600, "No group activity found");
    group.columns = groupColumns;
    group.cellText = groupCell;
    out.append(group);
    BackOfficeDialogShape trade = dialog("TradeSettingDetailDialog", "trade_setting", "Trade Setting", "Trade Setting",
                                         1100, 650, "No trade setting activity found");
    trade.tabs = BackOfficeTabRule::categoryOrDefaults;
    trade.defaultTabs = {
        {"margin", "Margin"}, {"brokerage", "Brokerage"}, {"leverage", "Leverage"}, {"trade_seconds", "Trade Seconds"}};
    trade.marginMode = true;
    trade.columns = tradeColumns;
    trade.cellText = tradeCell;
    out.append(trade);
    BackOfficeDialogShape date = dialog("DateSettingDetailDialog", "date_setting", "Date Setting", "Date Setting", 1050,
                                        650, "No date setting activity found");
    date.tabs = BackOfficeTabRule::dateSetting;
    date.defaultTabs = {{"expiry_date", "Expiry Date"},
                        {"launch_date", "Launch Date"},
                        {"close_date", "Close Date"},
                        {"cut_date", "Cut Date"}};
    date.columns = dateColumns;
    date.cellText = symbolValueCell;
    out.append(date);
    BackOfficeDialogShape script = dialog("ScriptSettingDetailDialog", "script_setting", "Script Setting",
                                          "Script Setting", 1050, 650, "No script setting activity found");
    script.tabs = BackOfficeTabRule::categoryOrDefaults;
    script.defaultTabs = {
        {"ban_script", "Ban Script"}, {"split_script", "Split Script"}, {"bonus", "Bonus"}, {"dividend", "Dividend"}};
    script.columns = scriptColumns;
    script.cellText = symbolValueCell;
    out.append(script);
    BackOfficeDialogShape symbol =
        dialog("SymbolDetailDialog", "symbol", "Symbol", "Symbol", 1050, 650, "No symbol activity found");
    symbol.tabs = BackOfficeTabRule::categoryOrDefaults;
    symbol.defaultTabs = symbolFields();
    symbol.defaultToToday = false;
    symbol.columns = symbolColumns;
    symbol.cellText = symbolValueCell;
    out.append(symbol);
    BackOfficeDialogShape bulk = dialog("BulkOrderDetailDialog", "bulk_order", "Bulk Order", "Bulk Order", 1050, 650,
                                        "No bulk order activity found");
    bulk.tabs = BackOfficeTabRule::categoryOrDefaults;
    bulk.defaultTabs = {{"interval_time", "Interval Time"},
                        {"total_quantity", "Total Quantity"},
                        {"trade_sl_limit_pct", "Trade SL/Limit%"}};
    bulk.columns = bulkOrderColumns;
    bulk.cellText = symbolValueCell;
    out.append(bulk);
    BackOfficeDialogShape vpn = dialog("VpnRestrictionDetailDialog", "vpn_restriction", "VPN Restriction",
                                       "VPN Restrictions", 1050, 650, "No VPN restriction activity found");
    vpn.columns = vpnColumns;
    vpn.cellText = oldNewCell;
    out.append(vpn);
    BackOfficeDialogShape message =
        dialog("MessageDetailDialog", "message", "Message", "Message", 1050, 650, "No message activity found");
    message.columns = messageColumns;
    message.cellText = messageCell;
    out.append(message);
    BackOfficeDialogShape server =
        dialog("ServerDetailDialog", "server", "Server", "Server", 1050, 650, "No server activity found");
    server.columns = serverColumns;
    server.cellText = serverCell;
    out.append(server);
    BackOfficeDialogShape inactivity =
        dialog("InactivityManagementDetailDialog", "inactivity_management", "Inactivity Management",
               "Inactivity Management", 1050, 650, "No inactivity management activity found");
    inactivity.columns = inactivityColumns;
    inactivity.cellText = inactivityCell;
    out.append(inactivity);
    BackOfficeDialogShape settlement =
        dialog("SettlementProgressDetailDialog", "settlement_progress", "Settlement Progress", "Settlement Progress",
               1000, 600, "No settlement progress activity found");
    settlement.tabs = BackOfficeTabRule::category;
    settlement.columns = settlementColumns;
    settlement.cellText = settlementCell;
    out.append(settlement);
    BackOfficeDialogShape general =
        dialog("BackOfficeActivityDetailDialog", "", "", "", 1000, 600, "No activity found");
    general.scrollable = true;
    general.columns = generalColumns;
    general.cellText = oldNewCell;
    out.append(general);
    return out;
}

} // namespace

bool ActivityDisplayRow::has(const QString& key) const {
    return std::any_of(values.cbegin(), values.cend(), [&](const auto& kv) { return kv.first == key; });
}
QString ActivityDisplayRow::value(const QString& key) const {
    for (const auto& kv : values)
        if (kv.first == key)
            return kv.second;
    return {};
}
void ActivityDisplayRow::set(const QString& key, QString value) {
    for (auto& kv : values)
        if (kv.first == key) {
            kv.second = std::move(value);
            return;
        }
    values.append({key, std::move(value)});
}

ActivityDetailShape activityDetailViewFor(const QString& key) {
    ActivityDetailShape v;
    if (key == u"leverage") {
        v.view = QStringLiteral("LeverageDetailView");
        v.columns = withCommon({col("oldLeverage", QStringLiteral("OLD LEVERAGE"), 220),
                                col("newLeverage", QStringLiteral("NEW LEVERAGE"), 220)});
        v.identity = ActivityRowIdentity::updatedOnThenBy;
        v.blankOtherColumns = true;
    } else if (key == u"brokerage") {
        v.view = QStringLiteral("BrokerageDetailView");
        v.columns = withCommon({col("exchange", QStringLiteral("EXCHANGE"), 140),
                                numCol("oldValue", QStringLiteral("OLD TUNOVER/LOT WISE"), 200),
                                numCol("newValue", QStringLiteral("NEW TUNOVER/LOT WISE"), 200)});
        v.identity = ActivityRowIdentity::exchange;
    } else if (key == u"trade_margin") {
        v.view = QStringLiteral("TradeMarginDetailView");
        v.columns = tradeMarginColumns(0);
        v.tableHeight = 390;
        v.identity = ActivityRowIdentity::idElseExchange;
        v.marginTabs = true;
    } else if (key == u"bet") {
        v.view = QStringLiteral("BetDetailView");
        v.columns =
            withCommon({col("oldBet", QStringLiteral("OLD BET"), 200), col("newBet", QStringLiteral("NEW BET"), 200)});
        v.identity = ActivityRowIdentity::object;
    } else if (key == u"exchange_group") {
        v.view = QStringLiteral("ExchangeGroupDetailView");
        v.columns = withCommon(
            {col("oldGroup", QStringLiteral("OLD GROUP"), 220), col("newGroup", QStringLiteral("NEW GROUP"), 220)});
        v.tableHeight = 380;
        v.identity = ActivityRowIdentity::newGroup;
        v.exchangeFilter = true;
        v.blankOtherColumns = true;
    } else if (exchangeToggleKeys().contains(key)) {
        const auto [o, n] = toggleLabels(key);
        v.view = QStringLiteral("ExchangeToggleDetailView");
        v.columns = withCommon(
            {col("exchange", QStringLiteral("EXCHANGE"), 180), col("oldDetails", o, 180), col("newDetails", n, 180)});
        v.identity = ActivityRowIdentity::exchange;
    } else if (simpleToggleKeys().contains(key)) {
        const auto [o, n] = toggleLabels(key);
        v.view = QStringLiteral("SimpleToggleDetailView");
        v.columns = withCommon({col("old", o, 220), col("new", n, 220)});
    } else {
        v.view = QStringLiteral("GeneralDetailView");
        v.columns = withCommon(
            {col("oldValue", QStringLiteral("OLD VALUE"), 220), col("newValue", QStringLiteral("NEW VALUE"), 220)});
        v.tableHeight = 450;
        v.dateFilter = false;
    }
    return v;
}

QList<ViewTableColumn> tradeMarginColumns(int tab) {
    const QString tag = tab == 0 ? QStringLiteral("INT") : QStringLiteral("CF");
    const auto two = [&](const char* id, const char* first, const char* unit) {
        ViewTableColumn c = numCol(id, QString::fromLatin1(first) + u'\n' + tag + QString::fromLatin1(unit), 130);
        c.headerLines = 2;
        return c;
    };
    return withCommon({col("exchange", QStringLiteral("EXCHANGE"), 130), two("oldA", "OLD", " MARGIN (A)"),
                       two("newA", "NEW", " MARGIN (A)"), two("oldP", "OLD", " MARGIN (%)"),
                       two("newP", "NEW", " MARGIN (%)")});
}

QString activityDetailDialogKey(const QString& categoryKey) {
    return QStringLiteral("activity_detail_") + categoryKey;
}

ActivityDisplayRow activityDisplayRow(const QString& key, const ProfileActivityChange& c) {
    ActivityDisplayRow row;
    row.values.reserve(5);
    const auto add = [&row](const char* k, QString v) { row.values.append({QLatin1String(k), std::move(v)}); };
    if (key == u"leverage") {
        add("oldLeverage", firstNonEmpty({&c.oldLeverage, &c.oldValue}));
        add("newLeverage", firstNonEmpty({&c.newLeverage, &c.newValue}));
    } else if (key == u"brokerage") {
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
        add("oldValue", firstNonEmpty({&c.oldDetails, &c.oldValue}));
        add("newValue", firstNonEmpty({&c.newDetails, &c.newValue}));
    }
    add("updatedBy", c.updatedBy);
    row.updatedOn = dateOf(c);
    return row;
}

std::pair<ActivityDisplayRow, ActivityDisplayRow> tradeMarginDisplayRows(const ProfileActivityChange& c) {
    const auto make = [&c](const QString& oldA, const QString& newA, const QString& oldP, const QString& newP) {
        ActivityDisplayRow row;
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

QString activityRowIdentity(ActivityRowIdentity identity, const ActivityDisplayRow& row, int position) {
    switch (identity) {
    case ActivityRowIdentity::position:
        return QString::number(position);
    case ActivityRowIdentity::exchange:
        return row.value(QStringLiteral("exchange"));
    case ActivityRowIdentity::newGroup:
        return row.value(QStringLiteral("newGroup"));
    case ActivityRowIdentity::object:
        return QStringLiteral("#") + QString::number(position);
    case ActivityRowIdentity::updatedOnThenBy:
        return row.updatedOn.toString(Qt::ISODate) + row.value(QStringLiteral("updatedBy"));
    case ActivityRowIdentity::idElseExchange: {
        const QString id = row.value(QStringLiteral("id"));
        return id.isEmpty() ? row.value(QStringLiteral("exchange")) : id;
    }
    }
    return {};
}

const QList<BackOfficeDialogShape>& backOfficeDialogShapes() {
    static const QList<BackOfficeDialogShape> shapes = buildDialogShapes();
    return shapes;
}

const BackOfficeDialogShape& backOfficeDialogFor(const BackOfficeActivityReport& category) {
    const QList<BackOfficeDialogShape>& shapes = backOfficeDialogShapes();
    for (qsizetype i = 0; i + 1 < shapes.size(); ++i)
        if (category.key == shapes[i].key || category.activity == shapes[i].activity)
            return shapes[i];
    return shapes.last();
}

QString backOfficeDialogTitle(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category) {
    return shape.title.isEmpty() ? category.activity : shape.title;
}

QString backOfficeDialogKey(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category) {
    if (shape.key == u"inactivity_management")
        return QStringLiteral("inactivity_management_detail");
    return backOfficeDialogTitle(shape, category);
}

QString backOfficeCategorySent(const BackOfficeDialogShape& shape, const BackOfficeActivityReport& category) {
    if (!category.key.isEmpty())
        return category.key;
    return shape.ownKey.isEmpty() ? category.activity : shape.ownKey;
}

QList<BackOfficeActivitySubcategory> backOfficeDialogTabs(const BackOfficeDialogShape& shape,
                                                          const BackOfficeActivityReport& category) {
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
        return own.isEmpty() ? shape.defaultTabs : own;
    case BackOfficeTabRule::dateSetting: {
        if (own.isEmpty())
            return shape.defaultTabs;
        // The server's labels by key (a later entry replaces an earlier one in its place).
        QList<BackOfficeActivitySubcategory> map;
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
                map.erase(it);
            } else {
                out.append(builtIn);
            }
        }
        out.append(map);
        return out;
    }
    }
    return {};
}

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
    return tab.key == u"trade_attribute" ? QStringLiteral("Allow Trade") : tab.label;
}

QList<ViewTableColumn> exchangeSettingsColumns(const QString& tab) {
    static const QHash<QString, std::pair<QString, QString>> headers{
        {"high_low_trade_limit", {"OLD BWN H.L. LIMIT PLACE", "NEW BWN H.L. LIMIT PLACE"}},
        {"order_type", {"OLD ORDER TYPE", "NEW ORDER TYPE"}},
        {"odd_lot", {"OLD ODD LOT", "NEW ODD LOT"}},
        {"trade_attribute", {"OLD MARKET PRICE TYPE", "NEW MARKET PRICE TYPE"}},
        {"exchange_sequence", {"OLD SEQUENCE", "NEW SEQUENCE"}},
        {"default_symbol", {"OLD SETTINGS", "NEW SETTINGS"}}};
    const auto [o, n] = headers.value(tab, {QStringLiteral("OLD VALUE"), QStringLiteral("NEW VALUE")});
    QList<ViewTableColumn> out;
    out.append(tab == u"default_symbol" ? leftCol("symbol", QStringLiteral("SYMBOL"), 180)
                                        : col("exch", QStringLiteral("EXCH"), 130));
    out.append(col("oldValue", o, 200));
    out.append(col("newValue", n, 200));
    out.append(col("updatedOn", QStringLiteral("UPDATED ON"), 160));
    out.append(col("updatedBy", QStringLiteral("UPDATED BY"), 120));
    return out;
}

QString exchangeSettingsCell(const BackOfficeActivityChange& c, const QString& column) {
    if (column == u"exch")
        return c.displayExch();
    if (column == u"symbol")
        return c.displaySymbol();
    return oldNewCell(c, column, false);
}

bool exchangeSettingsHasExchangeFilter(const QString& tab) {
    return tab == u"trade_attribute" || tab == u"default_symbol";
}

QStringList exchangeSettingsOptions(const QList<BackOfficeActivityChange>& records) {
    QSet<QString> seen;
    QStringList out;
    for (const BackOfficeActivityChange& c : records) {
        const QString e = c.displayExch();
        if (!e.isEmpty() && !seen.contains(e)) {
            seen.insert(e);
            out.append(e);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

QList<BackOfficeActivityChange> exchangeSettingsVisible(const QList<BackOfficeActivityChange>& records,
                                                        const QString& exchange) {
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
