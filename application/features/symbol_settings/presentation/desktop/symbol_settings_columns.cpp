/*
 * Builds the column list of the symbol settings table: one description per column, holding its
 * header, width and the way a row becomes a cell. Most columns take a row's text and leave the
 * drawing to the table, while the picture, trade attribute and allow-trade cells paint themselves
 * and the last cell is a link. Everything that depends on the page comes in through the hooks,
 * which the cell functions keep as copies, so the descriptions can outlive the call that made
 * them. Cells are built first and painted later, so a painter holds its own copies of what it
 * draws. A picture cell also starts the load of a picture that has not arrived.
 */
#include "features/symbol_settings/presentation/desktop/symbol_settings_columns.h"

#include "core/themes/theme_palette.h"
#include "core/utils/url_opener.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/desktop/table/table_selection_column.h"

#include <QPainter>
#include <QPainterPath>

namespace brakenvale::symbol_settings {

namespace {

using Row = SymbolSetting;
using Description = TableColumnDescription<Row>;

QString sspYesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The alignment is set on both paths, so a column made here carries its own and alignmentOf's
// fallback is not reached for it. The key is read as Latin-1.
ViewTableColumn sspColumn(const char* key, const QString& title, double width, bool sortable = true,
                          bool centred = false) {
    ViewTableColumn c{.id = QLatin1String(key), .label = title, .width = width, .sortable = sortable};
    c.alignment = centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

Qt::Alignment alignmentOf(const ViewTableColumn& c) {
    return c.alignment.value_or(Qt::AlignLeft | Qt::AlignVCenter);
}

// A text in a theme role's colour, light or dark as the table is drawn.
CellContent sspRoleText(const QString& text, VisualRole role, Qt::Alignment alignment) {
    // Text, role and alignment are captured by value because the painter runs after the row is out
    // of reach. The colour is looked up at paint time from the dark flag, so a theme change needs
    // no new cell. The text keeps 8 clear on either side: a cell 110 wide leaves 94 for it.
    CellContent cell = CellContent::customCell(
        [text, role, alignment](QPainter& p, const QRectF& r, bool dark) {
            p.save();
            p.setPen(ThemePalette(dark).role(role));
            p.drawText(r.adjusted(8, 0, -8, 0), int(alignment), text);
            p.restore();
        },
        text);
    // The same text in two roles gives two different look values.
    cell.look = quint64(role);
    return cell;
}

// "—" for no address; else the picture at 36 by 36 once it has arrived, an empty space while it
// loads, and a muted mark when it cannot be loaded.
CellContent imageCell(const Row& r, const SymbolSettingsTableHooks& hooks) {
    // This normalised address is the one key for all that follows: the cached picture, the failure
    // lookup and the load. A different spelling in one of them would miss what the others stored.
    const QString url = normalizeRemoteImageUrl(r.imageUrl);
    if (url.isEmpty()) {
        CellContent cell = CellContent::textCell(QStringLiteral("\u2014"));
        cell.alignment = Qt::AlignCenter;
        return cell;
    }
    // The hook itself may be unset, and calling an empty std::function throws, so it is tested
    // first. With no cache there is neither a picture nor a load, and the cell stays blank unless
    // the address is known to have failed.
    NetworkImageCache* images = hooks.images ? hooks.images() : nullptr;
    const std::optional<QImage> picture = images ? images->image(url) : std::nullopt;
    if (picture) {
        // The copy shares its pixels with the cache's image and keeps them alive for the painter,
        // even if the cache lets go of its own.
        const QImage shown = *picture;
        CellContent cell = CellContent::customCell(
            [shown](QPainter& p, const QRectF& rect, bool) {
                // Half of 36 on each side of the centre: in a rect 72 wide the box runs from 18 to
                // 54. The picture is scaled to fill it, so one that is not square is stretched.
                const QRectF box(rect.center().x() - 18, rect.center().y() - 18, 36, 36);
                QPainterPath clip;
                clip.addRoundedRect(box, 4, 4);
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.setClipPath(clip);
                p.drawImage(box, shown);
                p.restore();
            },
            QStringLiteral("image"));
        cell.look = 2;
        return cell;
    }
    // Tested before the load below, so an address that failed is not asked for again on each
    // redraw. It gets another chance when the page forgets its failures.
    if (hooks.themeOf && hooks.imageFailed && hooks.imageFailed(url)) {
        CellContent cell = CellContent::customCell(
            [themeOf = hooks.themeOf](QPainter& p, const QRectF& rect, bool) {
                // The widget can be destroyed between building the cell and painting it; the
                // QPointer then reads null and nothing is drawn.
                if (!themeOf)
                    return;
                const QRectF box(rect.center().x() - 10, rect.center().y() - 10, 20, 20);
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(ThemePalette::of(themeOf).role(VisualRole::mutedText), 1.5));
                p.drawRoundedRect(box, 3, 3);
                p.drawLine(box.topLeft(), box.bottomRight());
                p.restore();
            },
            QStringLiteral("image unavailable"));
        cell.look = 3;
        return cell;
    }
    // Building the cell is what asks for the picture. The page builds the rows again when the
    // cache reports it ready, and the cell then takes the branch above.
    if (images)
        images->load(url);
    CellContent cell = CellContent::textCell(QString());
    cell.alignment = Qt::AlignCenter;
    return cell;
}

} // namespace

TableColumnDescriptions<SymbolSetting> symbolSettingsColumns(SymbolSettingsTableHooks hooks) {
    Description tick = tableRowSelectionColumn<Row>(
        "checkbox", {.ticked = hooks.isTicked, .allTicked = hooks.allTicked, .toggleAll = hooks.toggleAll});
    // Set after the shared selection column is made, so these values replace the ones it came
    // with.
    tick.column.width = 40;
    tick.column.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QList<Description> out{std::move(tick)};
    // Neither sortable nor exported, as a picture has no text worth either; the edit link at the
    // end is treated alike.
    out.append({.column = sspColumn("image", QStringLiteral("IMAGE"), 72, false),
                .cell = [hooks](const Row& r) { return imageCell(r, hooks); },
                .exported = false});
    out.append(textColumnDescription<Row>(
        sspColumn("exchange", QStringLiteral("EXCHANGE"), 100), [](const Row& r) { return r.exchangeName; },
        TextCellAlignment::columnOrLeft));
    // A title of blanks counts as missing and gives the symbol; any other title is shown as it
    // came, untrimmed.
    out.append(textColumnDescription<Row>(
        sspColumn("symbol", QStringLiteral("SYMBOL"), 200),
        [](const Row& r) { return r.title.trimmed().isEmpty() ? r.symbol : r.title; },
        TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("expiryDate", QStringLiteral("EXPIRY DATE"), 130), [](const Row& r) { return r.expiryDate; },
        TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("closeDate", QStringLiteral("CLOSE DATE"), 130), [](const Row& r) { return r.closeDate; },
        TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("cutDate", QStringLiteral("CUT DATE"), 140), [](const Row& r) { return r.cutDate; },
        TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("launchDate", QStringLiteral("LAUNCH DATE"), 130), [](const Row& r) { return r.launchDate; },
        TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("tradingSymbol", QStringLiteral("TRADING SYMBOL"), 180), [](const Row& r) { return r.symbol; },
        TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("lotSize", QStringLiteral("LOT SIZE"), 90, true, true),
        [](const Row& r) { return numberCellText(r.lotSize, std::nullopt); }, TextCellAlignment::columnOrLeft));
    {
        // Made as a plain text column first, and then only its cell is replaced, so what the
        // description derives from the text stays in place beside the coloured drawing. Allow
        // trade below is built the same way.
        Description attribute = textColumnDescription<Row>(
            sspColumn("tradeAttribute", QStringLiteral("TRADE\nATTRIBUTE"), 110),
            [](const Row& r) { return r.tradeAttribute; }, TextCellAlignment::columnOrLeft);
        attribute.cell = [alignment = alignmentOf(attribute.column)](const Row& r) {
            const QString& text = r.tradeAttribute;
            // Blanks and case are ignored for the colour but kept in the text: " FULL " is drawn
            // in the accent, while "Full only" and an empty attribute take the negative role.
            return sspRoleText(
                text, text.trimmed().toLower() == u"full" ? VisualRole::accentText : VisualRole::negative, alignment);
        };
        out.append(std::move(attribute));
    }
    {
        Description allow = textColumnDescription<Row>(
            sspColumn("allowTrade", QStringLiteral("ALLOW\nTRADE"), 90),
            [](const Row& r) { return sspYesNo(r.allowTrade); }, TextCellAlignment::columnOrLeft);
        allow.cell = [alignment = alignmentOf(allow.column)](const Row& r) {
            return sspRoleText(sspYesNo(r.allowTrade), r.allowTrade ? VisualRole::accentText : VisualRole::negative,
                               alignment);
        };
        out.append(std::move(allow));
    }
    out.append(textColumnDescription<Row>(
        sspColumn("defaultInWatchlist", QStringLiteral("IN\nWATCHLIST"), 100),
        [](const Row& r) { return sspYesNo(r.defaultInWatchlist); }, TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("autoTickSize", QStringLiteral("AUTO\nTICK SIZE"), 100),
        [](const Row& r) { return sspYesNo(r.autoTickSize); }, TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("size", QStringLiteral("SIZE"), 80, true, true), [](const Row& r) { return r.tickSize; },
        TextCellAlignment::columnOrLeft));
    out.append(textColumnDescription<Row>(
        sspColumn("status", QStringLiteral("STATUS"), 88), [](const Row& r) { return r.status; },
        TextCellAlignment::columnOrLeft));
    out.append({.column = sspColumn("edit", QStringLiteral("ACTION"), 70, false),
                .cell =
                    [edit = hooks.edit](const Row& r) {
                        // The link keeps a copy of the row as it was when the cell was built, so a
                        // tap needs no lookup in a list that may have changed since.
                        CellContent cell = CellContent::linkCell(QStringLiteral("Edit"), [edit, r] {
                            if (edit)
                                edit(r);
                        });
                        cell.alignment = Qt::AlignCenter;
                        return cell;
                    },
                .exported = false});
    return TableColumnDescriptions<SymbolSetting>(std::move(out));
}

} // namespace brakenvale::symbol_settings
