/*
 * Builds the script settings page and keeps its widgets in step with the state holder. User
 * actions become events added to the holder; its stateChanged signal runs showFeedback and then
 * render, which reads the state afresh. The tab index in m_tab picks the filter page, the body and
 * the meaning of the shared search box. Ticked rows live in the page itself, and the three update
 * methods check their inputs, ask for confirmation and then send an event. The filter builders
 * must run before the first render, which uses their widgets.
 */
#include "features/symbol_settings/presentation/desktop/script_settings_page.h"

#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/search_input_field.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/symbol_settings/presentation/desktop/script_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/script_settings_page_internal.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace brakenvale::symbol_settings {

namespace {

// The values are used directly as indexes into tabTitles(), m_filters and m_bodies. Roll Over is 4
// because its title, its filters and its body each come fifth, so a tab added or moved here must
// move in all three.
enum ScriptTab { kBanTab = 0, kSplitTab = 1, kBonusTab = 2, kDividendTab = 3, kRolloverTab = 4 };

// Sets the shown value only when it changes: setting it redraws an open list, which would drop
// a choice the person is making while a reply lands.
void scrpShow(AppDropdown* choice, const std::optional<QString>& value) {
    if (choice->options().value != value)
        choice->setValue(value);
}

void scrpToast(QWidget* context, const QString& message, SnackBarTone tone) {
    AppToast::show(context, {.message = message, .tone = tone});
}

} // namespace

const QStringList& ScriptSettingsPage::tabTitles() {
    static const QStringList titles{QStringLiteral("Ban Script"), QStringLiteral("Split Script"),
                                    QStringLiteral("Bonus"), QStringLiteral("Dividend"), QStringLiteral("Roll Over")};
    return titles;
}

ScriptSettingsPage::ScriptSettingsPage(std::shared_ptr<ScriptSettingsBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("scriptSettingsPage"));
    // Guards the callbacks that are not tied to the page by a connection: they may run when the
    // page is gone, and the pointer is then null.
    QPointer<ScriptSettingsPage> self(this);
    m_debouncer =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (!self)
                return;
            // The tab is read when the delayed search fires, not when the text was typed. Bonus
            // and Dividend match neither branch, so a search that fires there sends nothing.
            if (self->m_tab == kBanTab || self->m_tab == kSplitTab)
                self->m_bloc->add(BanScriptSearchChangedEvent{q});
            else if (self->m_tab == kRolloverTab)
                self->m_bloc->add(RolloverSearchChangedEvent{q});
        });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(10);
    m_tabs = new AppTabBar(tabTitles(), 0, {.style = AppTabBarStyle::underline, .enableKeyboard = true}, this);
    m_tabs->setObjectName(QStringLiteral("scriptSettingsTabs"));
    column->addWidget(m_tabs, 0, Qt::AlignLeft);

    // The direction is only a starting value; fitFilterRow turns the row into a column when the
    // page is too narrow.
    m_filterRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_filters = new QStackedWidget(this);
    m_filters->addWidget(buildBanFilters());
    m_filters->addWidget(buildSplitFilters());
    m_filters->addWidget(buildSampleFilters(true));
    m_filters->addWidget(buildSampleFilters(false));
    m_filters->addWidget(buildRolloverFilters());
    // Either way the row lies (a line, or the search under the filters), both keep to the left.
    m_filterRow->addWidget(m_filters, 0, Qt::AlignBottom | Qt::AlignLeft);
    m_filterRow->addStretch(1);
    m_searchBox = new QWidget(this);
    auto* searchRow = new QHBoxLayout(m_searchBox);
    searchRow->setContentsMargins(0, 0, 0, 0);
    const SearchAndCount searchAndCount =
        addSearchAndCount(searchRow, 200, QStringLiteral("scriptSettings"), m_searchBox, Qt::AlignBottom);
    m_search = searchAndCount.search;
    m_recordCount = searchAndCount.count;
    m_filterRow->addWidget(m_searchBox, 0, Qt::AlignBottom | Qt::AlignLeft);
    column->addLayout(m_filterRow);

    m_bodies = new QStackedWidget(this);
    column->addWidget(m_bodies, 1);

    // Ban Script and Split Script: a placeholder until an exchange is chosen, the table, paging.
    const auto listBody = [&](const QString& name, std::function<void(int)> onRowTap) {
        auto* body = new QWidget(m_bodies);
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        ViewDataTableOptions options;
        options.stretchColumns = true;
        options.onRowTap = std::move(onRowTap);
        // The body takes the next free index of the stack, so the order of the listBody and
        // scriptSampleBody calls decides which tab shows it.
        m_bodies->addWidget(body);
        return PagedTableBody::add(layout, body, name, std::move(options));
    };
    const auto tickOnTap = [self](bool ban) {
        return [self, ban](int index) {
            if (!self)
                return;
            // The row is looked up at the time of the tap, in the list last handed to that table.
            // The range check covers an index that no longer fits a list which has become shorter.
            const QList<ScriptSetting>& shown = ban ? self->m_banShown : self->m_splitShown;
            if (index >= 0 && index < shown.size())
                self->toggleSelection(shown.at(index).id);
        };
    };
    m_ban = listBody(QStringLiteral("scriptBan"), tickOnTap(true));
    m_split = listBody(QStringLiteral("scriptSplit"), tickOnTap(false));

    // Bonus and Dividend: the example rows; nothing stands behind them, so nothing is submitted.
    m_bodies->addWidget(scriptSampleBody(true, m_bodies));
    m_bodies->addWidget(scriptSampleBody(false, m_bodies));

    m_rollover = listBody(QStringLiteral("scriptRollover"), nullptr);
    m_rolloverColumns = std::make_shared<const TableColumnDescriptions<RolloverMapping>>(rolloverMappingColumns());
    m_rollover.table->setColumns(m_rolloverColumns->columns());

    setListColumns();

    connect(m_tabs, &AppTabBar::tabChanged, this, [this](int index) { switchTab(index); });
    // textEdited is emitted for typing but not for setText or clear, so restoring the search below
    // and emptying it in switchTab do not start a search of their own.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_tab != kBonusTab && m_tab != kDividendTab)
            m_debouncer->onChanged(text);
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (m_tab != kBonusTab && m_tab != kDividendTab)
            m_debouncer->submit(m_search->text());
    });
    // Feedback is handled first and the widgets are redrawn after it. The page is the connection's
    // context, so the connection ends with the page even when the holder lives on.
    connect(m_bloc.get(), &ScriptSettingsBloc::stateChanged, this, [this] {
        showFeedback();
        render();
    });
    // A holder kept from an earlier build of the page: its search shows again over its rows.
    m_search->setText(m_bloc->filterState().search);
    // A message already in the holder counts as shown, so building the page again does not repeat
    // an old toast.
    m_previousFeedback = m_bloc->filterState().feedbackMessage;
    render();
}

// The holder is not closed here: it may outlive the page (kept while the page's tab is open), and
// whoever keeps it closes it.
ScriptSettingsPage::~ScriptSettingsPage() {
    // Pending search work goes before the other members are torn down. The destructor has to be
    // defined in a source file that includes the debouncer's header, since the page's header only
    // declares that class and unique_ptr needs the full type to delete it.
    m_debouncer.reset();
}

void ScriptSettingsPage::switchTab(int index) {
    if (index == m_tab || index < 0 || index >= tabTitles().size())
        return;
    // Set before the tab bar is told, so that a tabChanged signal caused by setSelectedIndex would
    // meet the guard above and stop there.
    m_tab = index;
    m_tabs->setSelectedIndex(index);
    // Ban Script and Split Script share one selection, so ticks made on one must not carry over to
    // an update on the other.
    m_selected.clear();
    // The example tabs have no search. Going from Ban Script to Split Script keeps the typed text
    // for the load below, while a detour through Bonus empties it, and the next load asks for the
    // unfiltered list.
    if (index == kBonusTab || index == kDividendTab) {
        m_search->clear();
        m_debouncer->reset();
    }
    // Both lists load through the same event, from page 1; the last argument tells the holder
    // whether Split Script is the tab being opened.
    if (index == kBanTab || index == kSplitTab)
        m_bloc->add(LoadBanScriptSymbolsEvent{m_search->text().trimmed(), 1, index == kSplitTab});
    else if (index == kRolloverTab)
        m_bloc->add(LoadRolloverMappingsEvent{});
    render();
}

void ScriptSettingsPage::toggleSelection(const QString& id) {
    QStringList next = m_selected;
    // removeOne returns false when the id is absent, which makes it the test for adding. With a
    // and b ticked, toggling a leaves b; toggling it again gives b, a. An id is thus never added
    // twice here.
    if (!next.removeOne(id))
        next.append(id);
    replaceSelection(next);
}

void ScriptSettingsPage::replaceSelection(QStringList ids) {
    m_selected = std::move(ids);
    // Ticks are not part of the holder's state, so no stateChanged follows and the table has to be
    // redrawn here. The other tabs show no ticks.
    if (m_tab == kBanTab)
        renderBanRows();
    else if (m_tab == kSplitTab)
        renderSplitRows();
}

QString ScriptSettingsPage::banTypeInEffect() const {
    // A single kind in the filter wins. With none or several there is no one answer, and the kind
    // last picked in the dropdown is used, which is EXCHANGE until a pick is made.
    const QStringList kinds = m_bloc->filterState().normalizedBanByFilters();
    return kinds.size() == 1 ? kinds.front() : m_banType;
}

void ScriptSettingsPage::showFeedback() {
    const BanScriptFilterState f = m_bloc->filterState();
    const std::optional<QString> message = f.feedbackMessage;
    const bool fresh = message && !message->isEmpty() && message != m_previousFeedback;
    // Recorded even when nothing is shown, so that a cleared message resets the comparison.
    // "Saved" followed by another state with "Saved" gives one toast; "Saved", cleared, "Saved"
    // gives two.
    m_previousFeedback = message;
    if (!fresh)
        return;
    scrpToast(this, *message, f.feedbackIsSuccess ? SnackBarTone::success : SnackBarTone::error);
    // Cleared once shown, so that the same text can be shown again later.
    QPointer<ScriptSettingsPage> self(this);
    // A zero timer runs once control is back in the event loop, so the clearing event is not added
    // from inside the holder's own stateChanged signal.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_bloc->add(BanScriptClearFeedbackEvent{});
    });
}

void ScriptSettingsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitFilterRow();
}

void ScriptSettingsPage::fitFilterRow() {
    if (m_filters == nullptr || m_searchBox == nullptr)
        return;
    // The filter stack asks for the room of the tab shown, not of its widest tab.
    QWidget* shown = m_filters->currentWidget();
    // A stacked layout takes the largest hint of its pages but counts an Ignored width as zero.
    // Leaving Preferred to the current page alone makes the stack as wide as that page asks.
    for (int i = 0; i < m_filters->count(); ++i) {
        QWidget* page = m_filters->widget(i);
        const QSizePolicy::Policy wanted = page == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        if (page->sizePolicy().horizontalPolicy() != wanted)
            page->setSizePolicy(wanted, QSizePolicy::Preferred);
    }
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // Bonus's and Dividend's boxes and Update go under their choices where the line of all of them,
    // at the widths their fields ask for, is wider than the page: never squeezed over each other.
    for (QBoxLayout* lines : std::as_const(m_sampleLines)) {
        // Adds the hints of the two groups and the spacing between them. Groups of 450 and 400
        // with a spacing of 16 need 866; a page 900 wide leaves 860 inside its margins of 20, so
        // the groups are stacked. This runs before the row below is measured, because stacking
        // changes the width the shown page needs.
        int line = 0;
        for (int i = 0; i < lines->count(); ++i)
            line += lines->itemAt(i)->sizeHint().width() + (i > 0 ? lines->spacing() : 0);
        const QBoxLayout::Direction direction = line > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (lines->direction() != direction)
            lines->setDirection(direction);
    }
    m_filters->updateGeometry();
    // The filters, the stretch between and the search, each apart by the row's spacing.
    const int line = (shown ? shown->minimumSizeHint().width() : 0) + 2 * std::max(0, m_filterRow->spacing()) +
                     m_searchBox->minimumSizeHint().width();
    // The row sets no spacing, so it inherits the column's 10. Filters of 600 and a search box of
    // 300 need 600 + 20 + 300 = 920, which in a room of 860 puts the search underneath. An exact
    // fit stays on one line.
    const QBoxLayout::Direction direction = line > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_filterRow->direction() != direction)
        m_filterRow->setDirection(direction);
}

void ScriptSettingsPage::render() {
    const ScriptSettingsState& s = m_bloc->state();
    const BanScriptFilterState f = m_bloc->filterState();
    // The current filter page must be set before fitFilterRow, which measures that page.
    m_filters->setCurrentIndex(m_tab);
    fitFilterRow();
    m_bodies->setCurrentIndex(m_tab);
    QStringList names;
    for (const trade_settings::TradeSetting& t : f.tradeExchanges)
        names.append(t.exchange);
    const QString chosen = f.exchangeName.value_or(QString()).trimmed();
    // The exchange dropdowns of all tabs show the one exchange in the holder. While the exchanges
    // load, they are blank and disabled, even if a name is already chosen.
    for (AppDropdown* choice : m_exchangeChoices) {
        choice->setItems(names);
        scrpShow(choice, f.exchangesLoading || chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
        choice->setEnabled(!f.exchangesLoading);
    }
    scrpShow(m_banTypeChoice, f.banByFilterLabel());
    m_banUpdate->setLoading(f.isUpdating);
    if (!f.cutDate)
        m_cutDate->setSelectedDate(std::nullopt);
    else
        m_cutDate->setSelectedDate(*f.cutDate);
    const QStringList labels = f.symbolDropdownItems();
    // Both roll-over dropdowns offer the same labels, and stay disabled until an exchange is
    // chosen and its symbols have arrived.
    const bool symbolsUsable = f.hasChosenExchange() && !f.rolloverDropdownSymbolsLoading;
    for (AppDropdown* choice : {m_fromChoice, m_toChoice}) {
        choice->setItems(labels);
        choice->setEnabled(symbolsUsable);
    }
    scrpShow(m_fromChoice, f.rolloverFromSymbolDropdownValue);
    scrpShow(m_toChoice, f.rolloverToSymbolDropdownValue);

    const bool loading = s.status == LoadStatus::loading || f.symbolsLoading;
    const auto listState = [&](const PagedTableBody& list) {
        QString text;
        // A missing exchange takes precedence over loading. An empty text means that the rows can
        // be shown, and only then is the loading of a further page reported.
        if (!f.hasChosenExchange())
            text = QStringLiteral("Nothing to show yet");
        else if (loading)
            text = QStringLiteral("Loading...");
        list.show(text.isEmpty(), text, text.isEmpty() && f.symbolsLoadingMore);
        // No next page is offered while one is on its way, so scrolling on does not ask for the
        // same page twice.
        offerNextPage(*list.table, f.symbolsHasNextPage && !f.symbolsLoadingMore, this,
                      [this] { m_bloc->add(LoadNextBanScriptSymbolsEvent{}); });
    };
    listState(m_ban);
    listState(m_split);
    m_rollover.show(!f.rolloverMappingsLoading, f.rolloverMappingsLoading ? QStringLiteral("Loading...") : QString(),
                    f.rolloverMappingsLoadingMore);
    offerNextPage(*m_rollover.table, f.rolloverMappingsHasNextPage && !f.rolloverMappingsLoadingMore, this,
                  [this] { m_bloc->add(LoadNextRolloverMappingsEvent{}); });

    qint64 count = 0;
    // Without an exchange the symbol count is 0, whatever total the holder still has. Roll Over
    // uses the reported total until a search is entered, then the number of mappings that match; a
    // search of blanks counts as none.
    if (m_tab == kBanTab || m_tab == kSplitTab)
        count = f.hasChosenExchange() ? f.symbolsTotalRecordCount : 0;
    else if (m_tab == kRolloverTab)
        count = f.search.trimmed().isEmpty() ? f.rolloverMappingsTotalRecordCount : f.filteredRolloverMappings().size();
    else
        count = m_bloc->rows().size();
    m_recordCount->setText(QStringLiteral("RECORD : ") + QString::number(count));
    // Each render on the first page raises the generation; a render with page number 2 or more
    // leaves it as it was. It must change before the rows are rendered below.
    if (f.symbolsPageNumber <= 1)
        ++m_generation;
    renderBanRows();
    renderSplitRows();
    renderMappings();
}

void ScriptSettingsPage::banUpdate() {
    if (m_bloc->filterState().isUpdating)
        return;
    if (m_selected.isEmpty()) {
        scrpToast(this, QStringLiteral("Select one or more symbols in the table"), SnackBarTone::error);
        return;
    }
    QPointer<ScriptSettingsPage> self(this);
    // The ids are copied before the dialog opens, so the update covers the rows ticked when Update
    // was pressed, even if the selection changes in the meantime.
    const QStringList ids = m_selected;
    // Lifting a ban needs no ban type, so this path leaves before that check.
    if (m_banSwitch == u"off") {
        ConfirmActionDialog::confirmUpdate(this, [self, ids] {
            if (self)
                self->m_bloc->add(BanScriptBulkUnbanEvent{ids});
        });
        return;
    }
    // The holder's filter is tested rather than m_banType, which starts as EXCHANGE and so cannot
    // tell whether a choice was made.
    if (m_bloc->filterState().normalizedBanByFilters().isEmpty()) {
        scrpToast(this, QStringLiteral("Select Ban Type (Exchange, Admin, or Master)"), SnackBarTone::error);
        return;
    }
    const QString kind = banTypeInEffect();
    ConfirmActionDialog::confirmUpdate(this, [self, ids, kind] {
        if (self)
            self->m_bloc->add(BanScriptBulkUpdateEvent{ids, kind});
    });
}

void ScriptSettingsPage::splitUpdate() {
    const BanScriptFilterState f = m_bloc->filterState();
    QString problem;
    // The checks follow the order in which the tab is filled in, and the first one that fails is
    // the one reported.
    if (f.exchangeName.value_or(QString()).trimmed().isEmpty())
        problem = QStringLiteral("Select an exchange");
    else if (!f.cutDate)
        problem = QStringLiteral("Select Cut Date");
    else if (m_selected.isEmpty())
        problem = QStringLiteral("Select one or more symbols in the table");
    if (!problem.isEmpty()) {
        scrpToast(this, problem, SnackBarTone::error);
        return;
    }
    QPointer<ScriptSettingsPage> self(this);
    const QStringList ids = m_selected;
    // The event carries the ids alone; the exchange and the cut date are already in the holder,
    // sent there as they were chosen.
    ConfirmActionDialog::confirmUpdate(this, [self, ids] {
        if (self)
            self->m_bloc->add(SplitScriptBulkUpdateEvent{ids});
    });
}

void ScriptSettingsPage::rolloverUpdate() {
    const BanScriptFilterState f = m_bloc->filterState();
    QString problem;
    // Exchange and both symbols are required; notes may stay empty, as they are not checked. The
    // event has no contents because the fields have reported their values to the holder on each
    // change.
    if (!f.hasChosenExchange())
        problem = QStringLiteral("Select an exchange");
    else if (!f.rolloverFromSymbolDropdownValue)
        problem = QStringLiteral("Select From Symbol");
    else if (!f.rolloverToSymbolDropdownValue)
        problem = QStringLiteral("Select To Symbol");
    if (!problem.isEmpty()) {
        scrpToast(this, problem, SnackBarTone::error);
        return;
    }
    QPointer<ScriptSettingsPage> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self] {
        if (self)
            self->m_bloc->add(RolloverBulkUpdateEvent{});
    });
}

} // namespace brakenvale::symbol_settings
