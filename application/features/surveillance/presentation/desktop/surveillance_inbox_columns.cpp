/*
 * Describes the columns of the alert inbox as a list of cell builders and sort keys that the table
 * calls for each alert. The builders are pure functions of the alert except for the action cell,
 * which also asks the caller's callback which alert is being updated. Link cells carry a copy of
 * their alert and the callback to run, so a press needs nothing from the table.
 */
#include "features/surveillance/presentation/desktop/surveillance_inbox_columns.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "features/surveillance/presentation/surveillance_alert_columns.h"

namespace brakenvale::surveillance {

namespace {

CellContent readBadge(bool read) {
    const QString text = read ? QStringLiteral("Read") : QStringLiteral("Unread");
    const VisualRole ink = read ? VisualRole::accentText : VisualRole::negative;
    const ColorRole fill = read ? ColorRole::selectedFill : ColorRole::sellBadgeFill;
    // Only the roles are captured; the colours are looked up on each painting from the dark flag,
    // so the same cell fits both themes. The text is also given beside the painter, since the
    // painter's drawing cannot be read back as text.
    CellContent cell = CellContent::customCell(
        [text, ink, fill](QPainter& painter, const QRectF& rect, bool dark) {
            paintSurveillancePill(painter, rect, text,
                                  {.ink = ThemePalette(dark).role(ink), .fill = themeColor(fill, dark)});
        },
        text);
    cell.look = read ? 1 : 2;
    return cell;
}

} // namespace

TableColumnDescriptions<SurveillanceAlert> surveillanceInboxColumns(const SurveillanceInboxCellActions& actions) {
    using Alert = SurveillanceAlert;
    // Takes a plain function pointer, so only lambdas without captures fit. A column that needs
    // one of the actions has to write out its cell builder, as the type and action columns do.
    const auto text = [](QString (*of)(const Alert&)) {
        return [of](const Alert& a) { return CellContent::textCell(of(a)); };
    };
    QList<TableColumnDescription<Alert>> out;
    out.append({.column = surveillanceColumn("read", "STATUS", 90, false),
                .cell = [](const Alert& a) { return readBadge(a.isRead); }});
    // Shown as text but sorted as a number, so that 9 comes before 10; as text, "10" would come
    // first.
    out.append({.column = surveillanceColumn("id", "ALERT ID", 90),
                .cell = text([](const Alert& a) { return QString::number(a.id); }),
                .sortKey = [](const Alert& a) { return SortValue(a.id); }});
    out.append({.column = surveillanceColumn("type", "TYPE", 180),
                .cell =
                    [open = actions.open](const Alert& a) {
                        // The link may be pressed long after this call, when the reference is no
                        // longer valid, so the closure keeps its own copy. An unset callback
                        // leaves a link that does nothing.
                        const Alert shown = a;
                        return CellContent::linkCell(surveillanceAlertTypeLabel(a.alertType), [open, shown] {
                            if (open)
                                open(shown);
                        });
                    },
                .sortKey = [](const Alert& a) { return SortValue(a.alertType); }});
    // The key is the raw exchange text, not the displayed form that surveillanceDash returns; the
    // users and message columns do the same.
    out.append({.column = surveillanceColumn("exchange", "EXCHANGE", 110),
                .cell = text([](const Alert& a) { return surveillanceDash(a.exchange); }),
                .sortKey = [](const Alert& a) { return SortValue(a.exchange); }});
    out.append({.column = surveillanceColumn("script", "SYMBOL", 160),
                .cell = text([](const Alert& a) { return a.scriptLabel(); }),
                .sortKey = [](const Alert& a) { return SortValue(a.scriptLabel()); }});
    out.append({.column = surveillanceColumn("users", "USERS", 180),
                .cell = text([](const Alert& a) { return surveillanceDash(a.usernames()); }),
                .sortKey = [](const Alert& a) { return SortValue(a.usernames()); }});
    out.append({.column = surveillanceColumn("message", "MESSAGE", 360),
                .cell = text([](const Alert& a) { return surveillanceDash(a.message); }),
                .sortKey = [](const Alert& a) { return SortValue(a.message); }});
    out.append({.column = surveillanceColumn("investigate", "INVESTIGATE", 120),
                .cell = text([](const Alert& a) { return a.investigateStatus; }),
                .sortKey = [](const Alert& a) { return SortValue(a.investigateStatus); }});
    out.append({.column = surveillanceColumn("created", "CREATED AT", 190),
                .cell = [](const Alert& a) { return surveillanceDateCell(a.createdAt); },
                .sortKey = [](const Alert& a) { return SortValue(surveillanceSortInstant(a.createdAt)); }});
    // Whether the alert is busy is decided when the cell is built, so the row has to be delivered
    // again whenever the updating id changes. With id 7 updating, row 7 reads "..." and row 8
    // keeps its own text; an empty id equals no alert. Busy wins over the read flag. The link
    // stays pressable meanwhile, so the act callback itself has to refuse a second press.
    out.append({.column = surveillanceColumn("action", "ACTION", 110, false), .cell = [actions](const Alert& a) {
                    const bool busy = actions.updatingAlertId && actions.updatingAlertId() == a.id;
                    const Alert shown = a;
                    return CellContent::linkCell(busy       ? QStringLiteral("...")
                                                 : a.isRead ? QStringLiteral("Open")
                                                            : QStringLiteral("Read"),
                                                 [act = actions.act, shown] {
                                                     if (act)
                                                         act(shown);
                                                 });
                }});
    return TableColumnDescriptions<Alert>(std::move(out));
}

} // namespace brakenvale::surveillance
