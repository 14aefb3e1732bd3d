#include "features/surveillance/presentation/surveillance_alert_columns.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"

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

CellContent whole(qint64 value) {
    return CellContent::textCell(QString::number(value));
}

} // namespace

ViewTableColumn surveillanceColumn(const char* id, const char* label, double width, bool sortable) {
    ViewTableColumn c;
    c.id = QString::fromLatin1(id);
    c.label = QString::fromUtf8(label);
    c.width = width;
    c.sortable = sortable;
    return c;
}

QString surveillanceDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

CellContent surveillanceDateCell(const std::optional<QDateTime>& at) {
    return at ? CellContent::dateTimeCell(*at) : CellContent::textCell(QStringLiteral("-"));
}

QDateTime surveillanceSortInstant(const std::optional<QDateTime>& at) {
    return at ? *at : QDateTime::fromMSecsSinceEpoch(0);
}

QList<ViewTableColumn> surveillanceAlertColumns(SurveillanceModuleKind kind) {
    using K = SurveillanceModuleKind;
    QList<ViewTableColumn> out{col("id", "ALERT ID", 90), col("exchange", "EXCHANGE", 110),
                               col("script", "SYMBOL", 160), col("users", "USERS", 220),
                               col("parents", "PARENT USERS", 180)};
    switch (kind) {
    case K::sameIp:
        out.append(col("ip", "IP ADDRESS", 145));
        break;
    case K::sameDevice:
        out.append(col("device", "DEVICE ID", 220));
        break;
    case K::sameTimeTrading:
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
        out += {col("reason", "REASON", 170),   col("usage", "USAGE %", 100),   col("cutoff", "CUTOFF %", 100),
                col("usedMargin", "USED", 120), col("freeMargin", "FREE", 120), col("credit", "CREDIT", 120)};
        break;
    case K::timeBasedSurveillance:
        out += {col("btstWindow", "TIMEFRAME", 110), col("groupSide", "SIDE", 90), col("execIst", "EXECUTION IST", 200),
                col("openWin", "OPENING", 130), col("closeWin", "CLOSING", 130)};
        break;
    case K::pnlSurveillance:
        out += {col("reason", "REASON", 220), col("profitPct", "PROFIT %", 120)};
        break;
    case K::profitPercent:
        out += {col("dealId", "DEAL ID", 100), col("profitPct", "PROFIT %", 120), col("threshold", "THRESHOLD", 120)};
        break;
    }
    out += {col("accounts", "ACCOUNTS", 100),    col("trades", "TRADES", 95),
            col("status", "STATUS", 130),        col("created", "CREATED AT", 190),
            col("updatedAt", "UPDATED AT", 190), col("updatedByUsername", "UPDATED BY", 140),
            col("action", "ACTION", 140, false)};
    return out;
}

const QStringList& surveillanceInvestigationStatuses() {
    static const QStringList statuses{QStringLiteral("NEW"), QStringLiteral("INVESTIGATING"),
                                      QStringLiteral("RESOLVED"), QStringLiteral("DISMISSED")};
    return statuses;
}

CellContent surveillanceStatusCell(const QString& status) {
    const QString text = status.toUpper();
    const ColorRole role = text == u"INVESTIGATING" ? ColorRole::shareUpline
                           : text == u"DISMISSED"   ? ColorRole::mutedText
                                                    : ColorRole::accent;
    CellContent cell = CellContent::customCell(
        [text, role](QPainter& painter, const QRectF& rect, bool dark) {
            const QColor colour = themeColor(role, dark);
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(11);
            painter.setFont(font);
            const double width = painter.fontMetrics().horizontalAdvance(text) + 18;
            const QRectF pill(rect.center().x() - width / 2, rect.center().y() - 11, width, 22);
            painter.setRenderHint(QPainter::Antialiasing);
            // The pale pill on the plain surface, so that a chosen or hovered row under it leaves
            // its text as readable.
            painter.setPen(Qt::NoPen);
            painter.setBrush(ThemePalette(dark).role(VisualRole::surface));
            painter.drawRoundedRect(pill, 11, 11);
            painter.setPen(QPen(colour, 1));
            painter.setBrush(withOpacity(colour, 0.12));
            painter.drawRoundedRect(pill, 11, 11);
            // The accent as text reads only in its deeper text tone on the pale pill.
            painter.setPen(role == ColorRole::accent ? ThemePalette(dark).role(VisualRole::accentText) : colour);
            painter.drawText(pill, Qt::AlignCenter, text);
        },
        text);
    cell.look = quint64(role);
    return cell;
}

CellContent surveillanceAlertCell(const SurveillanceAlert& a, const ViewTableColumn& column,
                                  const SurveillanceAlertCellActions& actions) {
    const QString& id = column.id;
    if (id == u"id")
        return whole(a.id);
    if (id == u"exchange")
        return CellContent::textCell(a.exchange);
    if (id == u"script")
        return CellContent::textCell(a.scriptLabel());
    if (id == u"users")
        return CellContent::textCell(a.usernames());
    if (id == u"parents")
        return CellContent::textCell(a.parentUsernames());
    if (id == u"ip")
        return CellContent::textCell(a.ipAddress);
    if (id == u"device")
        return CellContent::textCell(a.deviceId);
    if (id == u"buy")
        return whole(a.buyClientCount);
    if (id == u"sell")
        return whole(a.sellClientCount);
    if (id == u"window")
        return CellContent::textCell(a.timeFrameLabel());
    if (id == u"match")
        return CellContent::textCell(a.matchKindLabel());
    if (id == u"entry")
        return CellContent::textCell(dashIfEmpty(a.entryPrice));
    if (id == u"exit")
        return CellContent::textCell(dashIfEmpty(a.exitPrice));
    if (id == u"qty")
        return CellContent::textCell(dashIfEmpty(a.quantity));
    if (id == u"lookback")
        return CellContent::textCell(a.lookbackLabel());
    if (id == u"groupSide")
        return sideCell(a.side);
    if (id == u"pnlPattern")
        return CellContent::textCell(a.pnlPatternLabel());
    if (id == u"buyCnt")
        return whole(a.buyCount);
    if (id == u"sellCnt")
        return whole(a.sellCount);
    if (id == u"closed")
        return whole(a.closedPositions);
    if (id == u"limit")
        return whole(a.tradeFrequencyLimit);
    if (id == u"reason")
        return CellContent::textCell(a.reasonLabel());
    if (id == u"usage")
        return CellContent::textCell(a.usagePctLabel());
    if (id == u"cutoff")
        return CellContent::textCell(a.cutoffPctLabel());
    if (id == u"usedMargin")
        return CellContent::textCell(a.usedMarginLabel());
    if (id == u"freeMargin")
        return CellContent::textCell(a.freeMarginLabel());
    if (id == u"credit")
        return CellContent::textCell(a.creditLabel());
    if (id == u"btstWindow")
        return CellContent::textCell(dashIfEmpty(a.window));
    if (id == u"execIst")
        return CellContent::textCell(dashIfEmpty(a.executionAtIST));
    if (id == u"openWin")
        return CellContent::textCell(dashIfEmpty(a.openingWindow));
    if (id == u"closeWin")
        return CellContent::textCell(dashIfEmpty(a.closingWindow));
    if (id == u"profitPct")
        return CellContent::textCell(a.profitPercentLabel());
    if (id == u"dealId")
        return CellContent::textCell(a.dealId < 1 ? QStringLiteral("-") : QString::number(a.dealId));
    if (id == u"threshold")
        return CellContent::textCell(a.profitPercentThresholdLabel());
    if (id == u"accounts")
        return whole(a.clientCount);
    if (id == u"trades") {
        const SurveillanceAlert shown = a;
        const auto open = actions.openTrades;
        CellContent link = CellContent::linkCell(QString::number(a.trades.size()), [open, shown] {
            if (open)
                open(shown);
        });
        link.centered = true; // under its centred title
        return link;
    }
    if (id == u"status")
        return surveillanceStatusCell(a.investigateStatus);
    if (id == u"created")
        return surveillanceDateCell(a.createdAt);
    if (id == u"updatedAt")
        return surveillanceDateCell(a.updatedAt);
    if (id == u"updatedByUsername")
        return CellContent::textCell(dashIfEmpty(a.updatedByUsername));
    if (id == u"action") {
        const bool saving = actions.updatingAlertId && actions.updatingAlertId() == a.id;
        const SurveillanceAlert shown = a;
        const auto investigate = actions.investigate;
        CellContent link = CellContent::linkCell(saving ? QStringLiteral("Updating...") : QStringLiteral("Investigate"),
                                                 [investigate, shown] {
                                                     if (investigate)
                                                         investigate(shown);
                                                 });
        link.centered = true;
        return link;
    }
    return CellContent::textCell(QString());
}

SortValue surveillanceAlertSortValue(const SurveillanceAlert& a, const QString& id) {
    if (id == u"id")
        return a.id;
    if (id == u"buy")
        return a.buyClientCount;
    if (id == u"sell")
        return a.sellClientCount;
    if (id == u"window")
        return a.timeFrameSeconds;
    if (id == u"lookback")
        return a.lookbackSec;
    if (id == u"buyCnt")
        return a.buyCount;
    if (id == u"sellCnt")
        return a.sellCount;
    if (id == u"closed")
        return a.closedPositions;
    if (id == u"limit")
        return a.tradeFrequencyLimit;
    if (id == u"dealId")
        return a.dealId;
    if (id == u"accounts")
        return a.clientCount;
    if (id == u"trades")
        return qint64(a.trades.size());
    if (id == u"entry")
        return realFromText(a.entryPrice).value_or(0);
    if (id == u"exit")
        return realFromText(a.exitPrice).value_or(0);
    if (id == u"qty")
        return realFromText(a.quantity).value_or(0);
    if (id == u"usage")
        return a.usagePct;
    if (id == u"cutoff")
        return a.cutoffPct;
    if (id == u"usedMargin")
        return a.usedMargin;
    if (id == u"freeMargin")
        return a.freeMargin;
    if (id == u"credit")
        return a.credit;
    if (id == u"profitPct")
        return a.profitPercent;
    if (id == u"threshold")
        return a.profitPercentThreshold;
    if (id == u"created")
        return surveillanceSortInstant(a.createdAt);
    if (id == u"updatedAt")
        return surveillanceSortInstant(a.updatedAt);
    if (id == u"match")
        return a.matchKind;
    if (id == u"groupSide")
        return a.side;
    if (id == u"pnlPattern")
        return a.pnlPattern;
    if (id == u"reason")
        return a.reason;
    if (id == u"btstWindow")
        return a.window;
    if (id == u"execIst")
        return a.executionAtIST;
    if (id == u"openWin")
        return a.openingWindow;
    if (id == u"closeWin")
        return a.closingWindow;
    if (id == u"status")
        return a.investigateStatus;
    if (id == u"updatedByUsername")
        return a.updatedByUsername;
    if (id == u"users")
        return a.usernames();
    if (id == u"parents")
        return a.parentUsernames();
    if (id == u"script")
        return a.scriptLabel();
    if (id == u"exchange")
        return a.exchange;
    if (id == u"ip")
        return a.ipAddress;
    if (id == u"device")
        return a.deviceId;
    return QString();
}

QList<ViewTableColumn> surveillanceTradeColumns() {
    return {col("exchange", "EXCHANGE", 110),
            col("symbol", "SYMBOL", 165),
            col("username", "USERNAME", 130),
            col("parent", "PARENT USER", 140),
            col("execution", "EXECUTION ID", 125),
            col("side", "SIDE", 85),
            col("quantity", "QUANTITY", 110),
            col("price", "PRICE", 120),
            col("pnl", "PNL", 130),
            col("comment", "COMMENT", 150),
            col("device", "DEVICE ID", 230),
            col("time", "EXECUTION TIME", 190)};
}

CellContent surveillanceTradeCell(const SurveillanceTrade& t, const ViewTableColumn& column) {
    if (column.id == u"side")
        return CellContent::buySellCell(t.side);
    if (column.id == u"time")
        return t.executionAt ? CellContent::dateTimeCell(*t.executionAt) : CellContent::textCell(QString());
    return CellContent::textCell(surveillanceTradeExportText(t, column));
}

QString surveillanceTradeExportText(const SurveillanceTrade& t, const ViewTableColumn& column) {
    const QString& id = column.id;
    if (id == u"exchange")
        return t.exchangeName;
    if (id == u"symbol")
        return t.symbolLabel();
    if (id == u"username")
        return t.username;
    if (id == u"parent")
        return t.parentUsername;
    if (id == u"execution")
        return QString::number(t.executionId);
    if (id == u"side")
        return t.side.toUpper();
    if (id == u"quantity")
        return t.quantity;
    if (id == u"price")
        return t.price;
    if (id == u"pnl")
        return dashIfEmpty(t.pnl.trimmed());
    if (id == u"comment")
        return dashIfEmpty(t.comment.trimmed());
    if (id == u"device")
        return t.deviceId;
    if (id == u"time")
        return t.executionAt ? dateTimeCellText(*t.executionAt) : QStringLiteral("-");
    return QString();
}

SortValue surveillanceTradeSortValue(const SurveillanceTrade& t, const QString& id) {
    if (id == u"execution")
        return t.executionId;
    if (id == u"quantity")
        return realFromText(t.quantity).value_or(0);
    if (id == u"price")
        return realFromText(t.price).value_or(0);
    if (id == u"pnl")
        return realFromText(t.pnl).value_or(0);
    if (id == u"time")
        return surveillanceSortInstant(t.executionAt);
    if (id == u"side")
        return t.side;
    return surveillanceTradeExportText(t, ViewTableColumn{.id = id});
}

} // namespace brakenvale::surveillance
