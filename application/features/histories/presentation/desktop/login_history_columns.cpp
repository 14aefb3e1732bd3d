#include "features/histories/presentation/desktop/login_history_columns.h"

namespace brakenvale {
namespace {

QString loginOrDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

template <class Row>
TableColumnDescription<Row> loginText(ViewTableColumn column, std::function<QString(const Row&)> text, bool sorts) {
    TableColumnDescription<Row> entry = textColumnDescription<Row>(std::move(column), std::move(text));
    entry.column.sortable = sorts;
    if (!sorts)
        entry.sortKey = {};
    return entry;
}

// A time, shown as every table shows one ("-" when none), sorted by its milliseconds (`none`
// when absent) where the table sorts.
template <class Row>
TableColumnDescription<Row> loginTime(ViewTableColumn column, std::function<std::optional<QDateTime>(const Row&)> at,
                                      bool sorts) {
    TableColumnDescription<Row> entry{.column = std::move(column), .cell = [at](const Row& r) {
                                          const std::optional<QDateTime> when = at(r);
                                          return when ? CellContent::dateTimeCell(*when) : CellContent::textCell("-");
                                      }};
    entry.column.sortable = sorts;
    if (sorts)
        entry.sortKey = [at](const Row& r) {
            const std::optional<QDateTime> when = at(r);
            return SortValue(when ? double(when->toMSecsSinceEpoch()) : -1.0);
        };
    return entry;
}

} // namespace

TableColumnDescriptions<LoginHistoryEntry> loginHistoryColumns(bool client, bool administrator) {
    using Row = LoginHistoryEntry;
    const auto loggedIn = loginTime<Row>(
        tableColumn("loginTime", "LOGIN TIME", 200), [](const Row& r) { return std::optional(r.loginTime); }, true);
    const auto loggedOut = loginTime<Row>(
        tableColumn("logoutTime", "LOGOUT TIME", 200), [](const Row& r) { return r.logoutTime; }, true);
    if (client)
        return TableColumnDescriptions<Row>({loggedIn, loggedOut});
    TableColumnDescription<Row> index = loginText<Row>(
        tableColumn("index", "INDEX", 70, true), [](const Row& r) { return QString::number(r.index); }, true);
    index.sortKey = [](const Row& r) { return SortValue(double(r.index)); };
    QList<TableColumnDescription<Row>> columns{
        index,
        loggedIn,
        loggedOut,
        loginText<Row>(
            tableColumn("userName", "USER NAME", 120), [](const Row& r) { return r.userName; }, true),
        loginText<Row>(
            tableColumn("userType", "USER TYPE", 120), [](const Row& r) { return r.userType; }, true),
        loginText<Row>(
            tableColumn("ipAddress", "IP ADDRESS", 130, true), [](const Row& r) { return r.ipAddress; }, true),
        loginText<Row>(
            tableColumn("deviceId", "DEVICE ID", 280), [](const Row& r) { return loginOrDash(r.deviceId); }, true),
        loginText<Row>(
            tableColumn("device", "DEVICE", 140), [](const Row& r) { return loginOrDash(r.deviceLabel()); }, true)};
    if (administrator)
        columns << loginText<Row>(
            tableColumn("city", "LOCATION", 220), [](const Row& r) { return loginOrDash(r.city); }, true);
    return TableColumnDescriptions<Row>(std::move(columns));
}

TableColumnDescriptions<ActiveSessionEntry> activeSessionColumns(const ActiveSessionColumnsInput& in) {
    using Row = ActiveSessionEntry;
    TableColumnDescription<Row> actions{.column = tableColumn("actions", "", 90), .cell = in.actions};
    actions.column.sortable = false;
    const auto loggedIn = loginTime<Row>(
        tableColumn("loginTime", "LOGIN TIME", 200), [](const Row& r) { return std::optional(r.createdAt); }, false);
    const auto expires = [](const char* label) {
        return loginTime<Row>(
            tableColumn("expiresAt", label, 200), [](const Row& r) { return r.expiresAt; }, false);
    };
    if (in.client)
        return TableColumnDescriptions<Row>({loggedIn, expires("LOGOUT TIME"), actions});
    const auto place = in.place;
    return TableColumnDescriptions<Row>(
        {loginText<Row>(
             tableColumn("index", "INDEX", 70, true),
             [place](const Row& r) {
                 const std::optional<int> at = place ? place(r) : std::nullopt;
                 return at ? QString::number(*at) : QString();
             },
             false),
         loggedIn, expires("EXPIRES AT"),
         loginText<Row>(
             tableColumn("userName", "USER NAME", 120), [](const Row& r) { return r.userName; }, false),
         loginText<Row>(
             tableColumn("userRole", "USER TYPE", 120), [](const Row& r) { return r.role; }, false),
         loginText<Row>(
             tableColumn("ipAddress", "IP ADDRESS", 130, true), [](const Row& r) { return r.ipAddress; }, false),
         loginText<Row>(
             tableColumn("deviceId", "DEVICE ID", 280), [](const Row& r) { return loginOrDash(r.deviceId); }, false),
         loginText<Row>(
             tableColumn("device", "DEVICE", 140), [](const Row& r) { return loginOrDash(r.deviceLabel()); }, false),
         actions});
}

} // namespace brakenvale
