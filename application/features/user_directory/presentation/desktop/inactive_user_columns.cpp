/*
 * Describes how a user becomes a row of table cells: text, link, time or a painted switch.
 * inactiveUserColumns pairs each column with a function that builds its cell, and the two switch
 * columns share switchCell, which binds the painting, a state text and the tap. The actions passed
 * in supply the taps and the busy state, and the sort keys are filled in once the columns are
 * listed.
 */
#include "features/user_directory/presentation/desktop/inactive_user_columns.h"

#include "core/themes/theme_colors.h"
#include "features/user_directory/presentation/inactive_user_sort.h"
#include "features/user_directory/user_busy_spinner.h"

#include <QPainter>

namespace brakenvale {

namespace {

ViewTableColumn inactiveColumn(const char* id, const char* label, double width, bool numeric, bool sortable) {
    return {QString::fromLatin1(id), QString::fromLatin1(label), width, numeric, sortable};
}

// A 40 × 22 switch with an 18-unit knob, or an 18-unit spinner while its request runs.
void paintInactiveSwitch(QPainter& p, const QRectF& cell, bool on, bool busy, bool dark) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (busy) {
        UserBusySpinner::paintArc(p, QRectF(cell.center() - QPointF(9, 9), QSizeF(18, 18)), 0,
                                  themeColor(ColorRole::accent, dark));
        p.restore();
        return;
    }
    // In a cell 100 wide starting at 0 the centre is 50 and the track runs from 30 to 70. The knob
    // then covers 50 to 68 when on and 32 to 50 when off, which leaves a gap of 2 at its end of
    // the track.
    const QRectF track(cell.center() - QPointF(20, 11), QSizeF(40, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(on ? themeColor(ColorRole::accent, dark) : themeColor(ColorRole::divider, dark));
    p.drawRoundedRect(track, 11, 11);
    p.setBrush(themeColor(ColorRole::onAccent, dark));
    const double x = on ? track.right() - 20 : track.left() + 2;
    p.drawEllipse(QRectF(x, track.top() + 2, 18, 18));
    p.restore();
}

// A switch cell: on or off, or a spinner while `busy`; a tap runs `tap` with the user's id.
CellContent switchCell(const User& u, bool on, bool busy, const std::function<void(const QString&)>& tap) {
    CellContent c = CellContent::customCell(
        [on, busy](QPainter& p, const QRectF& cell, bool dark) { paintInactiveSwitch(p, cell, on, busy, dark); },
        busy ? QStringLiteral("busy") : (on ? QStringLiteral("on") : QStringLiteral("off")));
    // Packs both flags into one number, so the four combinations differ: 0 off, 1 on, 2 off and
    // busy, 3 on and busy. The text alone says "busy" for the last two.
    c.look = (on ? 1 : 0) | (busy ? 2 : 0);
    // Keeps the id and not the user, whose reference need not outlive this call. The tap stays
    // bound while busy; refusing it is up to `tap`.
    c.onTapAt = [tap, userId = u.id](QPointF, QSizeF) {
        if (tap)
            tap(userId);
    };
    return c;
}

} // namespace

TableColumnDescriptions<User> inactiveUserColumns(const InactiveUserCellActions& actions) {
    QList<TableColumnDescription<User>> out;
    out.append({.column = inactiveColumn("userName", "USER NAME", 160, false, true),
                .cell = [open = actions.openDetails](const User& u) {
                    return CellContent::linkCell(u.userName, [open, userId = u.id] {
                        if (open)
                            open(userId);
                    });
                }});
    out.append({.column = inactiveColumn("loginId", "LOGIN ID", 100, true, true), .cell = [](const User& u) {
                    CellContent c = CellContent::textCell(u.loginId.value_or(QString()));
                    c.centered = true;
                    return c;
                }});
    out.append({.column = inactiveColumn("type", "ROLE", 100, false, true),
                .cell = [](const User& u) { return CellContent::textCell(u.type); }});
    out.append({.column = inactiveColumn("name", "NAME", 140, false, true),
                .cell = [](const User& u) { return CellContent::textCell(u.name); }});
    out.append({.column = inactiveColumn("createdDate", "CREATED DATE", 160, false, true),
                .cell = [](const User& u) { return CellContent::dateTimeCell(u.createdDate); }});
    out.append(
        {.column = inactiveColumn("lastLoginDateTime", "LAST LOGIN D/T", 160, false, true), .cell = [](const User& u) {
             // The blank cell is aligned by hand, as it does not come from dateTimeCell.
             if (u.lastLoginDt)
                 return CellContent::dateTimeCell(*u.lastLoginDt);
             CellContent c = CellContent::textCell(QString());
             c.alignment = Qt::AlignRight | Qt::AlignVCenter;
             return c;
         }});
    // The actions are copied into the cell function because it runs after this call has returned,
    // when a default argument would be gone. The busy state is asked for each time a cell is
    // built, so a row must be built again to show a change; without lockBusy the switch counts as
    // idle.
    out.append({.column = inactiveColumn("locked", "LOCKED", 100, false, false), .cell = [actions](const User& u) {
                    return switchCell(u, u.isLocked, actions.lockBusy && actions.lockBusy(u.id), actions.tapLock);
                }});
    out.append({.column = inactiveColumn("status", "STATUS", 100, false, false), .cell = [actions](const User& u) {
                    return switchCell(u, u.isActive(), actions.statusBusy && actions.statusBusy(u.id),
                                      actions.tapStatus);
                }});
    // Done after the last append so that one loop covers the whole list, the two unsortable switch
    // columns included.
    for (TableColumnDescription<User>& entry : out)
        entry.sortKey = inactiveUserSortKey(entry.column.id);
    return TableColumnDescriptions<User>(std::move(out));
}

} // namespace brakenvale
