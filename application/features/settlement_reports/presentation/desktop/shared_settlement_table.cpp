#include "features/settlement_reports/presentation/desktop/shared_settlement_table.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brakenvale {

namespace {

QString cardAmount(double v) {
    return NumberFormatter::formatIndianDecimal(v, 4);
}

DecimalAmount cardExact(double v) {
    return DecimalAmount::fromReal(v).value_or(DecimalAmount());
}

ViewTableColumn cardColumn(const char* key, QString title, double width, bool numeric) {
    return textLeftColumn(QLatin1String(key), std::move(title), width, numeric);
}

// The chip's label font and the room its label has in a cell of `cellWidth` (the chip's margin,
// paddings and chevron take the rest).
QFont masterChipFont(QFont base) {
    base.setPointSizeF(9.5);
    base.setBold(true);
    return base;
}

double masterChipTextRoom(double cellWidth) {
    return cellWidth - 44;
}

// A master's name: a rounded tinted chip with the name and a chevron in the side's colour.
CellContent masterChipCell(const SettlementCardRow& row, bool profitSide, std::function<void()> tap) {
    const QString label = row.label;
    CellContent c = CellContent::customCell(
        [label, profitSide](QPainter& painter, const QRectF& cell, bool dark) {
            const QColor accent = ThemePalette(dark).role(profitSide ? VisualRole::accentText : VisualRole::negative);
            const QFont font = masterChipFont(painter.font());
            const QFontMetricsF metrics(font);
            const double textWidth = std::min(metrics.horizontalAdvance(label), masterChipTextRoom(cell.width()));
            const QRectF chip(cell.left() + 8, cell.center().y() - 12, textWidth + 34, 24);
            QPainterPath path;
            path.addRoundedRect(chip, 8, 8);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(path, withOpacity(accent, 0.10));
            painter.setPen(QPen(withOpacity(accent, 0.28), 1));
            painter.drawPath(path);
            painter.setFont(font);
            painter.setPen(accent);
            const QRectF text(chip.left() + 10, chip.top(), textWidth, chip.height());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(label, Qt::ElideRight, textWidth));
            painter.drawText(QRectF(text.right() + 4, chip.top(), 14, chip.height()), Qt::AlignCenter,
                             QStringLiteral("›"));
            painter.restore();
        },
        label);
    c.onTapAt = [tap = std::move(tap)](QPointF, QSizeF) {
        if (tap)
            tap();
    };
    return c;
}

} // namespace

bool settlementCardIsMasterType(const QString& userType) {
    const QString upper = userType.trimmed().toUpper();
    return upper == u"MASTER" || upper == u"M";
}

QString settlementCardLabel(const QString& username, const QString& userType, std::optional<double> share,
                            bool parenthesisedLoss, bool profitSide) {
    if (userType.isEmpty())
        return username;
    if (share && settlementCardIsMasterType(userType))
        return username + QStringLiteral(" [") + userType + QStringLiteral(" - ") +
               SettlementEntry::formatSharePct(*share) + QLatin1Char(']');
    if (parenthesisedLoss && !profitSide)
        return username + QStringLiteral(" (") + userType + QLatin1Char(')');
    return username + QStringLiteral(" [") + userType + QLatin1Char(']');
}

QList<ViewTableColumn> SharedSettlementTable::columns(const Config& config, bool interest, bool brokerFee) {
    QList<ViewTableColumn> out{cardColumn("username", QStringLiteral("Username"), 170, false),
                               cardColumn("pnl", config.pnlLabel, 120, true),
                               cardColumn("middle", config.middleLabel, 120, true)};
    if (interest)
        out.append(cardColumn("interest", config.interestLabel, 110, true));
    if (brokerFee)
        out.append(cardColumn("broker_fee", config.brokerFeeLabel, 120, true));
    out.append(cardColumn("total", QStringLiteral("Total"), 120, true));
    return out;
}

SharedSettlementTable::SharedSettlementTable(Config config, QWidget* parent)
    : QFrame(parent), m_config(std::move(config)) {
    setObjectName(m_config.profitSide ? QStringLiteral("settlement_profit_card")
                                      : QStringLiteral("settlement_loss_card"));
    const ThemePalette palette = ThemePalette::of(this);
    const QColor side = palette.role(m_config.profitSide ? VisualRole::accent : VisualRole::negative);
    setFrameShape(QFrame::NoFrame);
    // The card's panel and outline are painted (see paintEvent) rather than styled: a style sheet
    // here would hold the table under it to the palette of the theme the card was made in.
    new ThemeFollower(this, [this] { update(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 12, 10);
    headerRow->setSpacing(10);
    auto* badge = new QLabel(m_config.profitSide ? QStringLiteral("↗") : QStringLiteral("↘"), header);
    badge->setFixedSize(30, 30);
    badge->setAlignment(Qt::AlignCenter);
    badge->setAutoFillBackground(true);
    QPalette badgePalette = badge->palette();
    badgePalette.setColor(QPalette::Window, side);
    badgePalette.setColor(QPalette::WindowText, palette.color(ColorRole::onAccent));
    badge->setPalette(badgePalette);
    headerRow->addWidget(badge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(m_config.title.toUpper(), header);
    title->setObjectName(QStringLiteral("settlement_card_title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(widget_tokens::openSans({.fontSize = 14, .fontWeight = 700}).font);
    const VisualRole sideText = m_config.profitSide ? VisualRole::accentText : VisualRole::negative;
    setTextRole(title, sideText);
    titles->addWidget(title);
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("settlement_card_count"));
    m_count->setTextFormat(Qt::PlainText);
    setTextRole(m_count, VisualRole::mutedText);
    titles->addWidget(m_count);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    m_totalPill = new QLabel(header);
    m_totalPill->setObjectName(QStringLiteral("settlement_card_total"));
    m_totalPill->setTextFormat(Qt::PlainText);
    m_totalPill->setFont(widget_tokens::openSans({.fontSize = 13, .fontWeight = 700}).font);
    setTextRole(m_totalPill, sideText);
    headerRow->addWidget(m_totalPill);
    column->addWidget(header);

    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("Nothing to show yet");
    options.showRowDividers = false;
    options.stretchColumns = true;
    options.fillAvailableWidth = true;
    options.decoration = TableDecoration{.color = palette.color(ColorRole::transparent),
                                         .borderColor = palette.color(ColorRole::transparent),
                                         .borderWidth = 0,
                                         .radius = 0};
    m_columns = columns(m_config, false, false);
    options.columns = m_columns;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(m_config.profitSide ? QStringLiteral("settlement_profit_table")
                                               : QStringLiteral("settlement_loss_table"));
    column->addWidget(m_table, 1);
    m_table->view().viewport()->installEventFilter(this);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("settlement_card_footer"));
    m_footer->setAutoFillBackground(true);
    m_footer->setMinimumHeight(36);
    auto* footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(0);
    column->addWidget(m_footer);
    m_count->setText(QStringLiteral("0 users"));
    m_totalPill->setText(cardAmount(0));
    rebuildFooter();
    // The footer's panel and texts are coloured for a theme: made again when it flips.
    new ThemeFollower(m_footer, [this] { rebuildFooter(); });
    pushRows();
}

// A name cut short in its cell shows whole in a tooltip.
void SharedSettlementTable::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    const QColor side = palette.role(m_config.profitSide ? VisualRole::accent : VisualRole::negative);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(card, palette.role(VisualRole::surface));
    painter.setPen(QPen(withOpacity(side, 0.35), 1));
    painter.drawPath(card);
}

bool SharedSettlementTable::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || watched != m_table->view().viewport())
        return QFrame::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString name = nameCutShortAt(help->pos());
    if (name.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), name, m_table->view().viewport());
    return true;
}

QString SharedSettlementTable::nameCutShortAt(const QPoint& viewportPos) const {
    QTableView& view = m_table->view();
    const QModelIndex index = view.indexAt(viewportPos);
    if (!index.isValid() || index.column() >= m_table->model().columns().size() ||
        m_table->model().columns().at(index.column()).id != u"username")
        return QString();
    const int slot = m_table->model().sourceRow(index.row());
    if (slot < 0 || slot >= m_rows.size())
        return QString();
    const SettlementCardRow& row = m_rows.at(slot);
    const double cellWidth = view.visualRect(index).width();
    const bool cut = row.master ? QFontMetricsF(masterChipFont(view.font())).horizontalAdvance(row.label) >
                                      masterChipTextRoom(cellWidth)
                                : QFontMetricsF(view.font()).horizontalAdvance(row.label) > cellWidth - 29;
    return cut ? row.label : QString();
}

QLabel* SharedSettlementTable::footerCell(const QString& columnId) const {
    for (QLabel* label : m_footer->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->property("column").toString() == columnId)
            return label;
    return nullptr;
}

void SharedSettlementTable::setRows(QList<SettlementCardRow> rows) {
    m_rows = std::move(rows);
    DecimalAmount pnl, middle, interest, fee, total;
    for (const SettlementCardRow& r : std::as_const(m_rows)) {
        pnl += cardExact(r.pnl);
        middle += cardExact(r.middle);
        interest += cardExact(r.interest);
        fee += cardExact(r.brokerFee);
        total += cardExact(r.total);
    }
    m_sums = {pnl.toDouble(), middle.toDouble(), interest.toDouble(), fee.toDouble(), total.toDouble()};
    m_count->setText(QString::number(m_rows.size()) +
                     (m_rows.size() == 1 ? QStringLiteral(" user") : QStringLiteral(" users")));
    m_totalPill->setText(cardAmount(m_sums.total));
    ++m_generation;
    pushRows();
    rebuildFooter();
}

void SharedSettlementTable::setOptionalColumns(bool interest, bool brokerFee) {
    if (interest == m_interest && brokerFee == m_brokerFee)
        return;
    m_interest = interest;
    m_brokerFee = brokerFee;
    m_columns = columns(m_config, interest, brokerFee);
    m_table->setColumns(m_columns);
    rebuildFooter();
}

void SharedSettlementTable::pushRows() {
    const bool profit = m_config.profitSide;
    const UserTap tap = m_config.onUserTap;
    TableRows<SettlementCardRow>::Functions f;
    // A QString, not the deduced concatenation, which would outlive the parts it refers to.
    f.rowKey = [](const SettlementCardRow& r) -> QString { return r.userId + QLatin1Char('|') + r.username; };
    f.cellBuilder = [profit, tap](const SettlementCardRow& r, const ViewTableColumn& c) -> CellContent {
        const QString& id = c.id;
        if (id == u"username") {
            if (r.master)
                return masterChipCell(r, profit, [tap, r] {
                    if (tap)
                        tap(r.userId, r.username, r.userType, r.share);
                });
            CellContent cell = CellContent::textCell(r.label);
            cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            return cell;
        }
        double v = 0;
        if (id == u"pnl")
            v = r.pnl;
        else if (id == u"middle")
            v = r.middle;
        else if (id == u"interest")
            v = r.interest;
        else if (id == u"broker_fee")
            v = r.brokerFee;
        else if (id == u"total")
            v = r.total;
        else
            return CellContent::textCell(QString());
        CellContent cell = CellContent::numberCell(v);
        cell.text = cardAmount(v);
        if (id == u"total")
            cell.sideTone = profit;
        return cell;
    };
    f.sortValue = [](const SettlementCardRow& r, const QString& id) -> SortValue {
        if (id == u"username")
            return r.username;
        if (id == u"pnl")
            return r.pnl;
        if (id == u"middle")
            return r.middle;
        if (id == u"interest")
            return r.interest;
        if (id == u"broker_fee")
            return r.brokerFee;
        if (id == u"total")
            return r.total;
        return 0.0;
    };
    // Every second row in a faint wash of the side's colour over the card, in the theme shown now.
    f.rowColor = [this, profit](const SettlementCardRow&, int index) -> std::optional<QColor> {
        if (index % 2 == 0)
            return std::nullopt;
        const ThemePalette palette = ThemePalette::of(this);
        const QColor panel = palette.role(VisualRole::surface);
        const QColor side = palette.role(profit ? VisualRole::accent : VisualRole::negative);
        constexpr double a = 0.035;
        return QColor::fromRgbF(panel.redF() * (1 - a) + side.redF() * a, panel.greenF() * (1 - a) + side.greenF() * a,
                                panel.blueF() * (1 - a) + side.blueF() * a);
    };
    m_table->setRows(std::make_shared<TableRows<SettlementCardRow>>(
                         std::vector<SettlementCardRow>(m_rows.cbegin(), m_rows.cend()), std::move(f)),
                     m_generation);
}

void SharedSettlementTable::rebuildFooter() {
    auto* row = static_cast<QHBoxLayout*>(m_footer->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The rows' width leaves the table's vertical bar (always shown) at the right: so does the footer.
    const QScrollBar* bar = m_table->view().verticalScrollBar();
    const int barWidth =
        m_table->view().verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? bar->sizeHint().width() : 0;
    row->setContentsMargins(0, 0, barWidth, 0);
    const ThemePalette palette = ThemePalette::of(this);
    // The footer's panel follows the theme its texts are coloured for, so "TOTAL" and the sums
    // always read on it (a card made before its window's theme was known kept a light panel).
    QPalette footerPalette = m_footer->palette();
    const QColor panel = palette.role(VisualRole::surface);
    const QColor tint = palette.role(m_config.profitSide ? VisualRole::footerTint : VisualRole::negativeFooterTint);
    const double a = tint.alphaF();
    footerPalette.setColor(QPalette::Window, QColor::fromRgbF(panel.redF() * (1 - a) + tint.redF() * a,
                                                              panel.greenF() * (1 - a) + tint.greenF() * a,
                                                              panel.blueF() * (1 - a) + tint.blueF() * a));
    m_footer->setPalette(footerPalette);
    for (const ViewTableColumn& c : std::as_const(m_columns)) {
        auto* cell = new QLabel(m_footer);
        cell->setProperty("column", c.id);
        cell->setTextFormat(Qt::PlainText);
        cell->setAlignment(c.alignment.value_or(Qt::AlignCenter));
        cell->setContentsMargins(12, 0, 12, 0);
        if (c.id == u"username") {
            cell->setText(QStringLiteral("TOTAL"));
            QFont font = widget_tokens::openSans({.fontSize = 11, .fontWeight = 800}).font;
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            cell->setFont(font);
            setTextRole(cell, VisualRole::mutedText);
        } else {
            double v = 0;
            if (c.id == u"pnl")
                v = m_sums.pnl;
            else if (c.id == u"middle")
                v = m_sums.middle;
            else if (c.id == u"interest")
                v = m_sums.interest;
            else if (c.id == u"broker_fee")
                v = m_sums.brokerFee;
            else if (c.id == u"total")
                v = m_sums.total;
            cell->setText(cardAmount(v));
            const bool total = c.id == u"total";
            cell->setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = total ? 800 : 700}).font);
            setTextRole(cell, total ? (m_config.profitSide ? VisualRole::accentText : VisualRole::negative)
                                    : VisualRole::text);
        }
        // The width share of the declared width, so that the cells follow the stretched columns.
        const int share = std::clamp(int(std::lround(c.width)), 1, 10000);
        cell->setMinimumWidth(1);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(cell, share);
        // A child added to a footer already on screen would wait for a later turn of the event
        // loop to be shown; a picture or a paint in between showed a footer without its sums.
        cell->show();
    }
}

} // namespace brakenvale
