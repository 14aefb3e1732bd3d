/*
 * Builds one side's settlement card as a header, a table and a row of footer sums, and keeps the
 * three in step. Rows go through prepare, which sums them in decimal, then setRows stores rows and
 * sums, hands the table its own copy and rebuilds the footer from the stored sums. The table and
 * the footer both follow m_columns, so whoever changes that list must set it on the table and then
 * rebuild the footer. Hovering takes another path: the event filter on the table's viewport asks
 * nameCutShortAt, which maps the cell back to a row in m_rows.
 */
#include "features/settlement_reports/presentation/desktop/shared_settlement_table.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"
#include "features/settlement_reports/presentation/desktop/settlement_card_columns.h"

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

// A figure that has no decimal form counts as zero, so one such row adds nothing to a sum and
// leaves the other rows' sum intact.
DecimalAmount cardExact(double v) {
    return DecimalAmount::fromReal(v).value_or(DecimalAmount());
}

// Designated initialisers must stay in the order in which the layout declares its fields, or this
// no longer compiles. The two flags alone decide which optional columns the layout asks for.
SettlementCardLayout cardLayout(const SharedSettlementTable::Config& config, bool interest, bool brokerFee) {
    return {.profitSide = config.profitSide,
            .pnlLabel = config.pnlLabel,
            .middleLabel = config.middleLabel,
            .interestLabel = config.interestLabel,
            .brokerFeeLabel = config.brokerFeeLabel,
            .interest = interest,
            .brokerFee = brokerFee,
            .onUserTap = config.onUserTap};
}

} // namespace

// The whole trimmed text must match: " m " and "Master" pass, while "SUBMASTER" does not.
bool settlementCardIsMasterType(const QString& userType) {
    const QString upper = userType.trimmed().toUpper();
    return upper == u"MASTER" || upper == u"M";
}

// The order of the tests decides the form. A master with a share keeps the brackets even on a loss
// card with parenthesised labels; a master without one falls through to the later forms. With no
// share, "u1" of type "CLIENT" gives "u1 (CLIENT)" on such a loss card and "u1 [CLIENT]" on a
// profit card. The type is written as it came, neither trimmed nor upper-cased.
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

TableColumnDescriptions<SettlementCardRow> SharedSettlementTable::columns(const Config& config, bool interest,
                                                                          bool brokerFee) {
    return settlementCardColumns(cardLayout(config, interest, brokerFee));
}

// The order of construction matters: rebuildFooter reads the table's scroll bar, m_columns and
// m_cardColumns and fills m_footer, so all of them must exist before its first call.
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
    // One pixel is kept free on every side because the outline is painted there, and child widgets
    // are drawn over their parent's painting.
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
    // The table draws no panel or border of its own, so that the rounded card painted under it
    // stays visible.
    options.decoration = TableDecoration{.color = palette.color(ColorRole::transparent),
                                         .borderColor = palette.color(ColorRole::transparent),
                                         .borderWidth = 0,
                                         .radius = 0};
    // The cells of every column a card can show; the columns shown follow the optional ones on.
    m_cardColumns = settlementCardColumnList(cardLayout(m_config, true, true));
    // The cells are described once with both optional columns on, while the columns shown start
    // with both off, matching the initial m_interest and m_brokerFee. Switching a column on later
    // therefore needs only a new column list, not new cells.
    m_description = columns(m_config, true, true);
    m_columns = columns(m_config, false, false).columns();
    options.columns = m_columns;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(m_config.profitSide ? QStringLiteral("settlement_profit_table")
                                               : QStringLiteral("settlement_loss_table"));
    column->addWidget(m_table, 1);
    // Tooltip events over the cells arrive at the viewport, not at the view, and carry positions
    // in its coordinates, which is what indexAt expects.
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
    m_totalPill->setText(settlementCardAmount(0));
    rebuildFooter();
    // The footer's panel and texts are coloured for a theme: made again when it flips.
    new ThemeFollower(m_footer, [this] { rebuildFooter(); });
    // Gives the table an empty row source at generation 0; the first setRows moves on to
    // generation 1.
    pushRows();
}

// A name cut short in its cell shows whole in a tooltip.
void SharedSettlementTable::paintEvent(QPaintEvent*) {
    // The palette is read at each paint, so the update asked for by the theme follower is enough
    // to recolour the panel and outline.
    const ThemePalette palette = ThemePalette::of(this);
    const QColor side = palette.role(m_config.profitSide ? VisualRole::accent : VisualRole::negative);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A pen one pixel wide is centred on its path, so half a pixel of inset keeps the stroke
    // inside the widget: on a card 300 wide the path runs from 0.5 to 299.5 and the stroke covers
    // 0 to 300.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(card, palette.role(VisualRole::surface));
    painter.setPen(QPen(withOpacity(side, 0.35), 1));
    painter.drawPath(card);
}

// Answers only the viewport's tooltip events and consumes them, so the view shows no tooltip of
// its own; other events go on to the base class.
bool SharedSettlementTable::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || watched != m_table->view().viewport())
        return QFrame::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString name = nameCutShortAt(help->pos());
    // An empty name hides the tooltip left from the cell the pointer was over before.
    if (name.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), name, m_table->view().viewport());
    return true;
}

// Empty means no tooltip: off the cells, over a column that has none, or where the column's own
// function finds nothing to add for the cell's present width and font.
QString SharedSettlementTable::nameCutShortAt(const QPoint& viewportPos) const {
    QTableView& view = m_table->view();
    const QModelIndex index = view.indexAt(viewportPos);
    if (!index.isValid() || index.column() >= m_table->model().columns().size())
        return QString();
    const SettlementCardColumn* column = cardColumn(m_table->model().columns().at(index.column()).id);
    if (!column || !column->tooltip)
        return QString();
    // The row on screen is not the row's place in m_rows once the table is sorted, so it is mapped
    // back first. The mapping holds because the table's copy is made in the order of m_rows.
    const int slot = m_table->model().sourceRow(index.row());
    if (slot < 0 || slot >= m_rows.size())
        return QString();
    return column->tooltip(m_rows.at(slot), view.visualRect(index).width(), view.font());
}

// The pointer leads into m_cardColumns, which is filled in the constructor and not changed
// afterwards, so it stays valid as long as the card.
const SettlementCardColumn* SharedSettlementTable::cardColumn(const QString& id) const {
    for (const SettlementCardColumn& c : m_cardColumns)
        if (c.table.column.id == id)
            return &c;
    return nullptr;
}

// Finds the label by the "column" property that rebuildFooter puts on it. The next rebuild deletes
// the label, so callers must not keep the pointer across setRows, setOptionalColumns or a theme
// change.
QLabel* SharedSettlementTable::footerCell(const QString& columnId) const {
    for (QLabel* label : m_footer->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->property("column").toString() == columnId)
            return label;
    return nullptr;
}

// Touches no member and no widget, which is what lets it run off the UI thread. Adding in decimal
// keeps binary rounding from building up over many rows: 0.1 and 0.2 give 0.3, not
// 0.30000000000000004.
SharedSettlementTable::Prepared SharedSettlementTable::prepare(QList<SettlementCardRow> rows) {
    Prepared out;
    DecimalAmount pnl, middle, interest, fee, total;
    for (const SettlementCardRow& r : std::as_const(rows)) {
        pnl += cardExact(r.pnl);
        middle += cardExact(r.middle);
        interest += cardExact(r.interest);
        fee += cardExact(r.brokerFee);
        total += cardExact(r.total);
    }
    // The values are matched to the fields of Sums by position and all are doubles, so a changed
    // order would compile and swap the figures.
    out.sums = {pnl.toDouble(), middle.toDouble(), interest.toDouble(), fee.toDouble(), total.toDouble()};
    // The table's copy must be taken before the rows are moved away on the next line.
    out.tableRows.assign(rows.cbegin(), rows.cend());
    out.rows = std::move(rows);
    return out;
}

// Sums and copies on the calling thread; for large reports call prepare on a worker and pass its
// result to the other overload.
void SharedSettlementTable::setRows(QList<SettlementCardRow> rows) {
    setRows(prepare(std::move(rows)));
}

// The rows and sums are stored first because the footer is rebuilt from them. The generation is
// raised before the push, so each new set of rows reaches the table under a new number.
void SharedSettlementTable::setRows(Prepared prepared) {
    m_rows = std::move(prepared.rows);
    m_sums = prepared.sums;
    m_count->setText(QString::number(m_rows.size()) +
                     (m_rows.size() == 1 ? QStringLiteral(" user") : QStringLiteral(" users")));
    m_totalPill->setText(settlementCardAmount(m_sums.total));
    ++m_generation;
    pushRows(std::move(prepared.tableRows));
    rebuildFooter();
}

// The rows are not pushed again: their cells for both optional columns are already described and
// their sums already kept. m_columns is replaced before the footer is rebuilt, since the footer
// makes one cell for each entry in it.
void SharedSettlementTable::setOptionalColumns(bool interest, bool brokerFee) {
    if (interest == m_interest && brokerFee == m_brokerFee)
        return;
    m_interest = interest;
    m_brokerFee = brokerFee;
    m_columns = columns(m_config, interest, brokerFee).columns();
    m_table->setColumns(m_columns);
    rebuildFooter();
}

// Copies m_rows for the table; setRows avoids this copy on the UI thread by passing the one that
// prepare made.
void SharedSettlementTable::pushRows() {
    pushRows(std::vector<SettlementCardRow>(m_rows.cbegin(), m_rows.cend()));
}

void SharedSettlementTable::pushRows(std::vector<SettlementCardRow> tableRows) {
    const bool profit = m_config.profitSide;
    // A local copy for the functions below to capture by value, so that the cells and sort keys do
    // not reach back into the card.
    const TableColumnDescriptions<SettlementCardRow> columns = m_description;
    TableRows<SettlementCardRow>::Functions f;
    // A QString, not the deduced concatenation, which would outlive the parts it refers to.
    f.rowKey = [](const SettlementCardRow& r) -> QString { return r.userId + QLatin1Char('|') + r.username; };
    f.cellBuilder = [columns](const SettlementCardRow& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    f.sortValue = [columns](const SettlementCardRow& r, const QString& id) { return columns.sortKey(r, id); };
    // Every second row in a faint wash of the side's colour over the card, in the theme shown now.
    f.rowColor = [this, profit](const SettlementCardRow&, int index) -> std::optional<QColor> {
        // The first row, index 0, stays plain and index 1 is the first one washed.
        if (index % 2 == 0)
            return std::nullopt;
        const ThemePalette palette = ThemePalette::of(this);
        const QColor panel = palette.role(VisualRole::surface);
        const QColor side = palette.role(profit ? VisualRole::accent : VisualRole::negative);
        constexpr double a = 0.035;
        // Mixes the two into an opaque colour instead of laying a translucent one on top: a
        // channel at 1.0 on the panel and 0.2 in the side's colour becomes 0.965 + 0.007 = 0.972.
        return QColor::fromRgbF(panel.redF() * (1 - a) + side.redF() * a, panel.greenF() * (1 - a) + side.greenF() * a,
                                panel.blueF() * (1 - a) + side.blueF() * a);
    };
    m_table->setRows(std::make_shared<TableRows<SettlementCardRow>>(std::move(tableRows), std::move(f)), m_generation);
}

double SharedSettlementTable::keptSum(double SettlementCardRow::*field) const {
    // The figures setRows has summed already; any other is summed here, exactly as they are.
    if (field == &SettlementCardRow::pnl)
        return m_sums.pnl;
    if (field == &SettlementCardRow::middle)
        return m_sums.middle;
    if (field == &SettlementCardRow::interest)
        return m_sums.interest;
    if (field == &SettlementCardRow::brokerFee)
        return m_sums.brokerFee;
    if (field == &SettlementCardRow::total)
        return m_sums.total;
    // Reached only for a field without a kept sum, such as the share; it walks all the rows at
    // each call.
    DecimalAmount sum;
    for (const SettlementCardRow& r : std::as_const(m_rows))
        sum += cardExact(r.*field);
    return sum.toDouble();
}

// Throws the old cells away and makes one for each shown column, so it must run after any change
// to m_columns, the sums or the theme.
void SharedSettlementTable::rebuildFooter() {
    auto* row = static_cast<QHBoxLayout*>(m_footer->layout());
    // takeAt hands over the item but not its widget, so both are deleted. Deleting the label at
    // once, not later, keeps footerCell from finding an old cell beside its replacement.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The rows' width leaves the table's vertical bar (always shown) at the right: so does the footer.
    const QScrollBar* bar = m_table->view().verticalScrollBar();
    // Under any other scroll bar policy no room is kept, and the cells run to the card's edge.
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
    // The footer fills its own background, so the tint is mixed into the panel by its alpha to
    // give an opaque colour: a panel channel of 1.0 under a tint of 0 at alpha 0.1 becomes 0.9.
    footerPalette.setColor(QPalette::Window, QColor::fromRgbF(panel.redF() * (1 - a) + tint.redF() * a,
                                                              panel.greenF() * (1 - a) + tint.greenF() * a,
                                                              panel.blueF() * (1 - a) + tint.blueF() * a));
    m_footer->setPalette(footerPalette);
    for (const ViewTableColumn& c : std::as_const(m_columns)) {
        // A sum wider than its column (a half-screen window) ends in an ellipsis, whole in its
        // tooltip, rather than being cut at the cell's edge.
        QLabel* cell =
            makePlainLabel(QString(), {.alignment = c.alignment.value_or(Qt::AlignCenter), .elide = true}, m_footer);
        cell->setProperty("column", c.id);
        cell->setContentsMargins(6, 0, 6, 0);
        const SettlementCardColumn* described = cardColumn(c.id);
        // A shown column without a sum, or one with no card description, takes the heading instead
        // of a figure.
        if (!described || !described->footerSum) {
            cell->setText(QStringLiteral("TOTAL"));
            QFont font = widget_tokens::openSans({.fontSize = 11, .fontWeight = 800}).font;
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            cell->setFont(font);
            setTextRole(cell, VisualRole::mutedText);
        } else {
            cell->setText(settlementCardAmount(keptSum(described->footerSum)));
            cell->setToolTip(cell->text());
            const bool total = described->total;
            cell->setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = total ? 800 : 700}).font);
            setTextRole(cell, total ? (m_config.profitSide ? VisualRole::accentText : VisualRole::negative)
                                    : VisualRole::text);
        }
        // The width share of the declared width, so that the cells follow the stretched columns.
        const int share = std::clamp(int(std::lround(c.width)), 1, 10000);
        // With the width policy ignored, the text's own length has no say, and a long sum cannot
        // push its neighbours out of line with the columns above.
        cell->setMinimumWidth(1);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The share is the stretch factor: columns declared 120 and 60 wide split 300 pixels into
        // 200 and 100. Its lower bound of 1 keeps a column declared at zero width from losing its
        // cell.
        row->addWidget(cell, share);
        // A child added to a footer already on screen would wait for a later turn of the event
        // loop to be shown; a picture or a paint in between showed a footer without its sums.
        cell->show();
    }
}

} // namespace brakenvale
