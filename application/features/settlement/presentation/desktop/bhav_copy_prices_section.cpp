/*
 * Shows the prices of one exchange and one day under a small filter bar. Choosing a filter loads
 * nothing: view() adds the load event, and the answer comes back through the holder's state. From
 * that state render() shows one of three faces: a loader while the list loads, the table once it
 * is there, and a blank area otherwise. Rows reach the table with a generation number that grows
 * with each newly loaded list, which tells a new list from one that merely gained a page.
 */
#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/date_filter_defaults.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/while_alive.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale {

namespace {

// The holder's status also covers imports and the sample save, so `loading` alone does not mean
// the list is loading; the state has to carry a price list as well.
bool priceListLoading(const SettlementProgressState& s) {
    return s.status == LoadStatus::loading && s.priceList;
}

ViewTableColumn pricesColumn(const char* key, const char* title, double width, bool numeric) {
    return textLeftColumn(QLatin1String(key), QLatin1String(title), width, numeric);
}

// The prices' columns: each a text of the price aligned as its column, sorted by it; the LTP,
// BID and ASK by their values.
const TableColumnDescriptions<BhavCopyPrice>& bhavCopyPriceColumns() {
    using Price = BhavCopyPrice;
    // The pointer to member picks the field, so a column's cell text and its sort key come from
    // the same place.
    const auto text = [](const char* key, const char* title, double width, QString Price::*field) {
        return textColumnDescription<Price>(pricesColumn(key, title, width, false), field, TextCellAlignment::column);
    };
    const auto price = [](const char* key, const char* title, QString Price::*field) {
        TableColumnDescription<Price> column =
            textColumnDescription<Price>(pricesColumn(key, title, 100, true), field, TextCellAlignment::column);
        // Replaces the text key the description would otherwise sort by: as plain text "100.5"
        // stands before "99", because "1" comes before "9".
        column.sortKey = [field](const Price& p) { return SortValue(bhavCopyPriceSortKey(p.*field)); };
        return column;
    };
    // Built once and kept for the life of the program. setPrices() relies on that, since its
    // closures hold a reference to this object.
    static const TableColumnDescriptions<Price> columns(
        {text("symbolTitle", "SYMBOL", 160, &Price::symbolTitle),
         text("symbolName", "SYMBOL NAME", 160, &Price::symbolName),
         text("exchange", "EXCHANGE", 100, &Price::exchange), text("date", "DATE", 110, &Price::date),
         price("ltp", "LTP", &Price::ltp), price("bid", "BID", &Price::bid), price("ask", "ASK", &Price::ask)});
    return columns;
}

} // namespace

// Text that is not an amount gets an empty key. With widths of four whole and two fraction digits,
// 12.5 would give "P001250", -12.5 "N998749" and -3 "N999699", which as text order as -12.5, -3,
// 12.5.
QString bhavCopyPriceSortKey(const QString& text) {
    const std::optional<DecimalAmount> value = DecimalAmount::fromText(text);
    if (!value)
        return {};
    // Whole digits padded to the widest amount, then the fraction at full precision: texts of
    // one length order as their numbers. A negative amount's digits are complemented so that a
    // larger magnitude sorts first, and its "N" sorts before the "P" of every other amount.
    const QString fixed = value->abs().toFixed(DecimalAmount::kFractionDigits);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    // The point is dropped, so that what remains is digits only; the complement below depends on
    // that.
    QString digits =
        fixed.left(point).rightJustified(DecimalAmount::kMaxWholeDigits, QLatin1Char('0')) + fixed.mid(point + 1);
    // A zero takes the "P" key even if it is marked negative, so zeros share one key.
    if (!value->isNegative() || value->isZero())
        return QLatin1Char('P') + digits;
    // Each digit becomes nine minus itself: 0 turns into 9 and 7 into 2.
    for (QChar& digit : digits)
        digit = QChar(u'9' - (digit.unicode() - u'0'));
    return QLatin1Char('N') + digits;
}

BhavCopyPricesDataTable::BhavCopyPricesDataTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bhavCopyPricesTable"));
    m_stack = new QStackedLayout(this);
    m_empty = new QLabel(QStringLiteral("No Data Available"), this);
    m_empty->setObjectName(QStringLiteral("bhavCopyPricesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // Reads the muted colour from the palette on each run. It is run once here for the first look
    // and then handed to the follower.
    const auto paintEmpty = [this] {
        QPalette palette = m_empty->palette();
        palette.setColor(QPalette::WindowText, ThemePalette::of(m_empty).color(ColorRole::mutedText));
        m_empty->setPalette(palette);
    };
    paintEmpty();
    new ThemeFollower(m_empty, paintEmpty);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("bhavCopyPricesDataTable"));
    m_table->setColumns(bhavCopyPriceColumns().columns());
    // The first widget added to a stacked layout becomes its current one, so the label shows until
    // setPrices() brings rows.
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_table);
}

// The prices are copied into the table's own rows, so the caller's list may change or go
// afterwards. The caller keeps `generation` the same while one list grows and raises it for
// another. An empty `onLoadMore` means there is nothing further to ask for now.
void BhavCopyPricesDataTable::setPrices(const QList<BhavCopyPrice>& prices, quint64 generation,
                                        std::function<void()> onLoadMore) {
    // An empty list shows the label and not the table, though the table is still given its zero
    // rows, so that no earlier ones stay in it.
    m_stack->setCurrentWidget(prices.isEmpty() ? static_cast<QWidget*>(m_empty) : m_table);
    TableRows<BhavCopyPrice>::Functions f;
    f.rowKey = [](const BhavCopyPrice& p) { return bhavCopyPriceKey(p); };
    const TableColumnDescriptions<BhavCopyPrice>& columns = bhavCopyPriceColumns();
    // Capturing `columns` by reference is sound here only because it names the static object of
    // bhavCopyPriceColumns(); a local description would be gone when the table calls back.
    f.cellBuilder = [&columns](const BhavCopyPrice& p, const ViewTableColumn& c) { return columns.cell(p, c); };
    f.sortValue = [&columns](const BhavCopyPrice& p, const QString& id) { return columns.sortKey(p, id); };
    m_table->setRows(std::make_shared<TableRows<BhavCopyPrice>>(
                         std::vector<BhavCopyPrice>(prices.cbegin(), prices.cend()), std::move(f)),
                     generation);
    m_table->setOnLoadMore(std::move(onLoadMore));
}

BhavCopyPricesReportSection::BhavCopyPricesReportSection(std::shared_ptr<SettlementProgressBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_filterDate(todayDateOnly().date()) {
    setObjectName(QStringLiteral("bhavCopyPricesSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* bar = new QHBoxLayout;
    m_exchange = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 180, .height = 35, .label = QStringLiteral("Exchange")}, this);
    m_exchange->setObjectName(QStringLiteral("bhavCopyPricesExchange"));
    bar->addWidget(m_exchange, 0, Qt::AlignBottom);
    AppDatePicker::Options dateOptions;
    dateOptions.selectedDate = m_filterDate;
    dateOptions.width = 150;
    dateOptions.lastDate = m_filterDate;
    m_date = new AppDatePicker(dateOptions, this);
    m_date->setObjectName(QStringLiteral("bhavCopyPricesDate"));
    bar->addWidget(m_date, 0, Qt::AlignBottom);
    ViewResetButtons::Options buttons;
    buttons.onReset = whileAlive(this, &BhavCopyPricesReportSection::reset);
    buttons.onView = whileAlive(this, &BhavCopyPricesReportSection::view);
    m_buttons = new ViewResetButtons(buttons, this);
    bar->addWidget(m_buttons, 0, Qt::AlignBottom);
    bar->addStretch(1);
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
    m_count->setObjectName(QStringLiteral("bhavCopyPricesCount"));
    bar->addWidget(m_count, 0, Qt::AlignBottom);
    column->addLayout(bar);

    m_area = new QStackedLayout;
    m_nothing = new QWidget(this);
    CardLoaderOptions loaderOptions;
    loaderOptions.itemCount = 5;
    loaderOptions.style = CardLoaderStyle::table;
    m_loader = new CardLoaderList(loaderOptions, this);
    m_loader->setObjectName(QStringLiteral("bhavCopyPricesLoader"));
    m_prices = new BhavCopyPricesDataTable(this);
    m_area->addWidget(m_nothing);
    m_area->addWidget(m_loader);
    m_area->addWidget(m_prices);
    column->addLayout(m_area, 1);

    // An empty value keeps the earlier exchange, and render() puts that back into the field. No
    // event is sent, so the rows on show stay as they are until View is pressed.
    connect(m_exchange, &AppDropdown::changed, this, [this](const QString& value) {
        if (!value.isEmpty())
            m_filterExchange = value;
        render();
    });
    // The new day is only kept for the next view().
    connect(m_date, &AppDatePicker::dateSelected, this, [this](QDate day) {
        m_filterDate = day;
        m_date->setSelectedDate(day);
    });
    // Read before connecting, so that a section built while a list is loading still reports that
    // load's failure.
    m_wasListLoading = priceListLoading(m_bloc->state());
    connect(m_bloc.get(), &SettlementProgressBloc::stateChanged, this, [this] { onState(); });
    render();
    // Visibility can be tested only after the widget has been shown, hence the wait of one turn.
    // Nothing is requested if the exchanges have arrived by then.
    QPointer<BhavCopyPricesReportSection> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->m_bloc->exchanges().isEmpty())
            self->m_bloc->add(LoadSettlementExchangesEvent{});
    });
}

// Without a loaded exchange list there is no valid choice, so the field stays empty and view()
// refuses. The stored choice is kept and counts again once the list contains it.
std::optional<QString> BhavCopyPricesReportSection::resolvedExchange() const {
    if (m_filterExchange && !m_filterExchange->isEmpty() && m_bloc->exchanges().contains(*m_filterExchange))
        return m_filterExchange;
    return std::nullopt;
}

void BhavCopyPricesReportSection::onState() {
    const SettlementProgressState& s = m_bloc->state();
    // The old value is saved before it is overwritten, because the failure state itself no longer
    // tells which request was running. Only a failure directly after a loading list raises the
    // toast; a failed import on the same holder does not.
    const bool wasListLoading = m_wasListLoading;
    m_wasListLoading = priceListLoading(s);
    if (s.status == LoadStatus::failure && wasListLoading)
        AppToast::show(this, {.message = s.errorMessage.value_or(QString()), .tone = SnackBarTone::error});
    render();
}

void BhavCopyPricesReportSection::render() {
    const SettlementProgressState& s = m_bloc->state();
    const QStringList exchanges = m_bloc->exchanges();
    m_exchange->setItems(exchanges);
    m_exchange->setValue(resolvedExchange());
    m_exchange->setEnabled(!exchanges.isEmpty());
    const bool listLoading = priceListLoading(s);
    m_buttons->setLoading(listLoading);
    // Points into the holder's state, so it is used only within this call and is not captured by
    // the callback below.
    const BhavCopyPriceList* loaded = s.status == LoadStatus::loaded && s.priceList ? &*s.priceList : nullptr;
    m_count->setVisible(loaded != nullptr);
    // Clearing `m_listShown` here is what makes the next loaded list count as new. If the current
    // generation is 4, further pages stay at 4, and pressing View passes through this branch and
    // brings the next list in as 5.
    if (listLoading) {
        m_area->setCurrentWidget(m_loader);
        m_listShown = false;
    } else if (loaded) {
        m_count->setCount(int(loaded->totalRecordCount));
        // Every list is reached through its loading state, so a list not shown before starts a new
        // table generation; its further pages append without a reset.
        if (!m_listShown) {
            ++m_generation;
            m_listShown = true;
        }
        QPointer<BhavCopyPricesReportSection> self(this);
        std::function<void()> more;
        // The callback stays empty on the last page and while a further page is on its way, so
        // scrolling cannot ask for the same page twice.
        if (loaded->hasNextPage && !loaded->isLoadingMore)
            more = [self] {
                if (self)
                    self->m_bloc->add(LoadMoreBhavCopyPricesEvent{});
            };
        m_prices->setPrices(loaded->prices, m_generation, std::move(more));
        m_area->setCurrentWidget(m_prices);
    } else {
        // Reached after a failure, in the initial state, and when the state is loaded but holds no
        // price list. A list that appears after this gets a new generation.
        m_area->setCurrentWidget(m_nothing);
        m_listShown = false;
    }
}

// The exchange is checked here because the button stays usable without one.
void BhavCopyPricesReportSection::view() {
    const std::optional<QString> exchange = resolvedExchange();
    if (!exchange || exchange->isEmpty()) {
        AppToast::show(this, {.message = QStringLiteral("Please select an exchange."), .tone = SnackBarTone::error});
        return;
    }
    // The event carries its own copy of both filters as text, so changing the bar afterwards does
    // not alter a request already sent.
    m_bloc->add(LoadBhavCopyPricesEvent{*exchange, m_filterDate.toString(QStringLiteral("yyyy-MM-dd"))});
}

// The date picker is set by hand, since render() does not touch it. The closing render() empties
// the exchange field even if the event changes no state.
void BhavCopyPricesReportSection::reset() {
    m_filterExchange.reset();
    m_filterDate = todayDateOnly().date();
    m_date->setSelectedDate(m_filterDate);
    m_bloc->add(ResetBhavCopyPricesFiltersEvent{});
    render();
}

} // namespace brakenvale
