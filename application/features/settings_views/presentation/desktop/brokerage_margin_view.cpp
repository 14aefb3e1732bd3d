/*
 * Runs the brokerage and trade margin pages, each a filter bar over a bloc plus a dialog holder
 * for the rows. Bar actions add events, and each stateChanged first renders the bar, then lets
 * react() show toasts and open or update the dialog. showOrUpdate() opens a dialog only when
 * hold() returns true, and the dialog's content then follows the holder's changed signal. Both
 * pages share their bar and dialog code through templates over their state, event and holder
 * types. The bar keeps the last loaded state, so filters stay filled during a reload or after a
 * failure.
 */
#include "features/settings_views/presentation/desktop/brokerage_margin_view.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/search_input_field.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/settings_views/presentation/desktop/identity_dialog_content.h"
#include "features/settings_views/presentation/desktop/settings_view_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale::settings_views {

namespace {

// Takes the labels in column order from the descriptions the tables use, so the titles cannot
// differ from the headings shown.
template <class Row>
QStringList bmvTitles(const TableColumnDescriptions<Row>& entries) {
    QStringList titles;
    for (const ViewTableColumn& column : entries.columns())
        titles.append(column.label);
    return titles;
}

// The format is set to plain because QLabel otherwise guesses it, and a name such as "<b>A</b>"
// would be drawn as markup.
QLabel* bmvPlainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The dialog's content over a holder: the record count and either the loading text or the
// table, rebuilt when the data's identity changes, the table's rows replaced otherwise.
template <class Holder, class Data>
class RowsDialogContent : public IdentityDialogContent<Data> {
public:
    using Fill = std::function<void(ViewDataTable*, const Data&, quint64 generation)>;

    RowsDialogContent(Holder* holder, QString emptyMessage, Fill fill, QLabel* title, QWidget* parent = nullptr)
        : IdentityDialogContent<Data>(parent), m_holder(holder), m_emptyMessage(std::move(emptyMessage)),
          m_fill(std::move(fill)), m_title(title) {
        // Connected with the content as context, so the connection ends with it. The direct call
        // after it shows the data the holder already has.
        QObject::connect(holder, &Holder::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh() {
        // With the holder gone the content simply keeps what it shows.
        if (!m_holder)
            return;
        const std::optional<Data>& data = m_holder->data();
        // The label sits in the dialog's header, outside this widget, so it is held by a QPointer
        // and tested. It is emptied when there is no data.
        if (m_title)
            m_title->setText(data ? data->selectedExchange.trimmed() : QString());
        // The explicit this is needed because the base class depends on the template parameter, so
        // a bare call would not find its method.
        this->present(data);
    }

    void forget() override {
        // Both widgets are children of the body given to build(), so the pointers must not be kept
        // once that body goes.
        m_table = nullptr;
        m_count = nullptr;
    }

    void build(QWidget* body, QVBoxLayout* column, const Data& data) override {
        m_count = new ViewRecordCount(data.recordCount, QStringLiteral("RECORD"), body);
        column->addWidget(m_count, 0, Qt::AlignLeft);
        // While loading no table is made and m_table stays null, which is how fill() knows to
        // update just the count.
        if (data.isLoading) {
            column->addWidget(bmvPlainLabel(QStringLiteral("Loading..."), "settingsDialogLoading", body), 1,
                              Qt::AlignCenter);
        } else {
            ViewDataTableOptions options;
            options.emptyMessage = m_emptyMessage;
            options.stretchColumns = true;
            m_table = new ViewDataTable(std::move(options), body);
            column->addWidget(m_table, 1);
        }
    }

    void fill(const Data& data) override {
        // Needs build() to have run before, as m_count is used without a test.
        m_count->setCount(data.recordCount);
        // The generation rises with each filling, so two fillings of one table never carry the
        // same number.
        if (m_table)
            m_fill(m_table, data, ++m_generation);
    }

    QPointer<Holder> m_holder;
    QString m_emptyMessage;
    Fill m_fill;
    QPointer<QLabel> m_title;
    ViewDataTable* m_table = nullptr;
    ViewRecordCount* m_count = nullptr;
    quint64 m_generation = 0;
};

void bmvFillBrokerage(ViewDataTable* table, const BrokerageDialogData& data, quint64 generation) {
    const TableColumnDescriptions<Brokerage> columns =
        brokerageColumns(data.brokerageAmtEnabled, data.brokeragePctEnabled);
    // Set on every filling, since the amount and percentage flags decide the columns and may
    // differ from the last data.
    table->setColumns(columns.columns());
    TableRows<Brokerage>::Functions f;
    // Exchange "A", symbol "X" and id 5 give "A|X|5", so the same symbol on two exchanges has two
    // keys. The return type is spelled out so that the joined parts become a real QString before
    // the temporary number text is gone, even where + yields a string builder.
    f.rowKey = [](const Brokerage& r) -> QString {
        return r.exchangeName + u'|' + r.symbol + u'|' + QString::number(r.symbolId);
    };
    f.cellBuilder = [columns](const Brokerage& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    f.sortValue = [columns](const Brokerage& r, const QString& id) { return columns.sortKey(r, id); };
    table->setRows(std::make_shared<TableRows<Brokerage>>(
                       std::vector<Brokerage>(data.brokerages.begin(), data.brokerages.end()), std::move(f)),
                   generation);
}

CommonDialogOptions bmvDialogOptions(const char* title, double width, double height, const char* key, QLabel* label,
                                     std::function<void()> removed) {
    CommonDialogOptions options;
    options.title = QLatin1String(title);
    options.width = width;
    options.height = height;
    options.showButtons = false;
    options.scrollable = false;
    options.duplicateKey = QLatin1String(key);
    options.preventDuplicate = true;
    // The exchange's name sits on the header's accent fill: in the white made for it, in both themes.
    QPalette onHeader = label->palette();
    // The palette starts as the label's own, so only the text colour changes.
    onHeader.setColor(QPalette::WindowText, fixedColor(ColorRole::onAccent));
    label->setPalette(onHeader);
    // The label was made without a parent and is handed to the dialog here as part of its title.
    options.titleActions = {label};
    options.onRemoved = std::move(removed);
    return options;
}

// Opens a holder's one dialog of rows (`*open` already set): titled `title`, `width` wide, the
// exchange's name (named `exchangeName`) beside the title and `empty` for no rows; closing it
// forgets the data. `makeFill` gives, for the holder, what puts the rows in the dialog's table.
template <class Holder, class Data, class MakeFill>
void bmvOpenRowsDialog(Holder* holder, bool* open, std::optional<Data>* data, QWidget* context, const char* title,
                       double width, const char* key, const char* exchangeName, const QString& empty,
                       MakeFill makeFill) {
    // open and data point into the holder, so they may be used only while it lives. The callbacks
    // below therefore test self before they touch either.
    QPointer<Holder> self(holder);
    // Requires *data to hold a value, as it is read without a test.
    auto* label = bmvPlainLabel((*data)->selectedExchange.trimmed(), exchangeName, nullptr);
    CommonDialogOptions options = bmvDialogOptions(title, width, 420, key, label, [self, open, data] {
        // The dialog may be removed after its holder, for instance when the page and holder go
        // first. The pointers would then dangle, so nothing is written.
        if (!self)
            return;
        *open = false;
        data->reset();
    });
    options.contentBuilder = [self, label, empty, makeFill](std::function<void()>) -> QWidget* {
        // The builder has to return a widget in any case, so a missing holder gives an empty one.
        if (!self)
            return new QWidget;
        // The header label is passed along so that a later view of another exchange can change the
        // name in the open dialog.
        return new RowsDialogContent<Holder, Data>(self.data(), empty, makeFill(self), label);
    };
    CommonDialog::show(context, std::move(options));
}

} // namespace

// The flags pass through to the same descriptions as in the dialog, so the titles given for a pair
// of flags are the headings shown for it.
QStringList brokerageColumnTitles(bool amountEnabled, bool percentageEnabled) {
    return bmvTitles(brokerageColumns(amountEnabled, percentageEnabled));
}

QStringList tradeMarginColumnTitles(bool amountEnabled, bool percentEnabled) {
    return bmvTitles(tradeMarginColumns(amountEnabled, percentEnabled));
}

void BrokerageDialogHolder::showOrUpdate(QWidget* context, BrokerageDialogData data) {
    // A false result means that no new dialog is to be opened, and the call ends with the data
    // handed over.
    if (!hold(std::move(data)))
        return;
    // The brokerage rows have no action that needs the holder, so the same plain function serves
    // each time.
    bmvOpenRowsDialog(this, &m_open, &m_data, context, "Brokerage", 560, "brokerage", "brokerageDialogExchange",
                      QStringLiteral("No brokerage data found"),
                      [](const QPointer<BrokerageDialogHolder>&) { return bmvFillBrokerage; });
}

void TradeMarginDialogHolder::showOrUpdate(QWidget* context, TradeMarginDialogData data) {
    if (!hold(std::move(data)))
        return;
    bmvOpenRowsDialog(
        this, &m_open, &m_data, context, "Trade Margin", 880, "trade_margin", "tradeMarginDialogExchange",
        QStringLiteral("No trade margin data found"), [](QPointer<TradeMarginDialogHolder> self) {
            auto fill = [self](ViewDataTable* table, const TradeMarginDialogData& data, quint64 generation) {
                // The table is both where the rows go and the widget given to the calculator as
                // its context. It may be gone by the time of a click, hence the QPointer.
                QPointer<ViewDataTable> where(table);
                const TableColumnDescriptions<TradeMargin> columns = tradeMarginColumns(
                    data.marginAmtEnabled, data.marginPctEnabled, [self, where](const TradeMargin& r) {
                        // The calculator is looked up at the click, not when the rows are filled,
                        // so one set later is used as well. Without one the click does nothing.
                        if (self && where && self->calculator())
                            self->calculator()(where, r);
                    });
                table->setColumns(columns.columns());
                TableRows<TradeMargin>::Functions f;
                f.rowKey = [](const TradeMargin& r) -> QString {
                    return r.exchangeName + u'|' + r.symbol + u'|' + QString::number(r.symbolId);
                };
                f.cellBuilder = [columns](const TradeMargin& r, const ViewTableColumn& c) {
                    return columns.cell(r, c);
                };
                f.sortValue = [columns](const TradeMargin& r, const QString& id) { return columns.sortKey(r, id); };
                // The rows are copied, so the table stays valid when the holder's data is reset or
                // replaced.
                table->setRows(
                    std::make_shared<TableRows<TradeMargin>>(
                        std::vector<TradeMargin>(data.tradeMargins.begin(), data.tradeMargins.end()), std::move(f)),
                    generation);
            };
            return fill;
        });
}

namespace {

// The loaded state a page shows: the holder's, else the one last shown.
template <typename State>
const State* bmvShown(const State& state, const std::optional<State>& last) {
    // The result points into one of the two arguments and is good only until that one changes. It
    // is null until a first load has succeeded.
    if (state.status == LoadStatus::loaded)
        return &state;
    return last ? &*last : nullptr;
}

// Builds a page's filter bar into `bar` and wires it to the page's holder: Reset clears the search
// and resets the filters, View views the filters shown, a choice or an edit updates the filters;
// Reset and View do nothing while a view is read.
template <typename Reset, typename View, typename Update, typename Holder, typename State>
void bmvBuildBar(QWidget* page, const char* prefix, bool client, Holder* holder, ExchangePageBar<State>& bar) {
    const QPointer<QWidget> self(page);
    // The bar belongs to the page, so this raw pointer is valid only while the page is. The button
    // callbacks test self before they go through it.
    ExchangePageBar<State>* parts = &bar;
    auto shown = [holder, parts] { return bmvShown(holder->state(), parts->last); };
    ViewResetButtons::Options buttons{.onReset =
                                          [self, shown, parts, holder] {
                                              // Before the first load shown() is null and the
                                              // reset goes through, unlike View, which needs a
                                              // loaded state for its filters.
                                              if (!self || (shown() && shown()->isLoadingView))
                                                  return;
                                              // clear() does not raise textEdited, which QLineEdit
                                              // sends only for the user's own edits, so no filter
                                              // update is added beside the reset.
                                              if (parts->search)
                                                  parts->search->clear();
                                              holder->add(Reset{});
                                          },
                                      .onView =
                                          [self, shown, holder] {
                                              const State* s = self ? shown() : nullptr;
                                              if (!s || s->isLoadingView)
                                                  return;
                                              // The filters come from the state and not from the
                                              // widgets, so what is viewed is what the bloc has
                                              // taken in.
                                              holder->add(View{s->selectedExchange, s->searchQuery});
                                          }};
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(10);
    auto* barWidget = new QWidget(page);
    // The prefix keeps the parts of the two pages apart: "brokerage" gives "brokerageFilterBar"
    // and "tradeMargin" gives "tradeMarginFilterBar".
    barWidget->setObjectName(QLatin1String(prefix) + QStringLiteral("FilterBar"));
    auto* row = new QHBoxLayout(barWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    bar.exchange = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 200, .height = 35, .label = QStringLiteral("Exchange")},
        barWidget);
    bar.exchange->setObjectName(QLatin1String(prefix) + QStringLiteral("Exchange"));
    row->addWidget(bar.exchange, 0, Qt::AlignBottom);
    // A client gets no search field and bar.search keeps its null value, so later uses of it test
    // the pointer.
    if (!client) {
        CustomInputField* field = makeSearchInputField(200, barWidget);
        bar.search = field->lineEdit();
        bar.search->setObjectName(QLatin1String(prefix) + QStringLiteral("Search"));
        row->addWidget(field, 0, Qt::AlignBottom);
        row->addStretch(1);
    }
    bar.buttons = new ViewResetButtons(std::move(buttons), barWidget);
    row->addWidget(bar.buttons, 0, Qt::AlignBottom);
    // The stretch comes after the buttons here, which keeps them next to the exchange choice. With
    // a search field it comes before them and pushes them to the right edge.
    if (client)
        row->addStretch(1);
    column->addWidget(barWidget);
    bar.hint = bmvPlainLabel(QString(), "settingsViewHint", page);
    bar.hint->setObjectName(QLatin1String(prefix) + QStringLiteral("Hint"));
    bar.hint->setAlignment(Qt::AlignCenter);
    column->addWidget(bar.hint, 1);
    QObject::connect(bar.exchange, &AppDropdown::changed, page, [holder, parts](const QString& value) {
        // Changes made by bmvRenderBar() are skipped through the rendering flag. Otherwise showing
        // a state could add an event, which leads to a new state and to another rendering. A blank
        // choice is ignored too.
        if (!parts->rendering && !value.trimmed().isEmpty())
            holder->add(Update{value, std::nullopt});
    });
    if (bar.search)
        QObject::connect(bar.search, &QLineEdit::textEdited, page, [holder](const QString& text) {
            // Each control sends only its own filter and leaves the other without a value.
            holder->add(Update{std::nullopt, text});
        });
}

// Shows the holder's state on a page's bar: its exchanges and choice, and the hint ("Loading..."
// until the settings are in, and while a view is read with no dialog open), all held while a view
// is read. A state with no search clears the search field.
template <typename State>
void bmvRenderBar(ExchangePageBar<State>& bar, const State& state, bool dialogOpen, const QString& idleHint) {
    // Stays set until the last line, so it covers every change made to the dropdown below.
    bar.rendering = true;
    const State* loaded = state.status == LoadStatus::loaded ? &state : nullptr;
    if (loaded) {
        bar.last = *loaded;
        // The field is only ever emptied from the state, not filled, so rendering does not rewrite
        // text the user is typing. A search of blanks counts as none.
        if (bar.search && loaded->searchQuery.value_or(QString()).trimmed().isEmpty() && !bar.search->text().isEmpty())
            bar.search->clear();
    }
    // A failure does not count as loading, so the idle hint is back while a toast tells of the
    // error.
    const bool loading = state.status == LoadStatus::initial || state.status == LoadStatus::loading ||
                         (loaded && loaded->isLoadingView && !dialogOpen);
    bar.hint->setText(loading ? QStringLiteral("Loading...") : idleHint);
    const State* s = bmvShown(state, bar.last);
    // Until a first load succeeds there is no state to show, and the dropdown is left as it was
    // built.
    if (s) {
        bar.exchange->setItems(s->exchanges());
        bar.exchange->setValue(s->selectedExchange);
    }
    // Also false when nothing was loaded yet, so the controls are then enabled.
    const bool busy = s && s->isLoadingView;
    bar.exchange->setEnabled(!busy);
    if (bar.search)
        bar.search->setEnabled(!busy);
    bar.buttons->setLoading(busy);
    bar.rendering = false;
}

} // namespace

// ---- Brokerage page ---------------------------------------------------------------------------

BrokerageView::BrokerageView(std::shared_ptr<BrokerageBloc> bloc, std::shared_ptr<BrokerageDialogHolder> dialog,
                             bool isClient, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_dialog(std::move(dialog)), m_client(isClient),
      m_previous(m_bloc->state()) {
    setObjectName(QStringLiteral("brokerageView"));
    // The bar must be built before the first render(), which uses its widgets without testing
    // them.
    bmvBuildBar<ResetBrokerageFilters, ViewBrokerages, UpdateBrokerageFilters>(this, "brokerage", m_client,
                                                                               m_bloc.get(), m_bar);
    connect(m_bloc.get(), &BrokerageBloc::stateChanged, this, [this] {
        // The old state is copied out and m_previous moved on before react() runs. A further
        // change arriving during react() is then compared with this state and not with an older
        // one.
        const BrokerageState previous = m_previous;
        m_previous = m_bloc->state();
        render();
        react(previous);
    });
    render();
    // Put off to the event loop, so the load begins after the constructor has returned. With the
    // page as context, the timer does nothing if the page is deleted first.
    QTimer::singleShot(0, this, [this] { m_bloc->add(LoadBrokerageSettings{}); });
}

const BrokerageState* BrokerageView::shown() const {
    return bmvShown(m_bloc->state(), m_bar.last);
}

void BrokerageView::render() {
    bmvRenderBar(m_bar, m_bloc->state(), m_dialog->isOpen(),
                 QStringLiteral("Select Exchange, then click View to see brokerage details"));
}

void BrokerageView::react(const BrokerageState& previous) {
    // A copy, so all the steps below judge one and the same state even if the bloc moves on while
    // a dialog is shown.
    const BrokerageState state = m_bloc->state();
    auto data = [](const BrokerageState& s, bool loading) {
        return BrokerageDialogData{s.brokerages,
                                   s.selectedExchange.value_or(QString()),
                                   int(s.brokerages.size()),
                                   loading,
                                   s.brokerageAmtEnabled,
                                   s.brokeragePctEnabled};
    };
    // Only the toast is shown. An open dialog keeps its rows.
    if (state.status == LoadStatus::failure) {
        AppToast::show(this, {.message = state.errorMessage.value_or(QString()), .tone = SnackBarTone::error});
        return;
    }
    if (state.status != LoadStatus::loaded)
        return;
    const BrokerageState* s = &state;
    // With no dialog open this is passed over, and the hint in the bar shows the loading text
    // instead.
    if (s->isLoadingView && m_dialog->isOpen()) {
        BrokerageDialogData loading = data(*s, true);
        // The count stays at what the dialog showed before, so a dialog with 12 records still says
        // 12 while the next view is read, whatever number of rows the state holds.
        loading.recordCount = m_dialog->data() ? m_dialog->data()->recordCount : 0;
        m_dialog->showOrUpdate(this, std::move(loading));
        return;
    }
    // A finished view opens the dialog or updates it. The other branch needs a loaded state both
    // before and after, with different rows, so a mere change of filters does not refill the open
    // dialog.
    if (s->showDialog && !s->isLoadingView) {
        m_dialog->showOrUpdate(this, data(*s, false));
        // Copied now, because the state may have changed by the time the timer fires.
        const std::optional<QString> exchange = s->selectedExchange;
        const std::optional<QString> search = s->searchQuery;
        // Not once the page (and with it its holder) is gone.
        QTimer::singleShot(100, this, [this, exchange, search] {
            m_bloc->add(UpdateBrokerageFilters{exchange, search});
        });
    } else if (previous.status == LoadStatus::loaded && previous.brokerages != s->brokerages && m_dialog->isOpen()) {
        // A live update of the shown exchange.
        m_dialog->showOrUpdate(this, data(*s, false));
    }
    // Comes after the dialog steps, so a message can be shown along with them. A view still being
    // read with the dialog open has already returned.
    if (s->viewMessage)
        AppToast::show(this, {.message = *s->viewMessage, .tone = SnackBarTone::error});
}

// ---- Trade margin page ------------------------------------------------------------------------

TradeMarginView::TradeMarginView(std::shared_ptr<TradeMarginBloc> bloc, std::shared_ptr<TradeMarginDialogHolder> dialog,
                                 bool isClient, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_dialog(std::move(dialog)), m_client(isClient) {
    setObjectName(QStringLiteral("tradeMarginView"));
    bmvBuildBar<ResetTradeMarginFilters, ViewTradeMargins, UpdateTradeMarginFilters>(this, "tradeMargin", m_client,
                                                                                     m_bloc.get(), m_bar);
    // No previous state is kept here, since react() does not compare rows.
    connect(m_bloc.get(), &TradeMarginBloc::stateChanged, this, [this] {
        render();
        react();
    });
    render();
    QTimer::singleShot(0, this, [this] {
        const TradeMarginState& state = m_bloc->state();
        // The bloc may come to a new page already loaded or loading, and then the existing state
        // is used. An initial or failed state starts a load, so opening the page again after a
        // failure retries it.
        if (state.status != LoadStatus::loaded && state.status != LoadStatus::loading)
            m_bloc->add(LoadTradeMargins{});
    });
}

const TradeMarginState* TradeMarginView::shown() const {
    return bmvShown(m_bloc->state(), m_bar.last);
}

void TradeMarginView::render() {
    // Whether the dialog is open decides where loading shows: in the dialog if there is one, else
    // in the bar's hint.
    bmvRenderBar(m_bar, m_bloc->state(), m_dialog->isOpen(),
                 QStringLiteral("Select Exchange, then click View to see trade margin details"));
}

void TradeMarginView::react() {
    // A copy for the same reason as on the brokerage page. The lambda below reads through a
    // pointer to it, which holds because the lambda is used only within this call.
    const TradeMarginState state = m_bloc->state();
    // Failure is handled ahead of the loaded test, which would otherwise return without telling
    // the user.
    if (state.status == LoadStatus::failure) {
        AppToast::show(this, {.message = state.errorMessage.value_or(QString()), .tone = SnackBarTone::error});
        return;
    }
    if (state.status != LoadStatus::loaded)
        return;
    const TradeMarginState* s = &state;
    auto data = [s](bool loading) {
        return TradeMarginDialogData{s->tradeMargins,
                                     s->selectedExchange.value_or(QString()),
                                     int(s->tradeMargins.size()),
                                     loading,
                                     s->marginAmtEnabled,
                                     s->marginPctEnabled};
    };
    if (s->isLoadingView && m_dialog->isOpen()) {
        // The count sent along is the number of rows now in the state, with the loading text in
        // place of the table.
        m_dialog->showOrUpdate(this, data(true));
        return;
    }
    if (s->showDialog && !s->isLoadingView) {
        m_dialog->showOrUpdate(this, data(false));
        // Held by value in the timer's callback, since the local state is gone when it runs 100 ms
        // later. The timer is dropped with the page.
        const std::optional<QString> exchange = s->selectedExchange;
        const std::optional<QString> search = s->searchQuery;
        QTimer::singleShot(100, this, [this, exchange, search] {
            m_bloc->add(UpdateTradeMarginFilters{exchange, search});
        });
    }
    if (s->viewMessage)
        AppToast::show(this, {.message = *s->viewMessage, .tone = SnackBarTone::error});
}

} // namespace brakenvale::settings_views
