#include "features/histories/presentation/desktop/intraday_history_page.h"

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/screens/report_screen.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/histories/presentation/desktop/intraday_history_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace brakenvale {
namespace {

constexpr auto kDayFormat = "dd/MM/yyyy";

QDate dayOf(const ScreenFilters& filters, QDate today) {
    const QDate day = QDate::fromString(filters.value(QString::fromLatin1(IntradayHistoryPage::kDateField)),
                                        QLatin1String(kDayFormat));
    const QList<QDate> allowed = IntradayHistoryPage::allowedDays(today);
    if (!day.isValid() || day > today)
        return today;
    return day < allowed.last() ? allowed.last() : day;
}

QString timingOf(const ScreenFilters& filters) {
    const QString timing = filters.value(QString::fromLatin1(IntradayHistoryPage::kTimingField)).trimmed();
    return timing.isEmpty() ? QStringLiteral("1 Minute") : timing;
}

// The rows of a history reply with its "more" flag and its total.
template <class Row, class Reply>
ListPage<Row> listPageOf(const QList<Row>& rows, const Reply& reply) {
    ListPage<Row> out;
    out.rows.assign(rows.cbegin(), rows.cend());
    out.hasNextPage = reply.hasMore;
    out.totalCount = reply.total;
    return out;
}

QCoro::Task<Result<ListPage<IntradayCandle>>> fetchCandlesPage(IntradayHistoryRepository* source, QDate day,
                                                               QString symbol, QString timing,
                                                               std::optional<qint64> before) {
    if (symbol.trimmed().isEmpty())
        co_return Failure(ServerFailure(QStringLiteral("Select symbol and timing, then tap View.")));
    auto request = source->getIntradayHistory(before, day, symbol, timing);
    const Result<IntradayCandlesPage> reply = co_await request;
    if (reply.isFailure())
        co_return reply.failure();
    co_return listPageOf(reply.value().candles, reply.value());
}

QCoro::Task<Result<ListPage<IntradayTick>>> fetchTicksPage(IntradayHistoryRepository* source, QString symbol,
                                                           QDateTime from, QDateTime to, int page) {
    auto request = source->getMarketTicks(symbol, from, to, page);
    const Result<IntradayTicksPage> reply = co_await request;
    if (reply.isFailure())
        co_return reply.failure();
    co_return listPageOf(reply.value().ticks, reply.value());
}

} // namespace

QList<QDate> IntradayHistoryPage::allowedDays(QDate today) {
    QList<QDate> days;
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    for (QDate d = today; d >= sunday; d = d.addDays(-1))
        days.append(d);
    return days;
}

IntradayHistoryPage::IntradayHistoryPage(IntradayHistoryPageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    if (!m_context.today)
        m_context.today = [] { return DateFilterDefaults::today(); };
    IntradayHistoryRepository* source = m_context.source;
    const std::function<QDate()> today = m_context.today;

    // The list view: date, exchange, symbol and timing; "View" reads the day.
    ReportScreen<IntradayCandle>::Options o;
    o.frame.title = QStringLiteral("Intraday History");
    o.frame.loadOnStart = false;
    QPointer<IntradayHistoryPage> self(this);
    const TableColumnDescriptions<IntradayCandle> candleColumns =
        intradayCandleColumns(m_context.isClient, [self](const IntradayCandle& c) {
            if (self)
                self->openSeconds(c);
        });
    o.frame.table.columns = candleColumns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No intraday history found");
    o.frame.exporting.local = m_context.exporter;
    o.frame.exporting.announceSaved = true;
    // The columns as shown, but for those on screen only (the "View" buttons).
    o.frame.exporting.columnsNow = [self, candleColumns] {
        QList<ViewTableColumn> columns;
        if (!self || !self->m_candles || !self->m_candles->table())
            return columns;
        for (const ViewTableColumn& c : self->m_candles->table()->columnState().activeColumns) {
            const TableColumnDescription<IntradayCandle>* entry = candleColumns.find(c.id);
            if (entry && entry->exported)
                columns << c;
        }
        return columns;
    };
    QStringList days;
    for (const QDate& d : allowedDays(today()))
        days << d.toString(QLatin1String(kDayFormat));
    ScreenFilterField date{QString::fromLatin1(kDateField), QStringLiteral("Date"), AppDropdownType::simple, days};
    ScreenFilterField exchange{QString::fromLatin1(book_filter::kExchange), QStringLiteral("Exchange")};
    ScreenFilterField symbol{QString::fromLatin1(book_filter::kSymbol), QStringLiteral("Symbol"),
                             AppDropdownType::search};
    ScreenFilterField timing{QString::fromLatin1(kTimingField), QStringLiteral("Select Timing"),
                             AppDropdownType::simple, intraday_timing::labels()};
    o.choices.dateRange = false;
    o.choices.fields = {date, exchange, symbol, timing};
    o.frame.defaults.set(QString::fromLatin1(kDateField), days.first());
    o.frame.defaults.set(QString::fromLatin1(kTimingField), QStringLiteral("1 Minute"));
    o.pageSize = IntradayHistoryRepository::kWindow;
    o.pageCap = 1000; // a day of one-minute candles, 100 at a time
    o.source = [source, today, self](ScreenFilters filters, int page) {
        // A later page asks for the candles before the oldest shown.
        std::optional<qint64> before;
        if (page > 1 && self && self->m_candles && self->m_candles->rows()) {
            const auto* rows = self->m_candles->rows();
            qint64 oldest = std::numeric_limits<qint64>::max();
            for (int i = 0; i < rows->size(); ++i)
                oldest = std::min(oldest, rows->row(i).timestamp.toMSecsSinceEpoch());
            if (rows->size() > 0)
                before = oldest / 1000;
        }
        return fetchCandlesPage(source, dayOf(filters, today()),
                                filters.value(QString::fromLatin1(book_filter::kSymbol)), timingOf(filters), before);
    };
    o.rows.rowKey = [](const IntradayCandle& c) { return QString::number(c.timestamp.toMSecsSinceEpoch()); };
    o.rows.cellBuilder = [candleColumns](const IntradayCandle& c, const ViewTableColumn& column) {
        return candleColumns.cell(c, column);
    };
    o.rows.sortValue = [candleColumns](const IntradayCandle& c, const QString& id) {
        return candleColumns.sortKey(c, id);
    };
    o.exportText = [candleColumns](const IntradayCandle& c, const ViewTableColumn& column) {
        return candleColumns.exportText(c, column);
    };
    m_candles = new ReportScreen<IntradayCandle>(std::move(o), this);
    m_candles->setObjectName(QStringLiteral("intraday_candles"));
    if (ScreenFilterBar* bar = m_candles->filterBar(); bar && m_context.filterOptions)
        m_context.filterOptions->attach(bar, BookFilterUsers::own);

    // The seconds view: the ticks of one candle, and the way back.
    m_seconds = new QWidget(this);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(16, 12, 16, 0);
    auto* back = new QPushButton(QStringLiteral("Back to Intraday History"), m_seconds);
    back->setObjectName(QStringLiteral("intraday_back"));
    auto* title = new QLabel(QStringLiteral("Intraday History In Seconds"), m_seconds);
    m_facts = new QLabel(m_seconds);
    m_facts->setObjectName(QStringLiteral("intraday_seconds_facts"));
    for (QLabel* label : {title, m_facts})
        label->setTextFormat(Qt::PlainText);
    heading->addWidget(back);
    heading->addWidget(title);
    heading->addWidget(m_facts, 1);
    connect(back, &QPushButton::clicked, this, &IntradayHistoryPage::backToList);

    ListScreenOptions<IntradayTick> t;
    t.frame.title = QStringLiteral("Intraday History In Seconds");
    t.frame.loadOnStart = false;
    const TableColumnDescriptions<IntradayTick> tickColumns = intradayTickColumns();
    t.frame.table.columns = tickColumns.columns();
    t.frame.table.emptyMessage = QStringLiteral("No data found");
    t.pageSize = 500;
    t.source = [source, self](ScreenFilters, int page) {
        if (!self)
            return fetchTicksPage(source, QString(), QDateTime(), QDateTime(), page);
        return fetchTicksPage(source, self->m_tickSymbol, self->m_tickFrom, self->m_tickTo, page);
    };
    t.rows.rowKey = [](const IntradayTick& r) { return r.id; };
    t.rows.cellBuilder = [tickColumns](const IntradayTick& r, const ViewTableColumn& column) {
        return tickColumns.cell(r, column);
    };
    t.rows.sortValue = [tickColumns](const IntradayTick& r, const QString& id) { return tickColumns.sortKey(r, id); };
    m_ticks = new ListScreen<IntradayTick>(std::move(t), m_seconds);
    m_ticks->setObjectName(QStringLiteral("intraday_ticks"));
    auto* secondsColumn = new QVBoxLayout(m_seconds);
    secondsColumn->setContentsMargins(0, 0, 0, 0);
    secondsColumn->addLayout(heading);
    secondsColumn->addWidget(m_ticks, 1);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_candles);
    m_stack->addWidget(m_seconds);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);
}

IntradayHistoryPage::~IntradayHistoryPage() {
    m_candles->close();
    m_ticks->close();
}

bool IntradayHistoryPage::showsSeconds() const {
    return m_stack->currentWidget() == m_seconds;
}

QCoro::Task<ScreenExportOutcome> IntradayHistoryPage::exportCandles(TableExportService::Format format) {
    return m_candles->exportAs(format);
}

void IntradayHistoryPage::openSeconds(const IntradayCandle& candle) {
    if (m_context.isClient)
        return;
    const ScreenFilters& applied = m_candles->appliedFilters();
    m_tickSymbol = applied.value(QString::fromLatin1(book_filter::kSymbol));
    m_tickFrom = candle.timestamp;
    m_tickTo = candle.timestamp.addSecs(intraday_timing::durationSeconds(timingOf(applied)));
    const QString exchange = applied.value(QString::fromLatin1(book_filter::kExchange));
    m_facts->setText(QStringLiteral("%1   %2   %3")
                         .arg(dayOf(applied, m_context.today()).toString(QLatin1String(kDayFormat)),
                              exchange.isEmpty() ? QStringLiteral("-") : exchange,
                              m_tickSymbol.isEmpty() ? QStringLiteral("-") : m_tickSymbol));
    m_stack->setCurrentWidget(m_seconds);
    m_ticks->view();
}

void IntradayHistoryPage::backToList() {
    // The list was never touched while the seconds showed: it comes back as it was.
    m_stack->setCurrentWidget(m_candles);
}

} // namespace brakenvale
