#include "features/symbol_settings/presentation/desktop/script_settings_page.h"

#include "core/themes/theme_palette.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::symbol_settings {

namespace {

enum ScriptTab { kBanTab = 0, kSplitTab = 1, kBonusTab = 2, kDividendTab = 3, kRolloverTab = 4 };

const QStringList kScrpSampleSymbols{QStringLiteral("GIFTNIFTY Oct 28"),       QStringLiteral("NIFTY Oct 28"),
                                     QStringLiteral("BANKNIFTY Oct 28"),       QStringLiteral("MINI GOLDMINI Dec 05"),
                                     QStringLiteral("MINI SILVERMINI Dec 05"), QStringLiteral("DOW Dec 19"),
                                     QStringLiteral("NASDAQ Dec 19"),          QStringLiteral("S & P Dec 19")};

// Sets the shown value only when it changes: setting it redraws an open list, which would drop
// a choice the person is making while a reply lands.
void scrpShow(AppDropdown* choice, const std::optional<QString>& value) {
    if (choice->options().value != value)
        choice->setValue(value);
}

void scrpToast(QWidget* context, const QString& message, SnackBarTone tone) {
    AppToast::show(context, {.message = message, .tone = tone});
}

ViewTableColumn scrpColumn(const char* key, const QString& title, double width, bool sortable = true,
                           bool centred = false) {
    ViewTableColumn c{.id = QLatin1String(key), .label = title, .width = width, .sortable = sortable};
    c.alignment = (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    return c;
}

// The row's ban switch as the table paints it: the track in the accent when on.
void scrpPaintSwitch(QPainter& p, const QRectF& cell, bool on, const ThemePalette& palette) {
    const QRectF track(cell.center().x() - 22, cell.center().y() - 12, 44, 24);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.role(on ? VisualRole::accent : VisualRole::border));
    p.drawRoundedRect(track, 12, 12);
    const double x = on ? track.right() - 22 : track.left() + 2;
    p.setBrush(palette.role(VisualRole::surface));
    p.drawEllipse(QRectF(x, track.top() + 2, 20, 20));
    p.restore();
}

// "MMM dd, yyyy HH:mm" in local time for an ISO date-time; any other text as it came.
QString scrpUpdatedAt(const QString& received) {
    const QString trimmed = received.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QDateTime at = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!at.isValid())
        return trimmed;
    return at.toLocalTime().toString(QStringLiteral("MMM dd, yyyy HH:mm"));
}

QString scrpWhole(double value) {
    return QString::number(qint64(std::llround(value)));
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
    QPointer<ScriptSettingsPage> self(this);
    m_debouncer =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (!self)
                return;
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

    auto* filterRow = new QHBoxLayout;
    m_filters = new QStackedWidget(this);
    m_filters->addWidget(buildBanFilters());
    m_filters->addWidget(buildSplitFilters());
    m_filters->addWidget(buildSampleFilters(true));
    m_filters->addWidget(buildSampleFilters(false));
    m_filters->addWidget(buildRolloverFilters());
    filterRow->addWidget(m_filters, 0, Qt::AlignBottom);
    filterRow->addStretch(1);
    CustomInputField::Options search;
    search.hint = QStringLiteral("Search");
    search.prefixIconAsset = QStringLiteral("assets/desktop/icons/market/search.svg");
    search.width = 200;
    auto* searchField = new CustomInputField(search, this);
    m_search = searchField->lineEdit();
    m_search->setObjectName(QStringLiteral("scriptSettingsSearchEdit"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    filterRow->addWidget(searchField, 0, Qt::AlignBottom);
    m_recordCount = new QLabel(this);
    m_recordCount->setObjectName(QStringLiteral("scriptSettingsRecordCount"));
    filterRow->addWidget(m_recordCount, 0, Qt::AlignBottom);
    column->addLayout(filterRow);

    m_bodies = new QStackedWidget(this);
    column->addWidget(m_bodies, 1);

    // Ban Script and Split Script: a placeholder until an exchange is chosen, the table, paging.
    const auto listBody = [&](QLabel*& placeholder, ViewDataTable*& table, TableBottomPaginationLoader*& paging,
                              const QString& name) {
        auto* body = new QWidget(m_bodies);
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        placeholder = new QLabel(body);
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setObjectName(name + QStringLiteral("Placeholder"));
        layout->addWidget(placeholder, 1);
        ViewDataTableOptions options;
        options.emptyMessage = QStringLiteral("No data found");
        options.stretchColumns = true;
        const bool ban = name == u"scriptBan";
        options.onRowTap = [self, ban](int index) {
            if (!self)
                return;
            const QList<ScriptSetting>& shown = ban ? self->m_banShown : self->m_splitShown;
            if (index >= 0 && index < shown.size())
                self->toggleSelection(shown.at(index).id);
        };
        table = new ViewDataTable(std::move(options), body);
        table->setObjectName(name + QStringLiteral("Table"));
        layout->addWidget(table, 1);
        paging = new TableBottomPaginationLoader(false, body);
        layout->addWidget(paging);
        m_bodies->addWidget(body);
    };
    listBody(m_banPlaceholder, m_banTable, m_banPaging, QStringLiteral("scriptBan"));
    listBody(m_splitPlaceholder, m_splitTable, m_splitPaging, QStringLiteral("scriptSplit"));

    // Bonus and Dividend: the example rows; nothing stands behind them, so nothing is submitted.
    const auto sampleBody = [&](bool bonus) {
        auto* body = new QWidget(m_bodies);
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        ViewDataTableOptions options;
        options.emptyMessage = QStringLiteral("No data found");
        options.stretchColumns = true;
        auto* table = new ViewDataTable(std::move(options), body);
        table->setObjectName(bonus ? QStringLiteral("scriptBonusTable") : QStringLiteral("scriptDividendTable"));
        const QString ratio = bonus ? QStringLiteral("BONUS RATIO") : QStringLiteral("DIVIDEND RATIO");
        const QString effect = bonus ? QStringLiteral("BONUS EFFECT PRICE") : QStringLiteral("DIVIDEND EFFECT PRICE");
        table->setColumns({scrpColumn("username", QStringLiteral("USERNAME"), 150),
                           scrpColumn("symbol", QStringLiteral("SYMBOL"), 150),
                           scrpColumn("netQty", QStringLiteral("NET QTY"), 150, true, true),
                           scrpColumn("closePrice", QStringLiteral("CLOSE PRICE"), 150, true, true),
                           scrpColumn("ratio", ratio, 150, true, true),
                           scrpColumn("afterEffectNetQty", QStringLiteral("AFTER EFFECT NET QTY"), 180, true, true),
                           scrpColumn("effectPrice", effect, 180, true, true)});
        const QList<BonusDividendEntry> rows =
            bonus ? BonusDividendEntry::bonusSamples() : BonusDividendEntry::dividendSamples();
        TableRows<BonusDividendEntry>::Functions f;
        f.rowKey = [](const BonusDividendEntry& r) { return r.id; };
        f.cellBuilder = [self](const BonusDividendEntry& r, const ViewTableColumn& c) -> CellContent {
            const auto number = [&](double value, bool accent) {
                CellContent cell = CellContent::textCell(scrpWhole(value));
                cell.alignment = Qt::AlignCenter;
                if (accent && self)
                    cell.color = ThemePalette::of(self).role(VisualRole::accentText);
                return cell;
            };
            if (c.id == u"username")
                return CellContent::textCell(r.username);
            if (c.id == u"symbol")
                return CellContent::textCell(r.symbol);
            if (c.id == u"netQty")
                return number(r.netQty, true);
            if (c.id == u"closePrice")
                return number(r.closePrice, false);
            if (c.id == u"afterEffectNetQty")
                return number(r.afterEffectNetQty, true);
            if (c.id == u"effectPrice")
                return number(r.effectPrice, false);
            CellContent cell = CellContent::textCell(r.ratio);
            cell.alignment = Qt::AlignCenter;
            return cell;
        };
        f.sortValue = [](const BonusDividendEntry& r, const QString& k) -> SortValue {
            if (k == u"username")
                return r.username;
            if (k == u"symbol")
                return r.symbol;
            if (k == u"ratio")
                return r.ratio;
            if (k == u"netQty")
                return r.netQty;
            if (k == u"closePrice")
                return r.closePrice;
            if (k == u"afterEffectNetQty")
                return r.afterEffectNetQty;
            return r.effectPrice;
        };
        table->setRows(std::make_shared<TableRows<BonusDividendEntry>>(
                           std::vector<BonusDividendEntry>(rows.begin(), rows.end()), std::move(f)),
                       1);
        layout->addWidget(table, 1);
        auto* submitRow = new QHBoxLayout;
        auto* submit = new CustomActionButton(
            {.text = QStringLiteral("Submit"), .width = 150, .height = 40, .borderRadius = 8}, body);
        submit->setObjectName(bonus ? QStringLiteral("scriptBonusSubmit") : QStringLiteral("scriptDividendSubmit"));
        submit->setDisabledLook(true);
        submit->setToolTip(notAvailableText());
        auto* note = new QLabel(notAvailableText(), body);
        note->setObjectName(bonus ? QStringLiteral("scriptBonusNote") : QStringLiteral("scriptDividendNote"));
        submitRow->addWidget(submit);
        submitRow->addWidget(note);
        submitRow->addStretch(1);
        layout->addLayout(submitRow);
        m_bodies->addWidget(body);
    };
    sampleBody(true);
    sampleBody(false);

    {
        auto* body = new QWidget(m_bodies);
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        m_rolloverPlaceholder = new QLabel(body);
        m_rolloverPlaceholder->setAlignment(Qt::AlignCenter);
        m_rolloverPlaceholder->setObjectName(QStringLiteral("scriptRolloverPlaceholder"));
        layout->addWidget(m_rolloverPlaceholder, 1);
        ViewDataTableOptions options;
        options.emptyMessage = QStringLiteral("No data found");
        options.stretchColumns = true;
        m_rolloverTable = new ViewDataTable(std::move(options), body);
        m_rolloverTable->setObjectName(QStringLiteral("scriptRolloverTable"));
        m_rolloverTable->setColumns({scrpColumn("exchange", QStringLiteral("EXCH"), 120),
                                     scrpColumn("fromSymbol", QStringLiteral("FROM SYMBOL"), 180),
                                     scrpColumn("toSymbol", QStringLiteral("TO SYMBOL"), 180),
                                     scrpColumn("active", QStringLiteral("ACTIVE"), 90, true, true),
                                     scrpColumn("notes", QStringLiteral("NOTES"), 200),
                                     scrpColumn("updatedAt", QStringLiteral("UPDATED AT"), 250)});
        layout->addWidget(m_rolloverTable, 1);
        m_rolloverPaging = new TableBottomPaginationLoader(false, body);
        layout->addWidget(m_rolloverPaging);
        m_bodies->addWidget(body);
    }

    // Ban table: the tick box in the SYMBOL column, whose header ticks every row.
    ViewTableColumn symbol = scrpColumn("symbol", QStringLiteral("SYMBOL"), 220, false);
    HeaderContent header;
    header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        if (!self)
            return;
        const int rows = self->m_banTable->model().rowCount();
        const bool all = rows > 0 && self->m_selected.size() == rows;
        TableSelectionCheckbox::paint(p, QRectF(cell.left() + 4, cell.top(), 20, cell.height()), all ? 1.0 : 0.0, dark);
        p.drawText(cell.adjusted(27, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SYMBOL"));
    };
    header.onTap = [self] {
        if (!self)
            return;
        const BanScriptFilterState f = self->m_bloc->filterState();
        QStringList ids;
        for (const ScriptSetting& row : f.filterSettingsByBanBy(self->m_bloc->rows()))
            ids.append(row.id);
        self->replaceSelection(!ids.isEmpty() && self->m_selected.size() == ids.size() ? QStringList() : ids);
    };
    symbol.headerContent = header;
    m_banTable->setColumns({symbol, scrpColumn("banBy", QStringLiteral("BAN BY"), 180, false),
                            scrpColumn("updatedOn", QStringLiteral("UPDATED ON"), 250),
                            scrpColumn("updatedBy", QStringLiteral("UPDATED BY"), 180),
                            scrpColumn("status", QStringLiteral("STATUS"), 120, true, true)});

    ViewTableColumn box = scrpColumn("checkbox", QString(), 50, false);
    HeaderContent splitHeader;
    splitHeader.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        if (!self)
            return;
        const int rows = self->m_splitTable->model().rowCount();
        TableSelectionCheckbox::paint(p, cell, rows > 0 && self->m_selected.size() == rows ? 1.0 : 0.0, dark);
    };
    splitHeader.onTap = [self] {
        if (!self)
            return;
        QStringList ids;
        for (const ScriptSetting& row : self->m_bloc->rows())
            ids.append(row.id);
        self->replaceSelection(!ids.isEmpty() && self->m_selected.size() == ids.size() ? QStringList() : ids);
    };
    box.headerContent = splitHeader;
    m_splitTable->setColumns({box, scrpColumn("symbol", QStringLiteral("SYMBOL"), 200),
                              scrpColumn("cutDate", QStringLiteral("CUT DATE"), 150),
                              scrpColumn("updatedOn", QStringLiteral("UPDATED ON"), 250),
                              scrpColumn("updatedBy", QStringLiteral("UPDATED BY"), 150)});

    connect(m_tabs, &AppTabBar::tabChanged, this, [this](int index) { switchTab(index); });
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_tab != kBonusTab && m_tab != kDividendTab)
            m_debouncer->onChanged(text);
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (m_tab != kBonusTab && m_tab != kDividendTab)
            m_debouncer->submit(m_search->text());
    });
    connect(m_bloc.get(), &ScriptSettingsBloc::stateChanged, this, [this] {
        showFeedback();
        render();
    });
    render();
}

ScriptSettingsPage::~ScriptSettingsPage() {
    m_debouncer.reset();
    if (m_bloc)
        m_bloc->close();
}

AppDropdown* ScriptSettingsPage::exchangeDropdown(const QString& name, double width, bool rollover) {
    auto* choice = new AppDropdown({.hint = QStringLiteral("Exchange"), .width = width, .height = 35}, this);
    choice->setObjectName(name);
    connect(choice, &AppDropdown::changed, this, [this, rollover](const QString& value) {
        if (rollover) {
            m_notes->clear();
            m_bloc->add(RolloverExchangeSelectedEvent{value});
            return;
        }
        m_selected.clear();
        m_bloc->add(BanScriptExchangeSelectedEvent{value});
    });
    m_exchangeChoices.append(choice);
    return choice;
}

QWidget* ScriptSettingsPage::buildBanFilters() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(exchangeDropdown(QStringLiteral("scriptBanExchange"), 150, false));
    m_banTypeChoice = new AppDropdown({.hint = QStringLiteral("Ban Type"), .width = 160, .height = 35}, row);
    m_banTypeChoice->setObjectName(QStringLiteral("scriptBanType"));
    m_banTypeChoice->setItems({QStringLiteral("Exchange"), QStringLiteral("Admin"), QStringLiteral("Master")});
    connect(m_banTypeChoice, &AppDropdown::changed, this, [this](const QString& label) {
        m_banType = label == u"Admin"    ? QStringLiteral("ADMIN")
                    : label == u"Master" ? QStringLiteral("MASTER")
                                         : QStringLiteral("EXCHANGE");
        m_selected.clear();
        m_bloc->add(BanScriptBanByFilterChangedEvent{{m_banType}});
    });
    layout->addWidget(m_banTypeChoice);
    m_banSwitchGroup = new AppRadioGroup(
        {{QStringLiteral("on"), QStringLiteral("On")}, {QStringLiteral("off"), QStringLiteral("Off")}}, m_banSwitch, {},
        row);
    m_banSwitchGroup->setObjectName(QStringLiteral("scriptBanSwitch"));
    connect(m_banSwitchGroup, &AppRadioGroup::chosen, this, [this](const QVariant& value) {
        m_banSwitch = value.toString();
        m_banSwitchGroup->setGroupValue(m_banSwitch);
    });
    layout->addWidget(m_banSwitchGroup);
    m_banUpdate =
        new CustomActionButton({.text = QStringLiteral("Update"), .width = 110, .height = 35, .borderRadius = 8}, row);
    m_banUpdate->setObjectName(QStringLiteral("scriptBanUpdate"));
    connect(m_banUpdate, &QAbstractButton::clicked, this, [this] { banUpdate(); });
    layout->addWidget(m_banUpdate);
    return row;
}

QWidget* ScriptSettingsPage::buildSplitFilters() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(exchangeDropdown(QStringLiteral("scriptSplitExchange"), 150, false));
    AppDatePicker::Options options;
    options.label = QStringLiteral("Select Cut Date");
    options.width = 200;
    options.startAtCurrentMonth = true;
    m_cutDate = new AppDatePicker(options, row);
    m_cutDate->setObjectName(QStringLiteral("scriptSplitCutDate"));
    connect(m_cutDate, &AppDatePicker::dateSelected, this,
            [this](QDate date) { m_bloc->add(SplitScriptCutDateChangedEvent{date}); });
    layout->addWidget(m_cutDate);
    auto* update =
        new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 35, .borderRadius = 8}, row);
    update->setObjectName(QStringLiteral("scriptSplitUpdate"));
    connect(update, &QAbstractButton::clicked, this, [this] { splitUpdate(); });
    layout->addWidget(update);
    return row;
}

QWidget* ScriptSettingsPage::buildSampleFilters(bool bonus) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const QString prefix = bonus ? QStringLiteral("scriptBonus") : QStringLiteral("scriptDividend");
    layout->addWidget(exchangeDropdown(prefix + QStringLiteral("Exchange"), 130, false));
    auto* symbol = new AppDropdown({.hint = QStringLiteral("Symbol"), .width = 130, .height = 35}, row);
    symbol->setObjectName(prefix + QStringLiteral("Symbol"));
    symbol->setItems(kScrpSampleSymbols);
    connect(symbol, &AppDropdown::changed, symbol, [symbol](const QString& v) { symbol->setValue(v); });
    layout->addWidget(symbol);
    auto* side = new AppDropdown({.hint = QStringLiteral("Buy"), .width = 130, .height = 35}, row);
    side->setObjectName(prefix + QStringLiteral("Side"));
    side->setItems({QStringLiteral("Buy"), QStringLiteral("Sell")});
    connect(side, &AppDropdown::changed, side, [side](const QString& v) { side->setValue(v); });
    layout->addWidget(side);
    // An exchange choice on this tab clears its symbol choice.
    connect(m_exchangeChoices.back(), &AppDropdown::changed, symbol, [symbol] { symbol->setValue(std::nullopt); });
    for (const QString& hint :
         {bonus ? QStringLiteral("Bonus ratio") : QStringLiteral("Dividend"), QStringLiteral("Close Price")}) {
        CustomInputField::Options box;
        box.hint = hint;
        box.width = 130;
        layout->addWidget(new CustomInputField(box, row));
    }
    auto* update =
        new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 35, .borderRadius = 8}, row);
    update->setObjectName(prefix + QStringLiteral("Update"));
    update->setDisabledLook(true);
    update->setToolTip(notAvailableText());
    layout->addWidget(update);
    return row;
}

QWidget* ScriptSettingsPage::buildRolloverFilters() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    CustomInputField::Options notes;
    notes.hint = QStringLiteral("Notes");
    notes.width = 160;
    auto* notesField = new CustomInputField(notes, row);
    m_notes = notesField->lineEdit();
    m_notes->setObjectName(QStringLiteral("scriptRolloverNotes"));
    layout->addWidget(exchangeDropdown(QStringLiteral("scriptRolloverExchange"), 150, true));
    m_fromChoice = new AppDropdown({.hint = QStringLiteral("From Symbol"), .width = 160, .height = 35}, row);
    m_fromChoice->setObjectName(QStringLiteral("scriptRolloverFrom"));
    m_toChoice = new AppDropdown({.hint = QStringLiteral("To Symbol"), .width = 160, .height = 35}, row);
    m_toChoice->setObjectName(QStringLiteral("scriptRolloverTo"));
    connect(m_fromChoice, &AppDropdown::changed, this,
            [this](const QString& v) { m_bloc->add(RolloverFromSymbolChangedEvent{v}); });
    connect(m_toChoice, &AppDropdown::changed, this,
            [this](const QString& v) { m_bloc->add(RolloverToSymbolChangedEvent{v}); });
    connect(m_notes, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_bloc->add(RolloverNotesChangedEvent{text}); });
    layout->addWidget(m_fromChoice);
    layout->addWidget(m_toChoice);
    layout->addWidget(notesField);
    auto* update =
        new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 35, .borderRadius = 8}, row);
    update->setObjectName(QStringLiteral("scriptRolloverUpdate"));
    connect(update, &QAbstractButton::clicked, this, [this] { rolloverUpdate(); });
    layout->addWidget(update);
    return row;
}

void ScriptSettingsPage::switchTab(int index) {
    if (index == m_tab || index < 0 || index >= tabTitles().size())
        return;
    m_tab = index;
    m_tabs->setSelectedIndex(index);
    m_selected.clear();
    if (index == kBonusTab || index == kDividendTab) {
        m_search->clear();
        m_debouncer->reset();
    }
    if (index == kBanTab || index == kSplitTab)
        m_bloc->add(LoadBanScriptSymbolsEvent{m_search->text().trimmed(), 1, index == kSplitTab});
    else if (index == kRolloverTab)
        m_bloc->add(LoadRolloverMappingsEvent{});
    render();
}

void ScriptSettingsPage::toggleSelection(const QString& id) {
    QStringList next = m_selected;
    if (!next.removeOne(id))
        next.append(id);
    replaceSelection(next);
}

void ScriptSettingsPage::replaceSelection(QStringList ids) {
    m_selected = std::move(ids);
    if (m_tab == kBanTab)
        renderBanRows();
    else if (m_tab == kSplitTab)
        renderSplitRows();
}

QString ScriptSettingsPage::banTypeInEffect() const {
    const QStringList kinds = m_bloc->filterState().normalizedBanByFilters();
    return kinds.size() == 1 ? kinds.front() : m_banType;
}

void ScriptSettingsPage::showFeedback() {
    const ScriptSettingsState& s = m_bloc->state();
    const bool updateSuccess = std::holds_alternative<ScriptSettingsUpdateSuccess>(s);
    const BanScriptFilterState f = m_bloc->filterState();
    const std::optional<QString> message = f.feedbackMessage;
    const bool fresh = message && !message->isEmpty() && message != m_previousFeedback;
    const bool becameSuccess = updateSuccess && !m_previousWasUpdateSuccess;
    m_previousFeedback = message;
    m_previousWasUpdateSuccess = updateSuccess;
    if (!fresh && !becameSuccess)
        return;
    if (message && !message->isEmpty()) {
        scrpToast(this, *message, f.feedbackIsSuccess ? SnackBarTone::success : SnackBarTone::error);
        // Cleared once shown, so that the same text can be shown again later.
        QPointer<ScriptSettingsPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_bloc->add(BanScriptClearFeedbackEvent{});
        });
        return;
    }
    scrpToast(this, QStringLiteral("Settings updated successfully"), SnackBarTone::success);
}

void ScriptSettingsPage::render() {
    const ScriptSettingsState& s = m_bloc->state();
    const BanScriptFilterState f = m_bloc->filterState();
    m_filters->setCurrentIndex(m_tab);
    m_bodies->setCurrentIndex(m_tab);
    QStringList names;
    for (const trade_settings::TradeSetting& t : f.tradeExchanges)
        names.append(t.exchange);
    const QString chosen = f.exchangeName.value_or(QString()).trimmed();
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
    const bool symbolsUsable = f.hasChosenExchange() && !f.rolloverDropdownSymbolsLoading;
    for (AppDropdown* choice : {m_fromChoice, m_toChoice}) {
        choice->setItems(labels);
        choice->setEnabled(symbolsUsable);
    }
    scrpShow(m_fromChoice, f.rolloverFromSymbolDropdownValue);
    scrpShow(m_toChoice, f.rolloverToSymbolDropdownValue);

    const bool loading = std::holds_alternative<ScriptSettingsLoading>(s) || f.symbolsLoading;
    const auto listState = [&](QLabel* placeholder, ViewDataTable* table, TableBottomPaginationLoader* paging) {
        QString text;
        if (!f.hasChosenExchange())
            text = QStringLiteral("Nothing to show yet");
        else if (loading)
            text = QStringLiteral("Loading...");
        placeholder->setText(text);
        placeholder->setVisible(!text.isEmpty());
        table->setVisible(text.isEmpty());
        paging->setLoading(text.isEmpty() && f.symbolsLoadingMore);
        QPointer<ScriptSettingsPage> self(this);
        if (f.symbolsHasNextPage && !f.symbolsLoadingMore)
            table->setOnLoadMore([self] {
                if (self)
                    self->m_bloc->add(LoadNextBanScriptSymbolsEvent{});
            });
        else
            table->setOnLoadMore({});
    };
    listState(m_banPlaceholder, m_banTable, m_banPaging);
    listState(m_splitPlaceholder, m_splitTable, m_splitPaging);
    m_rolloverPlaceholder->setText(f.rolloverMappingsLoading ? QStringLiteral("Loading...") : QString());
    m_rolloverPlaceholder->setVisible(f.rolloverMappingsLoading);
    m_rolloverTable->setVisible(!f.rolloverMappingsLoading);
    m_rolloverPaging->setLoading(f.rolloverMappingsLoadingMore);
    QPointer<ScriptSettingsPage> self(this);
    if (f.rolloverMappingsHasNextPage && !f.rolloverMappingsLoadingMore)
        m_rolloverTable->setOnLoadMore([self] {
            if (self)
                self->m_bloc->add(LoadNextRolloverMappingsEvent{});
        });
    else
        m_rolloverTable->setOnLoadMore({});

    qint64 count = 0;
    if (m_tab == kBanTab || m_tab == kSplitTab)
        count = f.hasChosenExchange() ? f.symbolsTotalRecordCount : 0;
    else if (m_tab == kRolloverTab)
        count = f.search.trimmed().isEmpty() ? f.rolloverMappingsTotalRecordCount : f.filteredRolloverMappings().size();
    else
        count = m_bloc->rows().size();
    m_recordCount->setText(QStringLiteral("RECORD : ") + QString::number(count));
    if (f.symbolsPageNumber <= 1)
        ++m_generation;
    renderBanRows();
    renderSplitRows();
    renderMappings();
}

void ScriptSettingsPage::renderBanRows() {
    const BanScriptFilterState f = m_bloc->filterState();
    m_banShown = f.filterSettingsByBanBy(m_bloc->rows());
    QPointer<ScriptSettingsPage> self(this);
    TableRows<ScriptSetting>::Functions fn;
    fn.rowKey = [](const ScriptSetting& r) { return r.id; };
    fn.cellBuilder = [self](const ScriptSetting& r, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"symbol") {
            const bool checked = self && self->m_selected.contains(r.id);
            const QString title = r.displayTitle();
            CellContent cell = CellContent::customCell(
                [checked, title](QPainter& p, const QRectF& rect, bool dark) {
                    TableSelectionCheckbox::paint(p, QRectF(rect.left() + 4, rect.top(), 20, rect.height()),
                                                  checked ? 1.0 : 0.0, dark);
                    p.drawText(rect.adjusted(32, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
                },
                title);
            cell.look = checked ? 1 : 0;
            return cell;
        }
        if (c.id == u"status") {
            const bool on = r.isBanned;
            const QString id = r.id;
            CellContent cell = CellContent::customCell(
                [self, on](QPainter& p, const QRectF& rect, bool) {
                    if (self)
                        scrpPaintSwitch(p, rect, on, ThemePalette::of(self));
                },
                on ? QStringLiteral("On") : QStringLiteral("Off"));
            cell.look = on ? 1 : 0;
            // The whole cell takes the tap: the switch flips at once, the row's tick stays.
            cell.onTapAt = [self, id, on](QPointF, QSizeF) {
                if (self)
                    self->m_bloc->add(BanScriptToggleStatusEvent{id, !on, self->banTypeInEffect()});
            };
            return cell;
        }
        if (c.id == u"banBy")
            return CellContent::textCell(r.displayBanBy());
        if (c.id == u"updatedOn")
            return CellContent::textCell(r.updatedOn);
        return CellContent::textCell(r.updatedBy);
    };
    fn.sortValue = [](const ScriptSetting& r, const QString& k) -> SortValue {
        if (k == u"status")
            return qint64(r.isBanned ? 1 : 0);
        if (k == u"updatedOn")
            return r.updatedOn;
        return r.updatedBy;
    };
    m_banTable->setRows(std::make_shared<TableRows<ScriptSetting>>(
                            std::vector<ScriptSetting>(m_banShown.begin(), m_banShown.end()), std::move(fn)),
                        m_generation);
    m_banTable->header().update();
}

void ScriptSettingsPage::renderSplitRows() {
    m_splitShown = m_bloc->rows();
    QPointer<ScriptSettingsPage> self(this);
    TableRows<ScriptSetting>::Functions fn;
    fn.rowKey = [](const ScriptSetting& r) { return r.id; };
    fn.cellBuilder = [self](const ScriptSetting& r, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"checkbox") {
            const bool checked = self && self->m_selected.contains(r.id);
            CellContent cell = CellContent::customCell(
                [checked](QPainter& p, const QRectF& rect, bool dark) {
                    TableSelectionCheckbox::paint(p, rect, checked ? 1.0 : 0.0, dark);
                },
                checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
            return cell;
        }
        if (c.id == u"symbol")
            return CellContent::textCell(r.displayTitle());
        if (c.id == u"cutDate")
            return CellContent::textCell(r.cutDate.value_or(QString()));
        if (c.id == u"updatedOn")
            return CellContent::textCell(r.updatedOn);
        return CellContent::textCell(r.updatedBy);
    };
    fn.sortValue = [](const ScriptSetting& r, const QString& k) -> SortValue {
        if (k == u"symbol")
            return r.symbol;
        if (k == u"cutDate")
            return r.cutDate.value_or(QString());
        if (k == u"updatedOn")
            return r.updatedOn;
        return r.updatedBy;
    };
    m_splitTable->setRows(std::make_shared<TableRows<ScriptSetting>>(
                              std::vector<ScriptSetting>(m_splitShown.begin(), m_splitShown.end()), std::move(fn)),
                          m_generation);
    m_splitTable->header().update();
}

void ScriptSettingsPage::renderMappings() {
    const QList<RolloverMapping> rows = m_bloc->filterState().filteredRolloverMappings();
    TableRows<RolloverMapping>::Functions fn;
    fn.rowKey = [](const RolloverMapping& m) { return QString::number(m.id); };
    fn.cellBuilder = [](const RolloverMapping& m, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"exchange")
            return CellContent::textCell(m.exchangeName);
        if (c.id == u"fromSymbol")
            return CellContent::textCell(m.fromSymbol);
        if (c.id == u"toSymbol")
            return CellContent::textCell(m.toSymbol);
        if (c.id == u"active") {
            CellContent cell = CellContent::textCell(m.isActive ? QStringLiteral("Yes") : QStringLiteral("No"));
            cell.alignment = Qt::AlignCenter;
            return cell;
        }
        if (c.id == u"notes")
            return CellContent::textCell(m.notes);
        return CellContent::textCell(scrpUpdatedAt(m.updatedAt));
    };
    fn.sortValue = [](const RolloverMapping& m, const QString& k) -> SortValue {
        if (k == u"exchange")
            return m.exchangeName;
        if (k == u"fromSymbol")
            return m.fromSymbol;
        if (k == u"toSymbol")
            return m.toSymbol;
        if (k == u"active")
            return qint64(m.isActive ? 1 : 0);
        if (k == u"notes")
            return m.notes;
        return m.updatedAt; // the text as received, not as shown
    };
    const quint64 generation = m_bloc->filterState().rolloverMappingsPageNumber <= 1 ? ++m_generation : m_generation;
    m_rolloverTable->setRows(std::make_shared<TableRows<RolloverMapping>>(
                                 std::vector<RolloverMapping>(rows.begin(), rows.end()), std::move(fn)),
                             generation);
}

void ScriptSettingsPage::banUpdate() {
    if (m_bloc->filterState().isUpdating)
        return;
    if (m_selected.isEmpty()) {
        scrpToast(this, QStringLiteral("Select one or more symbols in the table"), SnackBarTone::error);
        return;
    }
    QPointer<ScriptSettingsPage> self(this);
    const QStringList ids = m_selected;
    if (m_banSwitch == u"off") {
        ConfirmActionDialog::confirmUpdate(this, [self, ids] {
            if (self)
                self->m_bloc->add(BanScriptBulkUnbanEvent{ids});
        });
        return;
    }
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
    ConfirmActionDialog::confirmUpdate(this, [self, ids] {
        if (self)
            self->m_bloc->add(SplitScriptBulkUpdateEvent{ids});
    });
}

void ScriptSettingsPage::rolloverUpdate() {
    const BanScriptFilterState f = m_bloc->filterState();
    QString problem;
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
