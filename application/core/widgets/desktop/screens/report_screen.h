#pragma once

#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/screens/list_screen.h"

#include <QVBoxLayout>

namespace brakenvale {

// What a report adds to a list screen's export when the top bar runs it: the report's moment
// (the market snapshot its live cells are priced against) is taken first, then `exportAs`.
class ReportExports {
public:
    virtual ~ReportExports() = default;
    virtual QCoro::Task<ScreenExportOutcome> exportReport(TableExportService::Format format) = 0;
};

template <class Row>
struct ReportScreenOptions : ListScreenOptions<Row> {
    ReportFilterChoices choices{};
    // A report inside a drill-down dialog has no filter bar: its defaults are its one query.
    bool withFilterBar = true;
    // The summary strip between the filter bar and the header line (total boxes, summary bars,
    // total cards); taken over.
    QWidget* summary = nullptr;
    // The header's export control; a report under `ReportPageWrapper` has none (the top bar's
    // buttons run `exportReport`).
    bool exportControl = true;
    // Runs as the top bar's export starts, before any text is gathered.
    std::function<void()> onExportStart{};
};

// A report: its filters and date range, the table with a totals row, paging, the exports, the
// empty state (the table's) and the error state of a failed first load ("Retry"). Reports have
// no live feed of rows; `subscribe` is left empty. A report with live figures keeps a
// `ReportLiveFigures` over its rows' symbols and calls `refreshLiveColumns` when it says a held
// quote changed.
template <class Row>
class ReportScreen : public ListScreen<Row>, public ReportExports {
public:
    using Options = ReportScreenOptions<Row>;

    explicit ReportScreen(Options options, QWidget* parent = nullptr)
        : ListScreen<Row>(withReportBar(options), parent), m_onExportStart(std::move(options.onExportStart)) {
        if (options.summary) {
            if (auto* column = qobject_cast<QVBoxLayout*>(this->layout())) {
                options.summary->setParent(this);
                column->insertWidget(this->filterBar() ? 1 : 0, options.summary);
            }
        }
        if (!options.exportControl && this->exportButton())
            this->exportButton()->hide();
    }

    QCoro::Task<ScreenExportOutcome> exportReport(TableExportService::Format format) override {
        if (m_onExportStart)
            m_onExportStart();
        return this->exportAs(format);
    }

    // Live figures of the rows changed outside them (quotes): the shown rows' cells are built
    // again and only the cells that differ are reported (the live columns); the totals follow
    // at the next frame.
    void refreshLiveColumns() {
        if (this->isClosed())
            return;
        this->table()->model().refreshAllRows();
        this->rowsChanged();
    }
    // The same for the rows with `keys` only (the rows a moved quote prices); every row when a
    // key is not found.
    void refreshLiveRows(const QStringList& keys) {
        if (this->isClosed())
            return;
        const LiveTableRows<Row>* rows = this->rows();
        QList<int> slots;
        slots.reserve(keys.size());
        for (const QString& key : keys) {
            const int slot = rows ? rows->slotOfKey(key) : -1;
            if (slot < 0) {
                refreshLiveColumns();
                return;
            }
            slots.append(slot);
        }
        this->table()->model().updateRows(slots);
        this->rowsChanged();
    }

private:
    // The list screen's part of `options`; the report's own fields stay readable.
    static ListScreenOptions<Row> withReportBar(Options& options) {
        if (options.withFilterBar)
            options.frame.filterBar = reportFilterBarOptions(options.choices);
        else
            options.frame.filterBar.reset();
        options.frame.errorState = true;
        return std::move(static_cast<ListScreenOptions<Row>&>(options));
    }

    std::function<void()> m_onExportStart;
};

} // namespace brakenvale
