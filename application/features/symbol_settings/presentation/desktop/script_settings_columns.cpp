#include "features/symbol_settings/presentation/desktop/script_settings_columns.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "features/symbol_settings/presentation/desktop/script_settings_page_internal.h"

#include <QDateTime>
#include <QPainter>

#include <cmath>

namespace brakenvale::symbol_settings {

namespace {

using ScriptColumn = TableColumnDescription<ScriptSetting>;

// The row's ban switch as the table paints it: the track in the accent when on.
void scrpPaintSwitch(QPainter& p, const QRectF& cell, bool on, const ThemePalette& palette) {
    const QRectF track(cell.center().x() - 22, cell.center().y() - 12, 44, 24);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.role(on ? VisualRole::accent : VisualRole::border));
    p.drawRoundedRect(track, 12, 12);
    const double x = on ? track.right() - 22 : track.left() + 2;
    p.setBrush(palette.role(VisualRole::surface));
    p.drawEllipse(QRectF(x, track.top() + 2, 20, 20));
    p.restore();
}

// "MMM dd, yyyy HH:mm" in local time for an ISO date-time; any other text as it came.
QString scrpUpdatedAt(const QString& received) {
    const QString trimmed = received.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QDateTime at = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!at.isValid())
        return trimmed;
    return at.toLocalTime().toString(QStringLiteral("MMM dd, yyyy HH:mm"));
}

QString scrpWhole(double value) {
    return QString::number(qint64(std::llround(value)));
}

bool ticked(const ScriptSettingsTableHooks& hooks, const ScriptSetting& r) {
    return hooks.isTicked && hooks.isTicked(r);
}

// A row's tick in a cell of its own, with the text "☑" or "☐".
CellContent tickCell(bool checked) {
    return CellContent::customCell(
        [checked](QPainter& p, const QRectF& rect, bool dark) {
            TableSelectionCheckbox::paint(p, rect, checked ? 1.0 : 0.0, dark);
        },
        checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
}

ScriptColumn scriptTextColumn(const char* id, const char* label, double width, QString ScriptSetting::*field) {
    return {.column = scrpColumn(id, QString::fromLatin1(label), width),
            .cell = [field](const ScriptSetting& r) { return CellContent::textCell(r.*field); },
            .sortKey = [field](const ScriptSetting& r) { return SortValue(r.*field); }};
}

} // namespace

TableColumnDescriptions<ScriptSetting> banScriptColumns(ScriptSettingsTableHooks hooks, HeaderContent tickAll) {
    ViewTableColumn symbol = scrpColumn("symbol", QStringLiteral("SYMBOL"), 220, false);
    symbol.headerContent = std::move(tickAll);
    return TableColumnDescriptions<ScriptSetting>(
        {ScriptColumn{.column = symbol,
                      .cell =
                          [hooks](const ScriptSetting& r) {
                              const bool checked = ticked(hooks, r);
                              const QString title = r.displayTitle();
                              CellContent cell = CellContent::customCell(
                                  [checked, title](QPainter& p, const QRectF& rect, bool dark) {
                                      TableSelectionCheckbox::paint(
                                          p, QRectF(rect.left() + 4, rect.top(), 20, rect.height()),
                                          checked ? 1.0 : 0.0, dark);
                                      p.drawText(rect.adjusted(32, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
                                  },
                                  title);
                              cell.look = checked ? 1 : 0;
                              return cell;
                          }},
         ScriptColumn{.column = scrpColumn("banBy", QStringLiteral("BAN BY"), 180, false),
                      .cell = [](const ScriptSetting& r) { return CellContent::textCell(r.displayBanBy()); }},
         scriptTextColumn("updatedOn", "UPDATED ON", 250, &ScriptSetting::updatedOn),
         scriptTextColumn("updatedBy", "UPDATED BY", 180, &ScriptSetting::updatedBy),
         ScriptColumn{.column = scrpColumn("status", QStringLiteral("STATUS"), 120, true, true),
                      .cell =
                          [hooks](const ScriptSetting& r) {
                              const bool on = r.isBanned;
                              const QPointer<const QWidget> themeOf = hooks.themeOf;
                              CellContent cell = CellContent::customCell(
                                  [themeOf, on](QPainter& p, const QRectF& rect, bool) {
                                      if (themeOf)
                                          scrpPaintSwitch(p, rect, on, ThemePalette::of(themeOf));
                                  },
                                  on ? QStringLiteral("On") : QStringLiteral("Off"));
                              cell.look = on ? 1 : 0;
                              // The whole cell takes the tap: the switch flips at once, the row's
                              // tick stays.
                              const auto setBanned = hooks.setBanned;
                              cell.onTapAt = [setBanned, r, on](QPointF, QSizeF) {
                                  if (setBanned)
                                      setBanned(r, !on);
                              };
                              return cell;
                          },
                      .sortKey = [](const ScriptSetting& r) { return SortValue(qint64(r.isBanned ? 1 : 0)); }}});
}

TableColumnDescriptions<ScriptSetting> splitScriptColumns(ScriptSettingsTableHooks hooks, HeaderContent tickAll) {
    ViewTableColumn box = scrpColumn("checkbox", QString(), 50, false);
    box.headerContent = std::move(tickAll);
    return TableColumnDescriptions<ScriptSetting>(
        {ScriptColumn{.column = box,
                      .cell = [hooks](const ScriptSetting& r) { return tickCell(ticked(hooks, r)); },
                      .exported = false},
         ScriptColumn{.column = scrpColumn("symbol", QStringLiteral("SYMBOL"), 200),
                      .cell = [](const ScriptSetting& r) { return CellContent::textCell(r.displayTitle()); },
                      .sortKey = [](const ScriptSetting& r) { return SortValue(r.symbol); }},
         ScriptColumn{
             .column = scrpColumn("cutDate", QStringLiteral("CUT DATE"), 150),
             .cell = [](const ScriptSetting& r) { return CellContent::textCell(r.cutDate.value_or(QString())); },
             .sortKey = [](const ScriptSetting& r) { return SortValue(r.cutDate.value_or(QString())); }},
         scriptTextColumn("updatedOn", "UPDATED ON", 250, &ScriptSetting::updatedOn),
         scriptTextColumn("updatedBy", "UPDATED BY", 150, &ScriptSetting::updatedBy)});
}

TableColumnDescriptions<RolloverMapping> rolloverMappingColumns() {
    using Mapping = RolloverMapping;
    using MappingColumn = TableColumnDescription<Mapping>;
    const auto text = [](const char* id, const char* label, double width, QString Mapping::*field) {
        return MappingColumn{.column = scrpColumn(id, QString::fromLatin1(label), width),
                             .cell = [field](const Mapping& m) { return CellContent::textCell(m.*field); },
                             .sortKey = [field](const Mapping& m) { return SortValue(m.*field); }};
    };
    return TableColumnDescriptions<Mapping>(
        {text("exchange", "EXCH", 120, &Mapping::exchangeName),
         text("fromSymbol", "FROM SYMBOL", 180, &Mapping::fromSymbol),
         text("toSymbol", "TO SYMBOL", 180, &Mapping::toSymbol),
         MappingColumn{.column = scrpColumn("active", QStringLiteral("ACTIVE"), 90, true, true),
                       .cell =
                           [](const Mapping& m) {
                               CellContent cell =
                                   CellContent::textCell(m.isActive ? QStringLiteral("Yes") : QStringLiteral("No"));
                               cell.alignment = Qt::AlignCenter;
                               return cell;
                           },
                       .sortKey = [](const Mapping& m) { return SortValue(qint64(m.isActive ? 1 : 0)); }},
         text("notes", "NOTES", 200, &Mapping::notes),
         // Shown in local time, sorted by the text as received.
         MappingColumn{.column = scrpColumn("updatedAt", QStringLiteral("UPDATED AT"), 250),
                       .cell = [](const Mapping& m) { return CellContent::textCell(scrpUpdatedAt(m.updatedAt)); },
                       .sortKey = [](const Mapping& m) { return SortValue(m.updatedAt); }}});
}

TableColumnDescriptions<BonusDividendEntry> bonusDividendColumns(bool bonus) {
    using Entry = BonusDividendEntry;
    using EntryColumn = TableColumnDescription<Entry>;
    const auto text = [](const char* id, const char* label, QString Entry::*field) {
        return EntryColumn{.column = scrpColumn(id, QString::fromLatin1(label), 150),
                           .cell = [field](const Entry& r) { return CellContent::textCell(r.*field); },
                           .sortKey = [field](const Entry& r) { return SortValue(r.*field); }};
    };
    // A whole number centred; the quantities in the accent text tone of the theme the cell is
    // painted in.
    const auto number = [](const char* id, const QString& label, double width, double Entry::*field, bool accent) {
        return EntryColumn{.column = scrpColumn(id, label, width, true, true),
                           .cell =
                               [field, accent](const Entry& r) {
                                   CellContent cell = CellContent::textCell(scrpWhole(r.*field));
                                   cell.alignment = Qt::AlignCenter;
                                   if (accent)
                                       cell.sideTone = true;
                                   return cell;
                               },
                           .sortKey = [field](const Entry& r) { return SortValue(r.*field); }};
    };
    return TableColumnDescriptions<Entry>(
        {text("username", "USERNAME", &Entry::username), text("symbol", "SYMBOL", &Entry::symbol),
         number("netQty", QStringLiteral("NET QTY"), 150, &Entry::netQty, true),
         number("closePrice", QStringLiteral("CLOSE PRICE"), 150, &Entry::closePrice, false),
         EntryColumn{.column =
                         scrpColumn("ratio", bonus ? QStringLiteral("BONUS RATIO") : QStringLiteral("DIVIDEND RATIO"),
                                    150, true, true),
                     .cell =
                         [](const Entry& r) {
                             CellContent cell = CellContent::textCell(r.ratio);
                             cell.alignment = Qt::AlignCenter;
                             return cell;
                         },
                     .sortKey = [](const Entry& r) { return SortValue(r.ratio); }},
         number("afterEffectNetQty", QStringLiteral("AFTER EFFECT NET QTY"), 180, &Entry::afterEffectNetQty, true),
         number("effectPrice", bonus ? QStringLiteral("BONUS EFFECT PRICE") : QStringLiteral("DIVIDEND EFFECT PRICE"),
                180, &Entry::effectPrice, false)});
}

} // namespace brakenvale::symbol_settings
