#pragma once

#include "core/widgets/desktop/screens/list_screen.h"

namespace brakenvale {

template <class Row>
struct ReportScreenOptions : ListScreenOptions<Row> {
    ReportFilterChoices choices{};
};

// A report: its filters and date range, the table with a totals row, paging, the exports, the
// empty state (the table's) and the error state of a failed first load ("Retry"). Reports have
// no live feed; `subscribe` is left empty.
template <class Row>
class ReportScreen : public ListScreen<Row> {
public:
    using Options = ReportScreenOptions<Row>;

    explicit ReportScreen(Options options, QWidget* parent = nullptr)
        : ListScreen<Row>(withReportBar(std::move(options)), parent) {}

private:
    static ListScreenOptions<Row> withReportBar(Options options) {
        options.frame.filterBar = reportFilterBarOptions(options.choices);
        options.frame.errorState = true;
        return std::move(static_cast<ListScreenOptions<Row>&>(options));
    }
};

} // namespace brakenvale
