/*
 * Shows margin movements in a filtered, paged table with a totals row, as a screen of its own or
 * inside a dialog. The report screen asks its source for a page; that runs a coroutine which sends
 * the exchange and symbol to the repository and tests each returned record with
 * marginHistoryShown. The same test is the screen's own matcher, so a read and the screen judge a
 * row alike. An edit in the filter bar leads back to a new view of the table.
 */
#include "features/positions/presentation/margin_history_screen.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/positions/domain/positions_repository.h"
#include "features/positions/presentation/margin_history_columns.h"

#include <QPointer>

#include <memory>

namespace brakenvale {
namespace {

QString marginFilterValue(const ScreenFilters& filters, const char* id) {
    return filters.value(QString::fromLatin1(id)).trimmed();
}

QCoro::Task<Result<ListPage<MarginHistory>>> fetchMarginHistoryRows(PositionsRepository* positions,
                                                                    ScreenFilters filters, int page) {
    auto read = positions->fetchMarginHistory(marginFilterValue(filters, book_filter::kExchange), page,
                                              marginFilterValue(filters, book_filter::kSymbol));
    Result<MarginHistoryPage> reply = co_await read;
    if (!reply)
        co_return Failure(reply.failure());
    // Each record goes in with its verdict, so one that fails the filters is passed on as false,
    // not skipped here. hasNextPage speaks of the server's pages, so a page can show fewer than 20
    // rows and still have a next one.
    ListPage<MarginHistory> out;
    for (const MarginHistory& row : reply.value().records)
        out.take(row.id, row, marginHistoryShown(row, filters));
    out.hasNextPage = reply.value().hasNextPage;
    co_return out;
}

} // namespace

bool marginHistoryShown(const MarginHistory& row, const ScreenFilters& filters) {
    if (!row.isUsed())
        return false;
    const QString symbol = marginFilterValue(filters, book_filter::kSymbol);
    // A match on either the stored or the displayed symbol is enough, whatever the case. A filter
    // of "gold" accepts a row stored as " GOLD ", since the stored symbol is trimmed and
    // uppercased before the comparison.
    if (!symbol.isEmpty() && row.symbol.trimmed().toUpper() != symbol.toUpper() &&
        row.displaySymbol().toUpper() != symbol.toUpper())
        return false;
    const QString exchange = marginFilterValue(filters, book_filter::kExchange);
    return exchange.isEmpty() || row.exchange.trimmed().toUpper() == exchange.toUpper();
}

ReportScreen<MarginHistory>* makeMarginHistoryScreen(MarginHistoryContext context, QWidget* parent) {
    ReportScreen<MarginHistory>::Options o;
    o.frame.title = QStringLiteral("Used Margin");
    const TableColumnDescriptions<MarginHistory> columns = marginHistoryColumns();
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No margin history found");
    o.choices.dateRange = false;
    o.choices.fields = exchangeSymbolFilterFields(200, true);
    o.pageSize = 20;
    PositionsRepository* positions = context.positions;
    // The repository is captured as a plain pointer, so it has to outlive the screen and its
    // reads.
    o.source = [positions](ScreenFilters filters, int page) {
        return fetchMarginHistoryRows(positions, std::move(filters), page);
    };
    o.rows.rowKey = [](const MarginHistory& r) { return r.id; };
    o.rows.cellBuilder = [columns](const MarginHistory& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.matches = [](const MarginHistory& row, const ScreenFilters& filters) { return marginHistoryShown(row, filters); };
    // The totals are the sums of the amounts as their cells show them (two places each), in
    // exact decimals, so that the footer adds up to what the rows read.
    o.totals = [](const ShownRows<MarginHistory>& rows) {
        // Rounding comes before adding: two rows of 1.004 read 1.00 each and total 2.00, where
        // rounding the raw sum of 2.008 would give 2.01. A value that has no decimal form counts
        // as zero.
        const auto shown = [](double value) {
            return DecimalAmount::fromReal(value).value_or(DecimalAmount()).rounded(2);
        };
        DecimalAmount qty;
        DecimalAmount used;
        for (int i = 0; i < rows.size(); ++i) {
            qty += shown(rows[i].qty);
            used += shown(rows[i].usedMargin);
        }
        return QHash<QString, QString>{{QStringLiteral("dateTime"), QStringLiteral("TOTAL")},
                                       {QStringLiteral("qty"), qty.toFixed(2)},
                                       {QStringLiteral("usedMargin"), used.toFixed(2)}};
    };
    auto* screen = new ReportScreen<MarginHistory>(std::move(o), parent);
    screen->setObjectName(QStringLiteral("usedMarginScreen"));
    if (ScreenFilterBar* bar = screen->filterBar()) {
        if (context.filterOptions)
            context.filterOptions->attach(bar, BookFilterUsers::own);
        // Every choice reads page 1 again; a new exchange first clears the symbol.
        auto lastExchange = std::make_shared<QString>();
        QPointer<ReportScreen<MarginHistory>> guard(screen);
        QObject::connect(bar, &ScreenFilterBar::edited, screen, [bar, guard, lastExchange] {
            ScreenFilters filters = bar->filters();
            const QString exchange = filters.value(QString::fromLatin1(book_filter::kExchange));
            // The last exchange is stored before setFilters, so if that call signals another edit,
            // the exchange already matches and the symbol is not cleared a second time. It sits
            // behind a shared pointer because the lambda's own captures are const.
            if (exchange != *lastExchange) {
                *lastExchange = exchange;
                filters.set(QString::fromLatin1(book_filter::kSymbol), QString());
                bar->setFilters(filters);
            }
            if (guard && !guard->isClosed()) {
                // Dropping the task does not stop it: a QCoro coroutine runs on after its Task
                // object is gone.
                [[maybe_unused]] auto viewing = guard->view();
            }
        });
    }
    return screen;
}

CommonDialog* openUsedMarginDialog(QWidget* context, MarginHistoryContext margins) {
    CommonDialogOptions options;
    options.title = QStringLiteral("Used Margin");
    options.content = makeMarginHistoryScreen(std::move(margins));
    options.width = 900;
    options.height = 500;
    options.showButtons = false;
    options.scrollable = false;
    options.duplicateKey = QStringLiteral("used_margin_dialog");
    options.preventDuplicate = true;
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
