/*
 * Builds the column descriptions of two tables, one of surveillance alerts and one of the trades
 * behind them, along with the dash, date and status cells they are made from. For alerts the
 * module kind first picks an ordered list of headers, and each header's id is then looked up in a
 * hash that supplies the function drawing the cell and the one giving its sort value. The id
 * string is the only link between the two, so a header and its entry must spell it alike. The
 * trade table is one fixed list that pairs header and functions directly. Clicks leave through the
 * callbacks in the cell actions, which are copied into the cells.
 */
#include "features/surveillance/presentation/surveillance_alert_columns.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"

#include <QPainter>

namespace brakenvale::surveillance {

namespace {

ViewTableColumn col(const char* id, const char* label, double width, bool sortable = true) {
    return surveillanceColumn(id, label, width, sortable);
}

QString dashIfEmpty(const QString& text) {
    return surveillanceDash(text);
}

CellContent sideCell(const QString& side) {
    return side.isEmpty() ? CellContent::textCell(QStringLiteral("-")) : CellContent::buySellCell(side);
}

// QString::number ignores the locale and adds no group separators, so 12345 shows as "12345".
CellContent whole(qint64 value) {
    return CellContent::textCell(QString::number(value));
}

// Every column a module page may show: its cell and the value it sorts by (numbers and times by
// value, texts as stored).
struct AlertEntry {
    // Set for each entry in the hash; a default-made AlertEntry holds an empty function here, and
    // calling an empty std::function throws.
    std::function<CellContent(const SurveillanceAlert&)> cell;
    std::function<SortValue(const SurveillanceAlert&)> sortKey{}; // none: every row equal
};

using Alert = SurveillanceAlert;

// Both functions are held by value, since the entry outlives this call and the lambdas passed in
// are temporaries.
AlertEntry alertText(std::function<QString(const Alert&)> text, std::function<SortValue(const Alert&)> sortKey) {
    return {.cell = [text](const Alert& a) { return CellContent::textCell(text(a)); }, .sortKey = std::move(sortKey)};
}

// Takes a pointer to the member, so one helper serves all the whole-number columns. The sort value
// is the number itself: 9 comes before 10, where the shown texts would put "10" first.
AlertEntry alertWhole(qint64 Alert::*field) {
    return {.cell = [field](const Alert& a) { return whole(a.*field); },
            .sortKey = [field](const Alert& a) { return SortValue(a.*field); }};
}

// A text of the alert sorted as stored.
AlertEntry alertField(QString Alert::*field, bool dashed = false) {
    // The dash affects the shown text alone. The sort value keeps the stored string, so an empty
    // field sorts as empty text and not as "-".
    return alertText([field, dashed](const Alert& a) { return dashed ? dashIfEmpty(a.*field) : a.*field; },
                     [field](const Alert& a) { return SortValue(a.*field); });
}

// A figure written as text, sorted by its value (none: 0).
AlertEntry alertFigure(QString Alert::*field) {
    // Sorting by the parsed value puts "9.5" before "10.25", which a text comparison would
    // reverse. A text that realFromText cannot read ranks with 0, so its row lands between the
    // negative and the positive figures.
    return alertText([field](const Alert& a) { return dashIfEmpty(a.*field); },
                     [field](const Alert& a) { return SortValue(realFromText(a.*field).value_or(0)); });
}

// Makes the entries of all module kinds at once, whichever kind is shown; the caller picks out the
// ids it needs. The three callbacks are copied out of the actions first, because the cell
// functions are called after this returns and must not refer back to the argument.
QHash<QString, AlertEntry> alertEntries(const SurveillanceAlertCellActions& actions) {
    const auto open = actions.openTrades;
    const auto investigate = actions.investigate;
    const auto updating = actions.updatingAlertId;
    // Order does not matter here, as the header list decides the order on screen. Keys must be
    // unique: with a repeated key the later entry silently replaces the earlier one.
    return {
        {QStringLiteral("id"), alertWhole(&Alert::id)},
        {QStringLiteral("exchange"), alertField(&Alert::exchange)},
        {QStringLiteral("script"), alertText([](const Alert& a) { return a.scriptLabel(); },
                                             [](const Alert& a) { return SortValue(a.scriptLabel()); })},
        {QStringLiteral("users"), alertText([](const Alert& a) { return a.usernames(); },
                                            [](const Alert& a) { return SortValue(a.usernames()); })},
        {QStringLiteral("parents"), alertText([](const Alert& a) { return a.parentUsernames(); },
                                              [](const Alert& a) { return SortValue(a.parentUsernames()); })},
        {QStringLiteral("ip"), alertField(&Alert::ipAddress)},
        {QStringLiteral("device"), alertField(&Alert::deviceId)},
        {QStringLiteral("buy"), alertWhole(&Alert::buyClientCount)},
        {QStringLiteral("sell"), alertWhole(&Alert::sellClientCount)},
        {QStringLiteral("window"), alertText([](const Alert& a) { return a.timeFrameLabel(); },
                                             [](const Alert& a) { return SortValue(a.timeFrameSeconds); })},
        {QStringLiteral("match"), alertText([](const Alert& a) { return a.matchKindLabel(); },
                                            [](const Alert& a) { return SortValue(a.matchKind); })},
        {QStringLiteral("entry"), alertFigure(&Alert::entryPrice)},
        {QStringLiteral("exit"), alertFigure(&Alert::exitPrice)},
        {QStringLiteral("qty"), alertFigure(&Alert::quantity)},
        {QStringLiteral("lookback"), alertText([](const Alert& a) { return a.lookbackLabel(); },
                                               [](const Alert& a) { return SortValue(a.lookbackSec); })},
        {QStringLiteral("groupSide"),
         {.cell = [](const Alert& a) { return sideCell(a.side); },
          .sortKey = [](const Alert& a) { return SortValue(a.side); }}},
        {QStringLiteral("pnlPattern"), alertText([](const Alert& a) { return a.pnlPatternLabel(); },
                                                 [](const Alert& a) { return SortValue(a.pnlPattern); })},
        {QStringLiteral("buyCnt"), alertWhole(&Alert::buyCount)},
        {QStringLiteral("sellCnt"), alertWhole(&Alert::sellCount)},
        {QStringLiteral("closed"), alertWhole(&Alert::closedPositions)},
        {QStringLiteral("limit"), alertWhole(&Alert::tradeFrequencyLimit)},
        {QStringLiteral("reason"),
         alertText([](const Alert& a) { return a.reasonLabel(); }, [](const Alert& a) { return SortValue(a.reason); })},
        {QStringLiteral("usage"), alertText([](const Alert& a) { return a.usagePctLabel(); },
                                            [](const Alert& a) { return SortValue(a.usagePct); })},
        {QStringLiteral("cutoff"), alertText([](const Alert& a) { return a.cutoffPctLabel(); },
                                             [](const Alert& a) { return SortValue(a.cutoffPct); })},
        {QStringLiteral("usedMargin"), alertText([](const Alert& a) { return a.usedMarginLabel(); },
                                                 [](const Alert& a) { return SortValue(a.usedMargin); })},
        {QStringLiteral("freeMargin"), alertText([](const Alert& a) { return a.freeMarginLabel(); },
                                                 [](const Alert& a) { return SortValue(a.freeMargin); })},
        {QStringLiteral("credit"),
         alertText([](const Alert& a) { return a.creditLabel(); }, [](const Alert& a) { return SortValue(a.credit); })},
        {QStringLiteral("btstWindow"), alertField(&Alert::window, true)},
        {QStringLiteral("execIst"), alertField(&Alert::executionAtIST, true)},
        {QStringLiteral("openWin"), alertField(&Alert::openingWindow, true)},
        {QStringLiteral("closeWin"), alertField(&Alert::closingWindow, true)},
        {QStringLiteral("profitPct"), alertText([](const Alert& a) { return a.profitPercentLabel(); },
                                                [](const Alert& a) { return SortValue(a.profitPercent); })},
        {QStringLiteral("dealId"),
         alertText([](const Alert& a) { return a.dealId < 1 ? QStringLiteral("-") : QString::number(a.dealId); },
                   [](const Alert& a) { return SortValue(a.dealId); })},
        {QStringLiteral("threshold"), alertText([](const Alert& a) { return a.profitPercentThresholdLabel(); },
                                                [](const Alert& a) { return SortValue(a.profitPercentThreshold); })},
        {QStringLiteral("accounts"), alertWhole(&Alert::clientCount)},
        {QStringLiteral("trades"),
         {.cell =
              [open](const Alert& a) {
                  // The link gets its own copy of the alert, since a click comes long after this
                  // call and the row reference may no longer be valid by then.
                  const Alert shown = a;
                  // The label is the number of trades the alert carries, so an alert with three
                  // trades shows "3". The callback is tested at the click, which leaves the link
                  // without effect when none was given.
                  CellContent link = CellContent::linkCell(QString::number(a.trades.size()), [open, shown] {
                      if (open)
                          open(shown);
                  });
                  link.centered = true; // under its centred title
                  return link;
              },
          .sortKey = [](const Alert& a) { return SortValue(qint64(a.trades.size())); }}},
        {QStringLiteral("status"),
         {.cell = [](const Alert& a) { return surveillanceStatusCell(a.investigateStatus); },
          .sortKey = [](const Alert& a) { return SortValue(a.investigateStatus); }}},
        {QStringLiteral("created"),
         {.cell = [](const Alert& a) { return surveillanceDateCell(a.createdAt); },
          .sortKey = [](const Alert& a) { return SortValue(surveillanceSortInstant(a.createdAt)); }}},
        {QStringLiteral("updatedAt"),
         {.cell = [](const Alert& a) { return surveillanceDateCell(a.updatedAt); },
          .sortKey = [](const Alert& a) { return SortValue(surveillanceSortInstant(a.updatedAt)); }}},
        {QStringLiteral("updatedByUsername"), alertField(&Alert::updatedByUsername, true)},
        {QStringLiteral("action"),
         {.cell =
              [investigate, updating](const Alert& a) {
                  // Asked anew whenever the cell is built, so the label changes only once the cell
                  // is built again. An unset callback counts as nothing being saved, and at most
                  // the rows with the reported id read "Updating...".
                  const bool saving = updating && updating() == a.id;
                  const Alert shown = a;
                  CellContent link = CellContent::linkCell(
                      saving ? QStringLiteral("Updating...") : QStringLiteral("Investigate"), [investigate, shown] {
                          if (investigate)
                              investigate(shown);
                      });
                  link.centered = true;
                  return link;
              }}},
    };
}

} // namespace

// Ids are read as Latin-1 and labels as UTF-8, so a label may hold any character, while an id
// should stay plain ASCII to match the literals used as keys in the hash.
ViewTableColumn surveillanceColumn(const char* id, const char* label, double width, bool sortable) {
    ViewTableColumn c;
    c.id = QString::fromLatin1(id);
    c.label = QString::fromUtf8(label);
    c.width = width;
    c.sortable = sortable;
    return c;
}

// Only a text of length zero becomes a dash. One made of blanks passes unchanged, which is why the
// trade table trims its profit and comment texts before calling this.
QString surveillanceDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

CellContent surveillanceDateCell(const std::optional<QDateTime>& at) {
    return at ? CellContent::dateTimeCell(*at) : CellContent::textCell(QStringLiteral("-"));
}

// A missing time sorts as the start of 1970, so in ascending order such rows come ahead of any
// later date and tie with one another.
QDateTime surveillanceSortInstant(const std::optional<QDateTime>& at) {
    return at ? *at : QDateTime::fromMSecsSinceEpoch(0);
}

// Six shared headers come first, then those of the kind, then six more shared ones. For sameIp
// that makes 6 + 1 + 6 = 13 columns, for marginSurveillance 6 + 6 + 6 = 18.
TableColumnDescriptions<SurveillanceAlert> surveillanceAlertColumns(SurveillanceModuleKind kind,
                                                                    const SurveillanceAlertCellActions& actions) {
    using K = SurveillanceModuleKind;
    // The action follows the alert's id: a module's columns run past a full screen's width, and
    // the link a person opens an alert by stays on screen at any width.
    QList<ViewTableColumn> out{col("id", "ALERT ID", 90),        col("action", "ACTION", 140, false),
                               col("exchange", "EXCHANGE", 110), col("script", "SYMBOL", 160),
                               col("users", "USERS", 220),       col("parents", "PARENT USERS", 180)};
    // There is no default branch, so a compiler can warn when a new kind lacks a case. A kind that
    // matches none gets just the twelve shared columns.
    switch (kind) {
    case K::sameIp:
        out.append(col("ip", "IP ADDRESS", 145));
        break;
    case K::sameDevice:
        out.append(col("device", "DEVICE ID", 220));
        break;
    case K::sameTimeTrading:
        // The "window" entry shows the alert's time frame label but sorts by its seconds, so the
        // order follows the length of the frame and not the wording.
        out += {col("buy", "BUY CLIENTS", 110), col("sell", "SELL CLIENTS", 110), col("window", "TIMEFRAME", 120)};
        break;
    case K::sameSymbolTrading:
        out += {col("match", "MATCH", 120), col("entry", "ENTRY", 130), col("exit", "EXIT", 130), col("qty", "QTY", 90),
                col("lookback", "LOOKBACK", 120)};
        break;
    case K::groupTrading:
        out += {col("groupSide", "SIDE", 90), col("window", "TIMEFRAME", 120)};
        break;
    case K::oppositeTrades:
        out += {col("buy", "BUY CLIENTS", 110), col("sell", "SELL CLIENTS", 110), col("window", "TIMEFRAME", 120),
                col("pnlPattern", "PNL PATTERN", 200)};
        break;
    case K::highFrequency:
        out += {col("buyCnt", "BUY COUNT", 110), col("sellCnt", "SELL COUNT", 110), col("closed", "CLOSED", 100),
                col("limit", "LIMIT", 90), col("window", "TIMEFRAME", 120)};
        break;
    case K::marginSurveillance:
        // The "reason" id is shared with pnlSurveillance and draws the same cell there; only the
        // width differs. The percentages and amounts sort by the stored fields, not by their
        // labels.
        out += {col("reason", "REASON", 170),   col("usage", "USAGE %", 100),   col("cutoff", "CUTOFF %", 100),
                col("usedMargin", "USED", 120), col("freeMargin", "FREE", 120), col("credit", "CREDIT", 120)};
        break;
    case K::timeBasedSurveillance:
        // "btstWindow" carries the same title as "window" in other kinds but is a separate entry:
        // it shows the alert's window text, with a dash when empty, and sorts by that text.
        out += {col("btstWindow", "TIMEFRAME", 110), col("groupSide", "SIDE", 90), col("execIst", "EXECUTION IST", 200),
                col("openWin", "OPENING", 130), col("closeWin", "CLOSING", 130)};
        break;
    case K::pnlSurveillance:
        out += {col("reason", "REASON", 220), col("profitPct", "PROFIT %", 120)};
        break;
    case K::profitPercent:
        // A deal id below 1 is shown as "-" yet still sorts by its number, so a row with 0 comes
        // before deal 1.
        out += {col("dealId", "DEAL ID", 100), col("profitPct", "PROFIT %", 120), col("threshold", "THRESHOLD", 120)};
        break;
    }
    // These close the table for all kinds. Times without a value show a dash and sort first,
    // through surveillanceSortInstant.
    out += {col("accounts", "ACCOUNTS", 100),    col("trades", "TRADES", 95),
            col("status", "STATUS", 130),        col("created", "CREATED AT", 190),
            col("updatedAt", "UPDATED AT", 190), col("updatedByUsername", "UPDATED BY", 140)};
    const QHash<QString, AlertEntry> every = alertEntries(actions);
    QList<TableColumnDescription<SurveillanceAlert>> described;
    described.reserve(out.size());
    for (const ViewTableColumn& c : std::as_const(out)) {
        // An id without an entry raises no error: value() returns a default AlertEntry with both
        // functions empty. A new header therefore needs its entry in alertEntries as well.
        const AlertEntry entry = every.value(c.id);
        described.append({.column = c, .cell = entry.cell, .sortKey = entry.sortKey});
    }
    return TableColumnDescriptions<SurveillanceAlert>(std::move(described));
}

// The list is made at the first call and lives until the program ends, so callers may keep the
// reference. The words are upper case, the form surveillanceStatusCell compares against.
const QStringList& surveillanceInvestigationStatuses() {
    static const QStringList statuses{QStringLiteral("NEW"), QStringLiteral("INVESTIGATING"),
                                      QStringLiteral("RESOLVED"), QStringLiteral("DISMISSED")};
    return statuses;
}

// Draws from back to front: underlay, tinted fill with its edge, then the word. The painter's
// font, pen, brush and antialiasing stay changed afterwards, so a caller that goes on painting
// must set or restore its own.
void paintSurveillancePill(QPainter& painter, const QRectF& cell, const QString& word,
                           const SurveillancePillLook& look) {
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    // Measured after the bold 11 pixel font is set, since the metrics follow the painter's current
    // font. The extra 18 leaves 9 on either side: a word 60 wide gives a pill of 78, whatever the
    // width of the cell.
    const double width = painter.fontMetrics().horizontalAdvance(word) + 18;
    // A cell centred at y = 20 gets a pill from 9 to 31. The corner radius of 11 is half the
    // height of 22, which makes the ends full half circles.
    const QRectF pill(cell.center().x() - width / 2, cell.center().y() - 11, width, 22);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A translucent fill would let the row's background through; the underlay covers it so that
    // the tint looks the same on any row. It is drawn while no pen is set and so gets no outline.
    if (look.underlay) {
        painter.setBrush(*look.underlay);
        painter.drawRoundedRect(pill, 11, 11);
    }
    // Without an edge the earlier NoPen stays in force and the fill has no outline.
    if (look.edge)
        painter.setPen(QPen(*look.edge, 1));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(pill, 11, 11);
    painter.setPen(look.ink);
    painter.drawText(pill, Qt::AlignCenter, word);
}

// The status is matched without regard to case. INVESTIGATING and DISMISSED have colours of their
// own; all else, including NEW, RESOLVED and any unknown word, takes the accent.
CellContent surveillanceStatusCell(const QString& status) {
    const QString text = status.toUpper();
    const ColorRole role = text == u"INVESTIGATING" ? ColorRole::shareUpline
                           : text == u"DISMISSED"   ? ColorRole::mutedText
                                                    : ColorRole::accent;
    // The role is captured, not a colour, because light or dark is known only when the cell is
    // painted. The same cell thus draws correctly in both themes.
    CellContent cell = CellContent::customCell(
        [text, role](QPainter& painter, const QRectF& rect, bool dark) {
            const QColor colour = themeColor(role, dark);
            const ThemePalette palette(dark);
            // The accent as text reads only in its deeper text tone on the pale pill.
            paintSurveillancePill(painter, rect, text,
                                  {.ink = role == ColorRole::accent ? palette.role(VisualRole::accentText) : colour,
                                   .fill = withOpacity(colour, 0.12),
                                   .underlay = palette.role(VisualRole::surface),
                                   .edge = colour});
        },
        text);
    // The drawing function cannot be compared with another, but it depends only on text, role and
    // theme. With the role stored here, two cells of equal text and look draw alike.
    cell.look = quint64(role);
    return cell;
}

TableColumnDescriptions<SurveillanceTrade> surveillanceTradeColumns() {
    using Trade = SurveillanceTrade;
    using TradeColumn = TableColumnDescription<Trade>;
    // A text that the table shows, measures, exports and (unless `sortKey` is given) sorts by.
    const auto text = [](ViewTableColumn column, std::function<QString(const Trade&)> shown,
                         std::function<SortValue(const Trade&)> sortKey = {}) {
        // `shown` is passed by copy here because it is needed once more below, where it is moved
        // into fitText; moving it at this point would leave that one empty.
        TradeColumn entry = textColumnDescription<Trade>(std::move(column), shown);
        if (sortKey)
            entry.sortKey = std::move(sortKey);
        entry.fitText = std::move(shown);
        return entry;
    };
    // Gives a sort function for a figure stored as text, under the same rule as alertFigure: by
    // value, and 0 when it cannot be read.
    const auto figure = [](QString Trade::*field) {
        return [field](const Trade& t) { return SortValue(realFromText(t.*field).value_or(0)); };
    };
    TradeColumn side = text(
        col("side", "SIDE", 85), [](const Trade& t) { return t.side.toUpper(); },
        [](const Trade& t) { return SortValue(t.side); });
    // Replaces only the cell. Export and column fitting keep the upper-case word set above, and
    // sorting keeps the side as stored.
    side.cell = [](const Trade& t) { return CellContent::buySellCell(t.side); };
    // Serves both export and fitting, so the column is measured by the same text that is exported.
    const auto timeText = [](const Trade& t) {
        return t.executionAt ? dateTimeCellText(*t.executionAt) : QStringLiteral("-");
    };
    // No time: a blank cell that measures and exports "-".
    const TradeColumn time{.column = col("time", "EXECUTION TIME", 190),
                           .cell =
                               [](const Trade& t) {
                                   return t.executionAt ? CellContent::dateTimeCell(*t.executionAt)
                                                        : CellContent::textCell(QString());
                               },
                           .sortKey = [](const Trade& t) { return SortValue(surveillanceSortInstant(t.executionAt)); },
                           .exportText = timeText,
                           .fitText = timeText};
    // The columns appear in the order listed. The execution id is shown as text but sorts as a
    // number, and quantity, price and profit sort by their parsed values; the remaining plain
    // texts sort by what they show.
    return TableColumnDescriptions<Trade>(
        {text(col("exchange", "EXCHANGE", 110), [](const Trade& t) { return t.exchangeName; }),
         text(col("symbol", "SYMBOL", 165), [](const Trade& t) { return t.symbolLabel(); }),
         text(col("username", "USERNAME", 130), [](const Trade& t) { return t.username; }),
         text(col("parent", "PARENT USER", 140), [](const Trade& t) { return t.parentUsername; }),
         text(
             col("execution", "EXECUTION ID", 125), [](const Trade& t) { return QString::number(t.executionId); },
             [](const Trade& t) { return SortValue(t.executionId); }),
         side,
         text(
             col("quantity", "QUANTITY", 110), [](const Trade& t) { return t.quantity; }, figure(&Trade::quantity)),
         text(
             col("price", "PRICE", 120), [](const Trade& t) { return t.price; }, figure(&Trade::price)),
         text(
             col("pnl", "PNL", 130), [](const Trade& t) { return dashIfEmpty(t.pnl.trimmed()); }, figure(&Trade::pnl)),
         text(col("comment", "COMMENT", 150), [](const Trade& t) { return dashIfEmpty(t.comment.trimmed()); }),
         text(col("device", "DEVICE ID", 230), [](const Trade& t) { return t.deviceId; }), time});
}

} // namespace brakenvale::surveillance
