/*
 * Describes how a server record becomes table cells: for each column its heading, its cell and,
 * for all but the logo, the value it sorts by. Painters and tap handlers hold copies of what they
 * need from the record and the hooks, so they can run later without the caller's list. Status and
 * logo are drawn by hand. The logo cell also requests its image from the cache, and the cells have
 * to be built again once that image arrives.
 */
#include "features/operations/presentation/desktop/server_columns.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/common/server_logo_avatar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brakenvale::operations {

namespace {

using ServerColumn = TableColumnDescription<ServerEntity>;

// Id and label are read as Latin-1, so a character outside it, such as a long dash in UTF-8, would
// show as several wrong ones.
ViewTableColumn spColumn(const char* id, const char* label, double width, bool sortable) {
    ViewTableColumn column;
    column.id = QLatin1String(id);
    column.label = QLatin1String(label);
    column.width = width;
    column.sortable = sortable;
    return column;
}

CellContent statusCell(const ServerColumnHooks& hooks, const ServerEntity& s) {
    const bool on = s.status;
    // The colours are fixed when the cell is built and the painter ignores its theme flag, so a
    // change of theme shows once the cells are built again.
    const ThemePalette palette = ThemePalette::of(hooks.themeOf);
    const QColor track = palette.role(on ? VisualRole::accent : VisualRole::border);
    const QColor knob = palette.role(VisualRole::surface);
    CellContent cell = CellContent::customCell(
        [on, track, knob](QPainter& p, const QRectF& rect, bool) {
            // A switch of 36 by 18 centred in the cell. With the centre at x 60 it spans 42 to 78;
            // the knob, 14 wide, runs from 62 to 76 when on and from 44 to 58 when off, 2 from the
            // edge either way.
            const QRectF box(rect.center().x() - 18, rect.center().y() - 9, 36, 18);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(track);
            p.drawRoundedRect(box, 9, 9);
            p.setBrush(knob);
            p.drawEllipse(QRectF(on ? box.right() - 16 : box.left() + 2, box.top() + 2, 14, 14));
        },
        on ? QStringLiteral("Active") : QStringLiteral("Inactive"));
    // The switch keeps its place until the reload shows the new status.
    cell.onTapAt = [setStatus = hooks.setStatus, s, on](QPointF, QSizeF) {
        // Asks for the opposite of the status the cell was built with, so two taps before a reload
        // ask for the same value instead of switching back.
        if (setStatus)
            setStatus(s, !on);
    };
    return cell;
}

CellContent logoCell(const ServerColumnHooks& hooks, const ServerEntity& s) {
    const std::optional<QString> url =
        ServerLogoAvatar::resolveUrl(s.logo.isEmpty() ? std::nullopt : std::optional<QString>(s.logo), hooks.apiOrigin);
    if (!url)
        return CellContent::textCell(QStringLiteral("\u2014"));
    NetworkImageCache* images = hooks.images;
    std::optional<QImage> image;
    if (images) {
        image = images->image(*url);
        // The load is requested before isLoading() is asked below, so a download that has just
        // begun can already paint as loading.
        if (!image)
            images->load(*url);
    }
    const bool loading = images && !image && images->isLoading(*url);
    const QString letter = s.serverName.left(1).toUpper();
    CellContent cell = CellContent::customCell(
        [image, loading, letter](QPainter& p, const QRectF& rect, bool dark) {
            // In the theme painted in; the small loading word in the body text tone, which its
            // thin strokes need to read.
            const ThemePalette palette(dark);
            const QColor tile = palette.role(VisualRole::surfaceRaised);
            const QColor ink = palette.role(loading ? VisualRole::text : VisualRole::mutedText);
            const QRectF box(rect.center().x() - 18, rect.center().y() - 18, 36, 36);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(box, 4, 4);
            if (image) {
                p.save();
                p.setClipPath(clip);
                p.drawImage(box, *image);
                p.restore();
                return;
            }
            p.fillPath(clip, tile);
            QFont font = p.font();
            if (loading)
                font.setPixelSize(kSmallestTextPixels);
            else
                font.setPointSizeF(12);
            p.setFont(font);
            p.setPen(ink);
            // The loading word at the theme's smallest size, a little wider than the tile, over
            // its middle: smaller, it could not be read.
            const QString shown = loading ? QStringLiteral("Loading...") : letter;
            // Text measuring 50 gets 52, which overhangs the 36 wide tile by 8 on each side; a
            // narrow letter keeps the tile's width.
            const double wide = std::max(box.width(), QFontMetricsF(font).horizontalAdvance(shown) + 2);
            p.drawText(QRectF(box.center().x() - wide / 2, box.top(), wide, box.height()), Qt::AlignCenter, shown);
        },
        *url);
    // The same address loading, drawn or failed paints differently: the table repaints the cell
    // once the image arrives.
    cell.look = image ? quint64(image->cacheKey()) | 4 : loading ? 1 : 2;
    return cell;
}

} // namespace

TableColumnDescriptions<ServerEntity> serverColumns(ServerColumnHooks hooks) {
    return TableColumnDescriptions<ServerEntity>(
        {ServerColumn{.column = spColumn("index", "INDEX", 80, true),
                      .cell =
                          [](const ServerEntity& s) {
                              // Pads 7 to 07 and leaves 123 as it is. Sorting uses the number, so
                              // 10 comes after 9.
                              return CellContent::textCell(QString::number(s.index).rightJustified(2, u'0'));
                          },
                      .sortKey = [](const ServerEntity& s) { return SortValue(qint64(s.index)); }},
         ServerColumn{.column = spColumn("logo", "LOGO", 72, false),
                      .cell = [hooks](const ServerEntity& s) { return logoCell(hooks, s); }},
         ServerColumn{.column = spColumn("serverName", "SERVER NAME", 250, true),
                      .cell =
                          [openEdit = hooks.openEdit](const ServerEntity& s) {
                              // Hooks may be empty, as when the page asks for the headings alone,
                              // so the link tests its callback when clicked.
                              return CellContent::linkCell(s.serverName, [openEdit, s] {
                                  if (openEdit)
                                      openEdit(s);
                              });
                          },
                      .sortKey = [](const ServerEntity& s) { return SortValue(s.serverName); }},
         ServerColumn{.column = spColumn("updatedOn", "UPDATED ON", 250, true),
                      .cell = [](const ServerEntity& s) { return CellContent::textCell(s.updatedOn); },
                      .sortKey = [](const ServerEntity& s) { return SortValue(s.updatedOn); }},
         ServerColumn{.column = spColumn("updatedBy", "UPDATED BY", 200, true),
                      .cell = [](const ServerEntity& s) { return CellContent::textCell(s.updatedBy); },
                      .sortKey = [](const ServerEntity& s) { return SortValue(s.updatedBy); }},
         ServerColumn{.column = spColumn("status", "STATUS", 120, true),
                      .cell = [hooks](const ServerEntity& s) { return statusCell(hooks, s); },
                      .sortKey = [](const ServerEntity& s) { return SortValue(qint64(s.status ? 1 : 0)); }}});
}

} // namespace brakenvale::operations
