#include "features/settlement/presentation/desktop/bill_comparison_page.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/settlement/presentation/bill_comparison_bloc.h"
#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale {

namespace {

ViewTableColumn billColumn(const char* key, const char* title, double width, bool numeric) {
    return textLeftNumbersRightColumn(QLatin1String(key), QLatin1String(title), width, numeric);
}

// The amount of an amount column and whether its pair disagrees.
std::optional<std::pair<DecimalAmount, bool>> billAmountOf(const BillComparisonEntry& e, const QString& key) {
    if (key == u"bill_total")
        return std::pair(e.billTotal, e.isTotalMismatch());
    if (key == u"bill_brokerage")
        return std::pair(e.billBrk, e.isBrokerageMismatch());
    if (key == u"bill_net_total")
        return std::pair(e.billNetTotal, e.isNetTotalMismatch());
    if (key == u"settlement_total")
        return std::pair(e.settlementTotal, e.isTotalMismatch());
    if (key == u"settlement_brokerage")
        return std::pair(e.settlementBrk, e.isBrokerageMismatch());
    if (key == u"settlement_net_total")
        return std::pair(e.settlementNetTotal, e.isNetTotalMismatch());
    return std::nullopt;
}

QString billTextOf(const BillComparisonEntry& e, const QString& key) {
    if (key == u"username")
        return e.username;
    if (key == u"parentUsername")
        return e.parentUsername;
    if (key == u"rootMasterUsername")
        return e.rootMasterUsername;
    if (key == u"type")
        return e.comparisonType();
    if (const auto amount = billAmountOf(e, key))
        return billComparisonAmountText(amount->first);
    return {};
}

} // namespace

// A shown row: the entry and, for an entry without a profile id, a serial of its own (such
// entries never merge, so each keeps its own row).
struct BillComparisonPage::ShownRow {
    BillComparisonEntry entry;
    qint64 serial = 0;
};

std::vector<BillComparisonPage::ShownRow> BillComparisonPage::shownRowsOf(const QList<BillComparisonEntry>& entries) {
    std::vector<ShownRow> rows;
    rows.reserve(std::size_t(entries.size()));
    for (const BillComparisonEntry& e : entries)
        rows.push_back(ShownRow{e, e.profileId > 0 ? 0 : ++m_keylessSerial});
    return rows;
}

// One keyed row list per loaded list: a further page merged into it is upserted (its rows
// inserted, a repeated user's row replaced), so the table keeps its rows, sort and scroll; only
// another list (another period, a reload, a reset) is handed over as a new one.
void BillComparisonPage::showRows(const BillComparisonState& s) {
    if (m_rows && s.rowsRevision == m_shownRevision)
        return;
    if (m_rows && s.rowsRevision == m_shownRevision + 1 && !s.mergedPage.isEmpty()) {
        m_shownRevision = s.rowsRevision;
        m_rows->appendPage(shownRowsOf(s.mergedPage));
        return;
    }
    m_shownRevision = s.rowsRevision;
    LiveTableRows<ShownRow>::Functions f;
    f.rowKey = [](const ShownRow& r) {
        return r.entry.profileId > 0 ? QString::number(r.entry.profileId)
                                     : QStringLiteral("n") + QString::number(r.serial);
    };
    f.cellBuilder = [](const ShownRow& r, const ViewTableColumn& c) -> CellContent {
        const BillComparisonEntry& e = r.entry;
        CellContent cell = CellContent::textCell(billTextOf(e, c.id));
        cell.alignment = c.alignment;
        // The tones are the theme's, chosen as the cell is painted: the one red where a pair
        // disagrees, the accent's text tone where all agrees.
        if (const auto amount = billAmountOf(e, c.id); amount && amount->second)
            cell.sideTone = false;
        if (c.id == u"type") {
            cell.fontWeight = 600;
            cell.sideTone = e.isAllGood();
        }
        return cell;
    };
    f.sortValue = [](const ShownRow& r, const QString& key) -> SortValue {
        if (const auto amount = billAmountOf(r.entry, key))
            return bhavCopyPriceSortKey(amount->first.toText());
        return billTextOf(r.entry, key).toLower();
    };
    m_rows = std::make_shared<LiveTableRows<ShownRow>>(shownRowsOf(s.comparisonData), std::move(f));
    m_table->setRows(m_rows, ++m_generation);
}

BillComparisonPage::BillComparisonPage(std::shared_ptr<BillComparisonBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("billComparisonPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(10);
    auto* filters = new QHBoxLayout;
    m_period = new AppDropdown({.hint = QStringLiteral("Settlement Period"), .width = 320, .height = 35}, this);
    m_period->setObjectName(QStringLiteral("billComparisonPeriod"));
    filters->addWidget(m_period, 0, Qt::AlignBottom);
    filters->addStretch(1);
    QPointer<BillComparisonPage> self(this);
    ViewResetButtons::Options buttons;
    buttons.onReset = [self] {
        if (self && !self->m_buttons->isLoading())
            self->m_bloc->add(ResetBillComparisonFiltersEvent{});
    };
    buttons.onView = [self] {
        if (self && !self->m_buttons->isLoading() && self->m_bloc->state().selectedPeriodId)
            self->m_bloc->add(LoadBillComparisonDataEvent{});
    };
    m_buttons = new ViewResetButtons(buttons, this);
    filters->addWidget(m_buttons, 0, Qt::AlignBottom);
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
    m_count->setObjectName(QStringLiteral("billComparisonCount"));
    filters->addWidget(m_count, 0, Qt::AlignBottom);
    column->addLayout(filters);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("billComparisonError"));
    setTextRole(m_error, VisualRole::negative);
    column->addWidget(m_error);
    CardLoaderOptions loader;
    loader.itemCount = 5;
    loader.style = CardLoaderStyle::table;
    m_loader = new CardLoaderList(loader, this);
    column->addWidget(m_loader, 1);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("Nothing to show yet");
    options.rowHeight = 34;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("billComparisonTable"));
    m_table->setColumns(
        {billColumn("username", "USERNAME", 130, false), billColumn("parentUsername", "P. USER", 130, false),
         billColumn("rootMasterUsername", "M. USER", 130, false), billColumn("bill_total", "BILL PROFIT", 210, true),
         billColumn("bill_brokerage", "BILL BROKERAGE", 210, true),
         billColumn("bill_net_total", "BILL NET TOTAL", 220, true),
         billColumn("settlement_total", "SETTLEMENT PROFIT", 220, true),
         billColumn("settlement_brokerage", "SETTLEMENT BROKERAGE", 230, true),
         billColumn("settlement_net_total", "SETTLEMENT NET TOTAL", 230, true),
         billColumn("type", "TYPE", 120, false)});
    column->addWidget(m_table, 1);
    // The loader's line keeps its room under the table, so that a further page neither shrinks
    // nor grows the table (each resize repainted all of it and its header).
    auto* pagingRoom = new QWidget(this);
    auto* pagingLine = new QVBoxLayout(pagingRoom);
    pagingLine->setContentsMargins(0, 0, 0, 0);
    m_paging = new TableBottomPaginationLoader(false, pagingRoom);
    pagingLine->addWidget(m_paging);
    pagingRoom->setFixedHeight(m_paging->sizeHint().height());
    column->addWidget(pagingRoom);
    connect(m_period, &AppDropdown::changed, this, [this](const QString& label) {
        m_bloc->add(SelectBillComparisonPeriodEvent{
            periodIdWithLabel(m_bloc->state().periods, label, &SettlementPeriod::dateRangeLabel)});
    });
    connect(m_bloc.get(), &BillComparisonBloc::stateChanged, this, [this] { render(); });
    render();
    m_bloc->add(LoadBillComparisonInitialEvent{});
}

BillComparisonPage::~BillComparisonPage() {
    if (m_bloc)
        m_bloc->close();
}

void BillComparisonPage::render() {
    const BillComparisonState& s = m_bloc->state();
    const bool loading = s.isLoadingPeriods || s.isLoadingData;
    BarShown bar;
    const SettlementPeriodChoices periods =
        settlementPeriodChoices(s.periods, s.selectedPeriod(), &SettlementPeriod::dateRangeLabel);
    bar.periods = periods.labels;
    bar.selected = periods.selected;
    bar.loading = loading;
    bar.canView = !loading && s.selectedPeriodId.has_value();
    if (bar != m_barShown) {
        m_period->setItems(bar.periods);
        m_period->setValue(bar.selected);
        m_period->setEnabled(!s.periods.isEmpty() && !loading);
        m_buttons->setLoading(loading);
        m_buttons->viewButton()->setEnabled(bar.canView);
        m_barShown = std::move(bar);
    }
    m_count->setCount(int(s.totalRecordCount));
    m_error->setText(s.error.value_or(QString()));
    m_error->setVisible(s.error.has_value());
    const bool skeleton = s.isLoadingPeriods || (s.isLoadingData && s.comparisonData.isEmpty());
    m_loader->setVisible(skeleton);
    m_table->setVisible(!skeleton);
    m_paging->setLoading(s.isLoadingMore);
    showRows(s);
    offerNextPage(*m_table, s.hasNextPage && !s.isLoadingMore, this,
                  [this] { m_bloc->add(LoadMoreBillComparisonEvent{}); });
}

} // namespace brakenvale
