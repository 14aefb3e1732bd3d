/*
 * Builds the three-tab external settings page and its import dialog, and keeps both in step with a
 * shared ExternalSettingBloc. User actions become bloc events; each stateChanged then runs react,
 * which copies values and shows toasts, followed by render, which redraws from the state or from
 * those copies. The search is the exception: it filters the rows already loaded and calls
 * renderRows directly, without an event. The three Update buttons pass through confirmThenSend, so
 * nothing is submitted before the user confirms. Row ticks live only in m_selected, which the
 * table cells and the header box read back whenever they are drawn.
 */
#include "features/operations/presentation/desktop/external_setting_page.h"

#include "core/themes/theme_colors.h"
#include "core/utils/input_formatters.h"
#include "core/utils/number_readers.h"
#include "core/utils/while_alive.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/search_input_field.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/operations/presentation/desktop/external_setting_columns.h"
#include "features/operations/presentation/desktop/operations_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale::operations {

namespace {

// These are positions in the tab bar and in the stacked widget at once, so both must keep the same
// order of tabs.
constexpr int kEsTradeTab = 0;
constexpr int kEsSpotTab = 2;

void esToast(QWidget* context, const QString& message, SnackBarTone tone) {
    AppToast::show(context, {.message = message, .tone = tone});
}

// The data a state carries: a loaded state always, a failure when it has some.
const ExternalSettingData* esStateData(const ExternalSettingState& state) {
    // The result points into the state's own optional, so it must not be used after that state is
    // replaced.
    return state.data ? &*state.data : nullptr;
}

// The trade SL/limit box: every edit keeps only its leading number of at most two decimals.
class EsPercentFormatter final : public InputFormatter {
public:
    // A text that already fits is returned as proposed, which leaves its caret where the user was
    // typing. A trimmed text gets a new value positioned at its end, because the old position
    // could lie beyond the shortened text.
    EditValue format(const EditValue& previous, const EditValue& proposed) const override {
        Q_UNUSED(previous);
        const QString kept = tradeSlLimitInput(proposed.text);
        if (kept == proposed.text)
            return proposed;
        return EditValue{kept, int(kept.size())};
    }
};

// Chips laid out in rows that wrap at the widget's width.
class EsChipFlow final : public QWidget {
public:
    explicit EsChipFlow(QWidget* parent) : QWidget(parent) {
        // A layout asks for heightForWidth only when the size policy announces it, so this flag
        // and hasHeightForWidth belong together. Without them the rows that wrap would get no
        // extra height.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Replaces all chips and takes ownership of the new ones through setParent. The old ones are
    // hidden at once but deleted later, since this call can come from a click on a button inside
    // one of them, and that button must survive its own signal.
    void setChips(const QList<QWidget*>& chips) {
        for (QWidget* chip : std::as_const(m_chips)) {
            chip->hide();
            chip->deleteLater();
        }
        m_chips = chips;
        for (QWidget* chip : chips) {
            chip->setParent(this);
            // Qt hides a widget when its parent is set, so every chip has to be shown again
            // explicitly.
            chip->show();
        }
        // No layout manages the chips: they are placed by hand here and after each resize. The
        // updateGeometry call that follows tells the outer layout that the height may have
        // changed.
        place(width());
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // Assumes a width of at least 400, so that a widget not yet laid out doesn't report the tall
    // height of a very narrow column.
    QSize sizeHint() const override { return QSize(400, arrange(std::max(width(), 400), false)); }

protected:
    void resizeEvent(QResizeEvent*) override { place(width()); }

private:
    void place(int width) { arrange(width, true); }
    // Measuring and placing share this one pass, so the reported height always matches the
    // positions. With width 200 and three chips of 90 by 30, the first two sit at x 0 and 98; the
    // third would end at 286, so it wraps to y 38 and the height is 68.
    int arrange(int width, bool move) const {
        constexpr int gap = 8;
        int x = 0;
        int y = 0;
        int line = 0;
        for (QWidget* chip : m_chips) {
            const QSize size = chip->sizeHint();
            // The test on x keeps a chip wider than the whole widget on its row when it comes
            // first there; otherwise it would wrap and leave an empty row above it.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += line + gap;
                line = 0;
            }
            if (move)
                chip->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + gap;
            // A row is as tall as its tallest chip, so chips of different heights don't overlap
            // the row below.
            line = std::max(line, size.height());
        }
        return m_chips.isEmpty() ? 0 : y + line;
    }
    QList<QWidget*> m_chips;
};

} // namespace

QString tradeSlLimitInput(const QString& text) {
    // Every part of the pattern is optional, so it matches any text, if need be with an empty
    // result: "abc" and "-5" give "", ".5" stays ".5", and "12.3.4" becomes "12.3".
    static const QRegularExpression lead(QStringLiteral("^[0-9]*\\.?[0-9]{0,2}"));
    return lead.match(text).captured(0);
}

QString tradeSlLimitText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Only a plain whole number gets the suffix. A point or an exponent means the text is left
    // alone, and the letters n and i catch "nan" and "inf", which would otherwise read "nan.0" and
    // "inf.0".
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

// --- the import dialog ---

void ImportExternalSettingDialog::show(QWidget* context, FilePickerDialog* picker) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Import Data");
    dialog.width = 500;
    // The content brings its own Import and Update buttons, so the dialog's standard ones are
    // switched off.
    dialog.showButtons = false;
    dialog.contentPadding = QMargins(15, 15, 15, 15);
    dialog.contentBuilder = [picker](std::function<void()> close) -> QWidget* {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("importExternalSetting"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // Without a picker the dialog still opens, just without the file field.
        if (picker) {
            AppFilePickerOptions options;
            options.extensions = {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")};
            options.placeholder = QStringLiteral("Browse File");
            auto* file = new AppFilePicker(*picker, options, content);
            file->setObjectName(QStringLiteral("importExternalSettingFile"));
            row->addWidget(file, 1);
        }
        // What an import would read and send is not decided: the button does nothing.
        auto* import = new CustomActionButton({.text = QStringLiteral("Import"), .width = 100}, content);
        import->setObjectName(QStringLiteral("importExternalSettingImport"));
        row->addWidget(import);
        column->addLayout(row);
        auto* update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 120}, content);
        update->setObjectName(QStringLiteral("importExternalSettingUpdate"));
        column->addWidget(update, 0, Qt::AlignHCenter);
        QObject::connect(update, &QAbstractButton::clicked, content, [close] {
            // The close function may be empty, and calling an empty std::function throws.
            if (close)
                close();
        });
        return content;
    };
    CommonDialog::show(context, std::move(dialog));
}

// --- the page ---

ExternalSettingPage::ExternalSettingPage(std::shared_ptr<ExternalSettingBloc> bloc, FilePickerDialog* picker,
                                         std::unique_ptr<DebounceTimer> searchTimer, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_picker(picker), m_debouncer(
                                                                      SearchInputDebouncer::kDefaultDelay, 2,
                                                                      [this](const QString& query) {
                                                                          // The query is stored in lower case and handed to
                                                                          // filterExternalSettingRows in that form. Only the
                                                                          // rows are redrawn, since a search changes nothing
                                                                          // else on the page.
                                                                          m_searchText = query.toLower();
                                                                          renderRows();
                                                                      },
                                                                      std::move(searchTimer)) {
    setObjectName(QStringLiteral("externalSettingPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    m_placeholder = operationsLabel(QStringLiteral("Loading..."), VisualRole::mutedText, this,
                                    QStringLiteral("externalSettingPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    // The placeholder and the body share one column, and render shows exactly one of them at a
    // time.
    column->addWidget(m_placeholder, 1);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("externalSettingBody"));
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    m_tabs = new AppTabBar(
        {QStringLiteral("Trade SL/Limit (%)"), QStringLiteral("VPN Restriction"), QStringLiteral("Spot Index Setting")},
        0, {.style = AppTabBarStyle::underline}, m_body);
    m_tabs->setObjectName(QStringLiteral("externalSettingTabs"));
    body->addWidget(m_tabs, 0, Qt::AlignLeft);
    m_stack = new QStackedWidget(m_body);
    // The three pages must exist before the build calls below fetch them by index. Their order
    // follows the tab titles above.
    for (int i = 0; i < 3; ++i)
        m_stack->addWidget(new QWidget(m_stack));
    buildTradeTab(m_stack->widget(0));
    buildVpnTab(m_stack->widget(1));
    buildSpotTab(m_stack->widget(2));
    body->addWidget(m_stack, 1);
    column->addWidget(m_body, 1);
    connect(m_tabs, &AppTabBar::tabChanged, this, &ExternalSettingPage::setActiveTab);

    // react has to run first: render falls back on the copies that react takes from the new state.
    connect(m_bloc.get(), &ExternalSettingBloc::stateChanged, this, [this] {
        react(m_bloc->state());
        render();
    });
    // The bloc may already hold a state when the page is made, and no signal would announce it, so
    // the first drawing is done by hand.
    render();
}

ExternalSettingPage::~ExternalSettingPage() {
    // Drops a query that is still waiting, because the debouncer's callback captures this page and
    // would redraw widgets that are being torn down.
    m_debouncer.reset();
}

void ExternalSettingPage::buildTradeTab(QWidget* tab) {
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    // The list reads one exchange's rows; with none chosen it reads none, so the field shows its
    // placeholder, never "All", until an exchange is chosen.
    m_exchange = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 200, .height = 35, .stackedLabel = false, .floatingLabel = true},
        tab);
    m_exchange->setObjectName(QStringLiteral("externalSettingExchange"));
    top->addWidget(m_exchange, 0, Qt::AlignVCenter);
    top->addStretch(1);
    // The helper returns the whole field, which goes into the layout, while the page keeps only
    // the inner line edit for its text and signals.
    CustomInputField* searchField = makeSearchInputField(200, tab);
    m_search = searchField->lineEdit();
    m_search->setObjectName(QStringLiteral("externalSettingSearch"));
    top->addWidget(searchField, 0, Qt::AlignVCenter);
    auto* import = new CustomActionButton({.text = QStringLiteral("Import"), .width = 100, .height = 35}, tab);
    import->setObjectName(QStringLiteral("externalSettingImport"));
    top->addWidget(import, 0, Qt::AlignVCenter);
    m_count = operationsLabel(QStringLiteral("RECORD : 0"), VisualRole::text, tab,
                              QStringLiteral("externalSettingRecordCount"));
    m_count->setWordWrap(false);
    top->addWidget(m_count, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto* second = new QHBoxLayout;
    second->setSpacing(10);
    second->addWidget(operationsLabel(QStringLiteral("Trade SL/Limit (%)"), VisualRole::text, tab), 0,
                      Qt::AlignVCenter);
    CustomInputField::Options percent;
    percent.hint = QStringLiteral("%");
    percent.width = 150;
    // The formatter limits the shape of the text, not its size: "250" can still be typed, and
    // updateTradeLimits checks the range.
    percent.formatters = {std::make_shared<EsPercentFormatter>()};
    auto* percentField = new CustomInputField(percent, tab);
    m_percentage = percentField->lineEdit();
    m_percentage->setObjectName(QStringLiteral("externalSettingPercentage"));
    m_percentage->setAccessibleName(QStringLiteral("Trade SL/Limit (%)"));
    m_percentage->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    second->addWidget(percentField, 0, Qt::AlignVCenter);
    m_tradeUpdate = new CustomActionButton({.text = QStringLiteral("Update"), .width = 110, .height = 35}, tab);
    m_tradeUpdate->setObjectName(QStringLiteral("externalSettingTradeUpdate"));
    second->addWidget(m_tradeUpdate, 0, Qt::AlignVCenter);
    second->addStretch(1);
    column->addLayout(second);

    QPointer<ExternalSettingPage> self(this);
    HeaderContent header;
    // The header box stores no tick of its own but asks the page on each paint, so whatever
    // changes the selection or the shown rows must also update the header.
    header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        TableSelectionCheckbox::paintOnHeader(p, externalSettingTickBoxIn(cell),
                                              self && self->allShownTicked() ? 1.0 : 0.0, dark);
    };
    header.onTap = whileAlive(this, &ExternalSettingPage::tickAllShown);
    // These descriptions are shared with the row sources given to the table and can outlive the
    // page, so the tick test goes through a QPointer and answers false once the page is gone.
    m_tradeColumns =
        std::make_shared<const TableColumnDescriptions<ExternalSettingBulkOrder>>(externalSettingTradeColumns(
            [self](const ExternalSettingBulkOrder& row) { return self && self->m_selected.contains(row.id); }, header));
    ViewDataTableOptions options;
    options.columns = m_tradeColumns->columns();
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = false;
    // A tap, a tap on the check box, or the arrow keys reaching a row tick it or untick it.
    options.onRowTap = [self](int index) {
        // The index is checked against the current rows, so a tap that arrives with an index out
        // of range is ignored.
        if (self && index >= 0 && index < self->m_shownRows.size())
            self->toggleRow(self->m_shownRows.at(index).id);
    };
    m_table = new ViewDataTable(std::move(options), tab);
    m_table->setObjectName(QStringLiteral("externalSettingTable"));
    column->addWidget(m_table, 1);
    m_pageLoader = new TableBottomPaginationLoader(false, tab);
    column->addWidget(m_pageLoader);

    connect(m_exchange, &AppDropdown::changed, this, [this](const QString& name) {
        // The dropdown reports a name while the event needs an id. A cleared field sends an empty
        // id, and a name that is not among the known options sends nothing and leaves the ticks
        // alone.
        QString id;
        if (!name.isEmpty()) {
            const auto found = std::find_if(m_exchangeOptions.begin(), m_exchangeOptions.end(),
                                            [&](const ExternalSettingExchangeOption& o) { return o.name == name; });
            if (found == m_exchangeOptions.end())
                return;
            id = found->id;
        }
        // The ticks are ids of the former exchange's rows. If they stayed, the next update would
        // include rows the user can no longer see. Loading then starts again at page 1.
        m_selected.clear();
        m_bloc->add(LoadExternalSettingDataEvent{id, 1});
    });
    // Each edit goes through the debouncer, so m_searchText lags behind the box until the delay
    // has passed.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_debouncer.onChanged(text); });
    connect(import, &QAbstractButton::clicked, this, [this] { ImportExternalSettingDialog::show(this, m_picker); });
    connect(m_tradeUpdate, &QAbstractButton::clicked, this, &ExternalSettingPage::updateTradeLimits);
}

void ExternalSettingPage::buildVpnTab(QWidget* tab) {
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(40);
    // Makes one titled Yes/No group, adds it to the row and returns its radios. Both start on No
    // until render sets them from the data.
    const auto group = [&](const QString& title, const QString& name) {
        auto* box = new QWidget(tab);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(operationsLabel(title, VisualRole::title, box));
        auto* radios = new AppRadioGroup(
            {RadioOption{true, QStringLiteral("Yes")}, RadioOption{false, QStringLiteral("No")}}, false, {}, box);
        radios->setObjectName(name);
        column->addWidget(radios);
        row->addWidget(box, 0, Qt::AlignTop);
        return radios;
    };
    m_vpnMaster = group(QStringLiteral("For Master"), QStringLiteral("vpnForMaster"));
    m_vpnClient = group(QStringLiteral("For Client"), QStringLiteral("vpnForClient"));
    m_vpnUpdate = new CustomActionButton({.text = QStringLiteral("Update"), .width = 110, .height = 35}, tab);
    m_vpnUpdate->setObjectName(QStringLiteral("externalSettingVpnUpdate"));
    row->addWidget(m_vpnUpdate, 0, Qt::AlignTop);
    row->addStretch(1);
    // A choice changes the page's copy only; "Update" saves both.
    connect(m_vpnMaster, &AppRadioGroup::chosen, this, [this](const QVariant& value) {
        // Each group fills only its own half of the event and leaves the other empty, so choosing
        // for masters says nothing about clients.
        m_bloc->add(UpdateVpnRestrictionEvent{value.toBool(), std::nullopt});
    });
    connect(m_vpnClient, &AppRadioGroup::chosen, this, [this](const QVariant& value) {
        m_bloc->add(UpdateVpnRestrictionEvent{std::nullopt, value.toBool()});
    });
    connect(m_vpnUpdate, &QAbstractButton::clicked, this, [this] {
        // A click during a running load or submission is ignored before the dialog opens, so the
        // user isn't asked to confirm a second request.
        if (submitting())
            return;
        confirmThenSend([](ExternalSettingBloc& bloc) { bloc.add(SubmitVpnRestrictionEvent{}); });
    });
}

void ExternalSettingPage::buildSpotTab(QWidget* tab) {
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_spotExchangeField = new AppDropdown({.hint = QStringLiteral("Exchange"), .width = 200, .height = 35}, tab);
    m_spotExchangeField->setObjectName(QStringLiteral("spotIndexExchange"));
    row->addWidget(m_spotExchangeField, 0, Qt::AlignTop);
    // The choices made here are pending symbols, shown as chips inside the field. The entries
    // listed under "Selected Symbols" are separate and come from the loaded data.
    m_spotSymbols = new AppDropdown({.type = AppDropdownType::multiSelect,
                                     .hint = QStringLiteral("Symbol"),
                                     .width = 280,
                                     .height = 35,
                                     .searchHint = QStringLiteral("Search"),
                                     .showSelectAll = false,
                                     .allowSelectAll = false,
                                     .chipsInField = true},
                                    tab);
    m_spotSymbols->setObjectName(QStringLiteral("spotIndexSymbols"));
    row->addWidget(m_spotSymbols, 0, Qt::AlignTop);
    m_spotUpdate = new CustomActionButton({.text = QStringLiteral("Update"), .width = 110, .height = 35}, tab);
    m_spotUpdate->setObjectName(QStringLiteral("spotIndexUpdate"));
    row->addWidget(m_spotUpdate, 0, Qt::AlignTop);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(operationsLabel(QStringLiteral("Selected Symbols"), VisualRole::title, tab));
    m_chips = new EsChipFlow(tab);
    m_chips->setObjectName(QStringLiteral("spotIndexChips"));
    column->addWidget(m_chips);
    column->addStretch(1);

    connect(m_spotExchangeField, &AppDropdown::changed, this, [this](const QString& name) {
        // While the filters load, the page's exchange list may be about to change, so a choice
        // made now is dropped.
        if (m_filtersLoading)
            return;
        m_bloc->add(SpotIndexExchangeChangedEvent{name.isEmpty() ? std::nullopt : std::optional<QString>(name)});
    });
    connect(m_spotSymbols, &AppDropdown::selectionChanged, this, [this](const QStringList& labels) {
        // Symbols can only be chosen under an exchange. Without one, or while the filters load,
        // the field is put back to the pending symbols the page knows, so it doesn't show a choice
        // the bloc never received.
        if (m_filtersLoading || !m_spotExchange || m_spotExchange->trimmed().isEmpty()) {
            m_spotSymbols->setSelectedValues(m_pendingSymbols);
            return;
        }
        m_bloc->add(SpotIndexSymbolsChangedEvent{labels});
    });
    connect(m_spotUpdate, &QAbstractButton::clicked, this, [this] {
        if (submitting() || m_filtersLoading)
            return;
        confirmThenSend([](ExternalSettingBloc& bloc) { bloc.add(SubmitSpotIndexUpdateEvent{}); });
    });
}

void ExternalSettingPage::setActiveTab(int index) {
    m_activeTab = index;
    m_tabs->setSelectedIndex(index);
    // Leaving the trade tab discards its ticks and its search, so the user returns to an
    // unfiltered table with nothing ticked. Coming back to it clears nothing more.
    if (index != kEsTradeTab) {
        m_selected.clear();
        {
            // Clearing the box would emit textChanged and start the debouncer again. The blocker
            // lasts only for this small scope.
            const QSignalBlocker quiet(m_search);
            m_search->clear();
        }
        // A query typed just before the switch may still be waiting. Without the reset it would
        // fire later and filter the table by a text the box no longer shows.
        m_debouncer.reset();
        m_searchText.clear();
    }
    // The filters are requested on every entry to this tab, not only on the first.
    if (index == kEsSpotTab)
        m_bloc->add(LoadSpotIndexFiltersEvent{});
    render();
}

bool ExternalSettingPage::submitting() const {
    // There is a single status for the whole bloc, so any loading state blocks all three Update
    // buttons, whichever tab caused it.
    return m_bloc->state().status == LoadStatus::loading;
}

void ExternalSettingPage::react(const ExternalSettingState& state) {
    // This case must come before the plain loaded one, which would also match it and swallow the
    // message. It empties the pending symbols, as the submission is done, and keeps the spot
    // filter copies as they were. A loading state matches no case, so all copies survive it.
    if (state.status == LoadStatus::loaded && state.successMessage) {
        m_lastData = state.data;
        m_exchangeOptions = state.exchangeOptions;
        m_selectedExchangeId = state.selectedExchangeId;
        m_pendingSymbols.clear();
        esToast(this, *state.successMessage, SnackBarTone::success);
    } else if (state.status == LoadStatus::loaded) {
        m_lastData = state.data;
        m_exchangeOptions = state.exchangeOptions;
        m_selectedExchangeId = state.selectedExchangeId;
        m_spotExchanges = state.spotIndexExchanges;
        m_spotSymbolOptions = state.spotIndexSymbolOptions;
        m_spotExchange = state.spotIndexExchange;
        m_pendingSymbols = state.pendingSpotIndexSymbols;
        m_filtersLoading = state.spotIndexFiltersLoading;
    } else if (state.status == LoadStatus::failure) {
        // A failure may carry no data. The last good data then stays, so the page keeps its
        // content under the error toast instead of falling back to the placeholder.
        if (state.data)
            m_lastData = state.data;
        m_exchangeOptions = state.exchangeOptions;
        m_selectedExchangeId = state.selectedExchangeId;
        esToast(this, state.errorMessage.value_or(QString()), SnackBarTone::error);
    }
}

void ExternalSettingPage::render() {
    const ExternalSettingState& state = m_bloc->state();
    const ExternalSettingData* data = esStateData(state);
    // Data in the state wins; the copy is used only when the state has none, as can happen during
    // a submission. The placeholder therefore appears only when no data has been seen at all.
    if (!data && m_lastData)
        data = &*m_lastData;
    if (!data) {
        m_placeholder->setText(state.status == LoadStatus::loading ? QStringLiteral("Loading...")
                                                                   : QStringLiteral("No data available"));
        m_placeholder->show();
        m_body->hide();
        return;
    }
    m_placeholder->hide();
    m_body->show();
    m_stack->setCurrentIndex(m_activeTab);
    const bool busy = submitting();
    renderTrade(busy);
    // The radios are set from the data on every pass, so a choice stays visible only if the bloc
    // took it into its state.
    m_vpnMaster->setGroupValue(data->vpnRestriction.masterRestriction);
    m_vpnClient->setGroupValue(data->vpnRestriction.clientRestriction);
    m_vpnUpdate->setLoading(busy);
    renderSpot(*data, busy);
}

void ExternalSettingPage::renderTrade(bool busy) {
    const ExternalSettingState& state = m_bloc->state();
    // Starts from the page's copies and replaces them only for loaded and failed states. In other
    // states hasMore stays false, so no further page is requested meanwhile.
    QList<ExternalSettingExchangeOption> options = m_exchangeOptions;
    QString selectedId = m_selectedExchangeId;
    bool hasMore = false;
    bool pageLoading = false;
    if (state.status == LoadStatus::loaded || state.status == LoadStatus::failure) {
        options = state.exchangeOptions;
        selectedId = state.selectedExchangeId;
        hasMore = state.hasMore;
        pageLoading = state.tradeLimitsPageLoading;
    }
    QStringList names;
    // Stays empty when no option has the selected id, and the dropdown then shows its hint. If an
    // id occurs twice, the first name is taken.
    std::optional<QString> chosen;
    for (const ExternalSettingExchangeOption& option : options) {
        names.append(option.name);
        if (!chosen && option.id == selectedId)
            chosen = option.name;
    }
    m_exchange->setItems(names);
    m_exchange->setValue(chosen);
    m_tradeUpdate->setLoading(busy);
    m_pageLoader->setLoading(pageLoading);
    // The offer is withdrawn while a page is on its way, so continued scrolling doesn't request
    // the same page again.
    offerNextPage(*m_table, hasMore && !pageLoading, this, [this] { m_bloc->add(LoadNextTradeLimitsPageEvent{}); });
    renderRows();
}

void ExternalSettingPage::renderRows() {
    const ExternalSettingData* data = esStateData(m_bloc->state());
    if (!data && m_lastData)
        data = &*m_lastData;
    // The filter runs over all loaded rows each time, so a newly loaded page is searched as well.
    // The count shown is that of the filtered rows, not of everything the exchange has.
    const QList<ExternalSettingBulkOrder> rows =
        data ? filterExternalSettingRows(data->bulkOrders, m_searchText) : QList<ExternalSettingBulkOrder>{};
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(rows.size()));
    // Unchanged rows keep their source, and only the ticks are refreshed. m_rowsSet covers the
    // first call: an empty result equals the initially empty m_shownRows, and without the flag the
    // table would never receive a source.
    if (m_rowsSet && rows == m_shownRows) {
        showTicks();
        return;
    }
    m_rowsSet = true;
    m_shownRows = rows;
    TableRows<ExternalSettingBulkOrder>::Functions f;
    f.rowKey = [](const ExternalSettingBulkOrder& row) { return row.id; };
    // The functions hold the column descriptions by shared pointer, so the row source remains
    // usable without reaching into the page.
    f.cellBuilder = [columns = m_tradeColumns](const ExternalSettingBulkOrder& row, const ViewTableColumn& c) {
        return columns->cell(row, c);
    };
    f.sortValue = [columns = m_tradeColumns](const ExternalSettingBulkOrder& row, const QString& id) {
        return columns->sortKey(row, id);
    };
    // Each new source gets its own generation number, which rises by one per replacement.
    m_table->setRows(std::make_shared<TableRows<ExternalSettingBulkOrder>>(
                         std::vector<ExternalSettingBulkOrder>(rows.begin(), rows.end()), std::move(f)),
                     ++m_generation);
    // The header box depends on the shown rows, so it must be repainted even though no tick
    // changed.
    m_table->header().update();
}

void ExternalSettingPage::renderSpot(const ExternalSettingData& data, bool busy) {
    m_spotExchangeField->setItems(m_spotExchanges);
    m_spotExchangeField->setValue(m_spotExchange);
    const QStringList labels =
        SymbolFilterDisplay::sortedLabels(SymbolFilterDisplay::labelToSymbol(m_spotSymbolOptions));
    // Items and selection are replaced only when they differ, so a state about something else
    // doesn't disturb the field while it is in use.
    if (m_spotSymbols->options().items != labels)
        m_spotSymbols->setItems(labels);
    if (m_spotSymbols->selected() != m_pendingSymbols)
        m_spotSymbols->setSelectedValues(m_pendingSymbols);
    m_spotUpdate->setLoading(busy);
    // Chips are rebuilt only when the entries or the busy flag change; busy counts because it
    // enables or disables the remove buttons. m_chipsBuilt forces the first pass, when an empty
    // list would already compare as equal.
    if (m_chipsBuilt && data.spotIndexEntries == m_chipEntries && busy == m_chipsSubmitting)
        return;
    m_chipsBuilt = true;
    m_chipEntries = data.spotIndexEntries;
    m_chipsSubmitting = busy;
    QList<QWidget*> chips;
    QPointer<ExternalSettingPage> self(this);
    for (const SpotIndexEntry& entry : std::as_const(m_chipEntries)) {
        auto* chip = new QFrame;
        chip->setObjectName(QStringLiteral("spotIndexChip"));
        chip->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 4, 4);
        row->setSpacing(4);
        QLabel* label =
            operationsLabel(entry.chipLabel(), VisualRole::text, chip, QStringLiteral("spotIndexChipLabel"));
        label->setWordWrap(false);
        row->addWidget(label);
        auto* close = new QToolButton(chip);
        close->setObjectName(QStringLiteral("spotIndexChipRemove"));
        close->setAccessibleName(QStringLiteral("Remove ") + entry.chipLabel());
        close->setAutoRaise(true);
        close->setEnabled(!busy);
        AppFonts::showIcon(close, IconGlyph::close, 14);
        row->addWidget(close);
        // The id is copied because the click comes long after this loop, when m_chipEntries may
        // have been replaced.
        const qint64 symbolId = entry.symbolId;
        // Removed at once, without a question; the holder puts it back when the save fails.
        connect(close, &QToolButton::clicked, this, [self, symbolId] {
            // A chip's button can still be enabled when a submission has just begun, so the state
            // is checked again at the click.
            if (self && !self->submitting())
                self->m_bloc->add(RemoveSpotIndexEntryEvent{symbolId});
        });
        chips.append(chip);
    }
    // The cast holds because buildSpotTab is the only place that sets m_chips, and it creates an
    // EsChipFlow. The header knows only QWidget, as the class is local to this file.
    static_cast<EsChipFlow*>(m_chips)->setChips(chips);
}

void ExternalSettingPage::toggleRow(const QString& id) {
    // removeOne returns false when the id wasn't ticked, so one lookup decides between unticking
    // and adding.
    if (!m_selected.removeOne(id))
        m_selected.append(id);
    showTicks();
}

void ExternalSettingPage::showTicks() {
    // The rows' boxes are cells built from the selection: built again, not only repainted.
    m_table->model().refreshAllRows();
    m_table->view().viewport()->update();
    m_table->header().update();
}

bool ExternalSettingPage::allShownTicked() const {
    // An empty table counts as not ticked; otherwise zero ticks out of zero rows would show a
    // ticked header box.
    return !m_shownRows.isEmpty() && m_selected.size() == m_shownRows.size();
}

void ExternalSettingPage::tickAllShown() {
    // This must be read before the clear, which changes the answer. Afterwards the selection holds
    // either nothing or exactly the rows now shown, so ticks on rows hidden by the search are
    // dropped.
    const bool untick = allShownTicked();
    m_selected.clear();
    if (!untick)
        for (const ExternalSettingBulkOrder& row : std::as_const(m_shownRows))
            m_selected.append(row.id);
    showTicks();
}

void ExternalSettingPage::updateTradeLimits() {
    if (submitting())
        return;
    if (m_selected.isEmpty()) {
        esToast(this, QStringLiteral("Select at least one row to update"), SnackBarTone::warning);
        return;
    }
    const std::optional<double> read = realFromText(m_percentage->text());
    // A stop-loss cap is a share of the price: above 100 % it caps nothing.
    if (!read || *read < 0 || *read > 100) {
        esToast(this, QStringLiteral("Enter a valid SL cap value"), SnackBarTone::warning);
        return;
    }
    // Ids and percentage are copied before the dialog opens, so what is sent is what stood on the
    // page at the click, even if ticks or text change before the answer.
    const QStringList ids = m_selected;
    const double percentage = *read;
    confirmThenSend([ids, percentage](ExternalSettingBloc& bloc) {
        bloc.add(SubmitTradeLimitsUpdateEvent{ids, percentage});
    });
}

void ExternalSettingPage::confirmThenSend(std::function<void(ExternalSettingBloc&)> send) {
    QPointer<ExternalSettingPage> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self, send = std::move(send)] {
        if (!self)
            return;
        // The page serves as the timer's context object, so Qt drops the call if the page is
        // destroyed first. Waiting one turn lets the dialog's own handler return before the event
        // reaches the bloc and redraws the page.
        QTimer::singleShot(0, self.data(), [self, send] {
            if (self)
                send(*self->m_bloc);
        });
    });
}

} // namespace brakenvale::operations
