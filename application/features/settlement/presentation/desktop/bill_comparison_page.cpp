/*
 * Shows the state of a bill comparison state holder as a filter bar, an error line and a paged
 * table, and turns presses into events for that holder. Control runs in a loop: a press or a
 * scroll near the end adds an event, the holder signals a changed state, and render() reads the
 * whole state again. Rows go through showRows(), which compares the state's revision with the one
 * last shown and either leaves the table alone, appends a page or builds a new list.
 */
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
#include "features/settlement/presentation/desktop/bill_comparison_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale {

// A shown row: the entry and, for an entry without a profile id, a serial of its own (such
// entries never merge, so each keeps its own row).
struct BillComparisonPage::ShownRow {
    BillComparisonEntry entry;
    qint64 serial = 0;
};

// Keeps the order of the entries. The counter rises only for entries without a positive profile
// id: ids 7, 0, 0 give the serials 0, 1, 2 on a fresh page. It is a member and is not reset
// between lists, so a page appended later cannot repeat the serial of a row already shown.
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
    // render() runs on every state change, and many of them leave the rows as they are. The test
    // of m_rows lets the first call through even when the state's revision equals the initial 0.
    if (m_rows && s.rowsRevision == m_shownRevision)
        return;
    // Appending is right only when exactly one revision has passed and it brought a page. With
    // revision 4 shown, 5 with a merged page is appended; 6 is rebuilt from comparisonData,
    // because the page merged at 5 was never shown and appending the latest alone would leave a
    // gap.
    if (m_rows && s.rowsRevision == m_shownRevision + 1 && !s.mergedPage.isEmpty()) {
        m_shownRevision = s.rowsRevision;
        m_rows->appendPage(shownRowsOf(s.mergedPage));
        return;
    }
    m_shownRevision = s.rowsRevision;
    LiveTableRows<ShownRow>::Functions f;
    // The "n" keeps the two kinds of key apart: profile 3 has the key "3", the keyless row with
    // serial 3 has "n3".
    f.rowKey = [](const ShownRow& r) {
        return r.entry.profileId > 0 ? QString::number(r.entry.profileId)
                                     : QStringLiteral("n") + QString::number(r.serial);
    };
    // Both functions below capture a copy, since the row list keeps them long after this call has
    // ended.
    const TableColumnDescriptions<BillComparisonEntry> columns = billComparisonColumns();
    f.cellBuilder = [columns](const ShownRow& r, const ViewTableColumn& c) { return columns.cell(r.entry, c); };
    f.sortValue = [columns](const ShownRow& r, const QString& id) { return columns.sortKey(r.entry, id); };
    m_rows = std::make_shared<LiveTableRows<ShownRow>>(shownRowsOf(s.comparisonData), std::move(f));
    // The generation rises only here. An appended page goes into the list the table already holds
    // and keeps its generation.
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
    // The button callbacks are plain functions and not Qt connections, so nothing removes them
    // when the page is destroyed; the guarded pointer makes a late call do nothing.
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
    m_table->setColumns(billComparisonColumns().columns());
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
    // The dropdown reports only a label. Its id is looked up among the current periods by
    // dateRangeLabel, the same function render() builds the items with; the two must stay the same
    // or a choice finds no period.
    connect(m_period, &AppDropdown::changed, this, [this](const QString& label) {
        m_bloc->add(SelectBillComparisonPeriodEvent{
            periodIdWithLabel(m_bloc->state().periods, label, &SettlementPeriod::dateRangeLabel)});
    });
    connect(m_bloc.get(), &BillComparisonBloc::stateChanged, this, [this] { render(); });
    // Drawn once before the first event, so the widgets match the holder's present state without
    // waiting for a signal.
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
    // m_barShown starts empty and an empty optional differs from any value, so the first render
    // always fills the bar.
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
    // The placeholder takes the table's place while periods load, or while data loads with no rows
    // held. A load over rows already held leaves the table in view.
    const bool skeleton = s.isLoadingPeriods || (s.isLoadingData && s.comparisonData.isEmpty());
    m_loader->setVisible(skeleton);
    m_table->setVisible(!skeleton);
    m_paging->setLoading(s.isLoadingMore);
    showRows(s);
    // Made after showRows(), so the table already has this state's rows. While a page is loading
    // the offer is withheld, so nearing the end again does not ask for another.
    offerNextPage(*m_table, s.hasNextPage && !s.isLoadingMore, this,
                  [this] { m_bloc->add(LoadMoreBillComparisonEvent{}); });
}

} // namespace brakenvale
