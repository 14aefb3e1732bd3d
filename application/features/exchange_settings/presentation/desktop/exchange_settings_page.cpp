#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"

#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_schedule_form.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"

#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/symbol_edit_opener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

namespace {

void espWarn(QWidget* context, const QString& message) {
    AppToast::show(context, {.message = message, .tone = SnackBarTone::warning});
}

QLineEdit* espInput(const QString& name, const QString& hint, double width, QWidget* parent, QLayout* into) {
    CustomInputField::Options options;
    options.hint = hint;
    options.width = width;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(hint);
    into->addWidget(field);
    return field->lineEdit();
}

QLineEdit* espSearch(const QString& name, QWidget* parent, QLayout* into) {
    CustomInputField::Options options;
    options.hint = QStringLiteral("Search");
    options.prefixIconAsset = QStringLiteral("assets/desktop/icons/market/search.svg");
    options.width = 200;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(QStringLiteral("Search"));
    into->addWidget(field);
    return field->lineEdit();
}

QString espTabLabel(ExchangeSettingsPage::Tab tab) {
    switch (tab) {
    case ExchangeSettingsPage::addExchangeTab:
        return QStringLiteral("Add Exchange");
    case ExchangeSettingsPage::addSymbolTab:
        return QStringLiteral("Add Symbol");
    case ExchangeSettingsPage::highLowTab:
        return QStringLiteral("High Low Between Trade Limit");
    case ExchangeSettingsPage::orderTypeTab:
        return QStringLiteral("Order Type");
    case ExchangeSettingsPage::oddLotTab:
        return QStringLiteral("Odd Lot");
    case ExchangeSettingsPage::allowTradeTab:
        return QStringLiteral("Allow Trade");
    case ExchangeSettingsPage::sequenceTab:
        return QStringLiteral("Exch Sequence");
    case ExchangeSettingsPage::defaultSymbolTab:
        return QStringLiteral("Default Symbol");
    case ExchangeSettingsPage::marketTimingTab:
        return QStringLiteral("Market Timing");
    case ExchangeSettingsPage::holidaysTab:
        return QStringLiteral("Holiday Settings");
    }
    return {};
}

CellContent espCheckboxCell(bool checked) {
    return CellContent::customCell(
        [checked](QPainter& p, const QRectF& r, bool dark) {
            TableSelectionCheckbox::paint(p, r, checked ? 1.0 : 0.0, dark);
        },
        checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
}

ViewTableColumn espColumn(const char* key, const char* title, double width, bool sortable = true) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width, .sortable = sortable};
    c.alignment = (c.id == u"sequence" || c.id == u"checkbox" || c.id == u"actions" || c.id == u"status" ||
                   c.id == u"crypto" || c.id == u"active")
                      ? Qt::AlignCenter
                      : (Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

QList<ViewTableColumn> espColumns(int tab) {
    switch (tab) {
    case ExchangeSettingsPage::highLowTab:
        return {espColumn("checkbox", "", 40, false), espColumn("exchange", "EXCHANGE", 120),
                espColumn("betweenHighLow", "BETWEEN HIGH &\nLOW LIMIT PLACE", 300),
                espColumn("updatedOn", "UPDATED ON", 280), espColumn("updatedBy", "UPDATED BY", 150)};
    case ExchangeSettingsPage::orderTypeTab:
        return {espColumn("checkbox", "", 40, false), espColumn("exchange", "EXCHANGE", 120),
                espColumn("orderType", "ORDER TYPE", 250), espColumn("updatedOn", "UPDATED ON", 280),
                espColumn("updatedBy", "UPDATED BY", 150)};
    case ExchangeSettingsPage::oddLotTab:
        return {espColumn("checkbox", "", 40, false), espColumn("exchange", "EXCHANGE", 120),
                espColumn("oddLot", "ODD LOT", 200), espColumn("updatedOn", "UPDATED ON", 280),
                espColumn("updatedBy", "UPDATED BY", 150)};
    case ExchangeSettingsPage::allowTradeTab:
        return {espColumn("checkbox", "", 40, false), espColumn("exchange", "EXCHANGE", 120),
                espColumn("marketPriceType", "MARKET PRICE TYPE", 250), espColumn("updatedOn", "UPDATED ON", 280),
                espColumn("updatedBy", "UPDATED BY", 150)};
    case ExchangeSettingsPage::addSymbolTab:
        return {espColumn("exchange", "EXCHANGE", 120),    espColumn("symbol", "SYMBOL", 150),
                espColumn("title", "TITLE", 180),          espColumn("description", "DESCRIPTION", 220),
                espColumn("lotSize", "LOT SIZE", 100),     espColumn("status", "STATUS", 100),
                espColumn("watchlist", "WATCHLIST", 110),  espColumn("allowTrade", "ALLOW TRADE", 120),
                espColumn("actions", "ACTION", 120, false)};
    case ExchangeSettingsPage::marketTimingTab:
        return {espColumn("exchange", "EXCHANGE NAME", 140),
                espColumn("openDays", "OPEN DAYS", 240),
                espColumn("timing", "MARKET TIMING SLOT", 320),
                espColumn("status", "STATUS", 90),
                espColumn("crypto", "CRYPTO", 80),
                espColumn("active", "OFF / ON", 90, false)};
    case ExchangeSettingsPage::holidaysTab:
        return {espColumn("exchange", "EXCHANGE NAME", 140), espColumn("name", "HOLIDAY NAME", 180),
                espColumn("date", "HOLIDAY DATE", 130),      espColumn("start", "START TIME (IST)", 160),
                espColumn("end", "END TIME (IST)", 160),     espColumn("actions", "ACTIONS", 160, false)};
    default:
        return {espColumn("name", "EXCHANGE NAME", 200),   espColumn("type", "TYPE", 110),
                espColumn("sequence", "SEQUENCE", 110),    espColumn("createdOn", "CREATED ON", 240),
                espColumn("createdBy", "CREATED BY", 160), espColumn("actions", "ACTION", 100, false)};
    }
}

ExchangeSetting espRowOf(const ExchangeSettingApiRecord& record, int tab) {
    switch (tab) {
    case ExchangeSettingsPage::highLowTab:
        return ExchangeSettingModel::fromApiRecordForHighLowTradeLimit(record);
    case ExchangeSettingsPage::orderTypeTab:
        return ExchangeSettingModel::fromApiRecordForOrderType(record);
    case ExchangeSettingsPage::allowTradeTab:
        return ExchangeSettingModel::fromApiRecord(record);
    default:
        return ExchangeSettingModel::fromApiRecordForOddLot(record);
    }
}

// The switch tabs' search: the lower-case join of a row's texts holds the query.
bool espRowMatches(const ExchangeSetting& row, const QString& query) {
    if (query.isEmpty())
        return true;
    const QStringList parts{row.exchange,
                            QString(),
                            row.marketPriceType,
                            row.sequence,
                            row.updatedOn,
                            row.updatedBy,
                            row.orderType.join(QLatin1Char(','))};
    return parts.join(QLatin1Char(' ')).toLower().contains(query);
}

AppRadioGroup* espYesNo(bool value, QWidget* parent, std::function<void(bool)> onChosen) {
    auto* group = new AppRadioGroup(
        {RadioOption{true, QStringLiteral("Yes")}, RadioOption{false, QStringLiteral("No")}}, value, {}, parent);
    QObject::connect(group, &AppRadioGroup::chosen, group, [group, onChosen](const QVariant& chosen) {
        group->setGroupValue(chosen);
        onChosen(chosen.toBool());
    });
    return group;
}

} // namespace

ExchangeSettingsPage::ExchangeSettingsPage(std::shared_ptr<ExchangeSettingsBloc> bloc,
                                           std::shared_ptr<symbol_settings::SymbolMasterSource> symbols,
                                           QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_symbols(std::move(symbols)) {
    setObjectName(QStringLiteral("exchangeSettingsPage"));
    QPointer<ExchangeSettingsPage> self(this);
    m_serverSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (self)
                self->m_bloc->add(LoadExchangeSettingsEvent{q.trimmed(), 100});
        });
    m_symbolListSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString&) {
            if (self)
                loadAddSymbols(self, true);
        });
    m_localSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (!self)
                return;
            self->m_filter = q.trimmed().toLower();
            self->render();
        });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    m_tabOrder = {addExchangeTab, addSymbolTab, highLowTab,       orderTypeTab,    oddLotTab,
                  allowTradeTab,  sequenceTab,  defaultSymbolTab, marketTimingTab, holidaysTab};
    QStringList labels;
    for (Tab tab : m_tabOrder)
        labels.append(espTabLabel(tab));
    m_tabs = new AppTabBar(labels, 0, {.style = AppTabBarStyle::underline, .enableKeyboard = true}, this);
    m_tabs->setObjectName(QStringLiteral("exchangeSettingsTabs"));
    column->addWidget(m_tabs, 0, Qt::AlignLeft);
    m_toolbars = new QStackedWidget(this);
    column->addWidget(m_toolbars);

    // The Add Exchange tab: the fields, the schedule and the server search.
    auto* addPanel = new QWidget(m_toolbars);
    auto* addColumn = new QVBoxLayout(addPanel);
    addColumn->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QHBoxLayout;
    m_name = espInput(QStringLiteral("exchangeName"), QStringLiteral("Exchange name"), 170, addPanel, fields);
    bindInputFormatters(m_name, ExchangeSettingsInputFormatters::exchangeName());
    m_typeChoice = new AppDropdown({.hint = QStringLiteral("Type"),
                                    .value = m_type,
                                    .items = {QStringLiteral("INDIAN"), QStringLiteral("GLOBAL")},
                                    .width = 120,
                                    .height = 32},
                                   addPanel);
    m_typeChoice->setObjectName(QStringLiteral("exchangeType"));
    connect(m_typeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        m_type = value;
        m_typeChoice->setValue(value);
    });
    fields->addWidget(m_typeChoice);
    m_sequence = espInput(QStringLiteral("exchangeSequence"), QStringLiteral("Sequence"), 100, addPanel, fields);
    bindInputFormatters(m_sequence, ExchangeSettingsInputFormatters::exchangeSequence());
    m_add = new CustomActionButton(
        {.text = QStringLiteral("Add"), .width = 88, .height = 32, .loadingText = QStringLiteral("Adding...")},
        addPanel);
    m_add->setObjectName(QStringLiteral("exchangeAdd"));
    fields->addWidget(m_add);
    fields->addStretch(1);
    m_addSearch = espSearch(QStringLiteral("exchangeAddSearch"), addPanel, fields);
    auto* addCount = new QLabel(addPanel);
    fields->addWidget(addCount);
    m_recordCounts.append(addCount);
    addColumn->addLayout(fields);
    m_schedule = new ExchangeScheduleForm(QStringLiteral("exchange"), addPanel);
    addColumn->addWidget(m_schedule);
    m_toolbars->addWidget(addPanel);

    // The Add Symbol tab: the new symbol's form, and the symbols listed under it.
    auto* symbolFormPanel = new QWidget(m_toolbars);
    auto* symbolFormColumn = new QVBoxLayout(symbolFormPanel);
    symbolFormColumn->setContentsMargins(0, 0, 0, 0);
    auto* symbolForm = new QHBoxLayout;
    m_newSymbolExchange = new AppDropdown({.type = AppDropdownType::search,
                                           .hint = QStringLiteral("Exchange"),
                                           .width = 150,
                                           .height = 32,
                                           .searchHint = QStringLiteral("Search exchange")},
                                          symbolFormPanel);
    m_newSymbolExchange->setObjectName(QStringLiteral("newSymbolExchange"));
    connect(m_newSymbolExchange, &AppDropdown::changed, this, [this](const QString& label) {
        for (const auto& [id, shown] : m_newSymbolExchangeLabels)
            if (shown == label) {
                m_newSymbolExchangeId = id;
                m_newSymbolExchange->setValue(label);
                loadAddSymbols(QPointer<ExchangeSettingsPage>(this), true);
                return;
            }
    });
    symbolForm->addWidget(m_newSymbolExchange);
    m_newSymbol = espInput(QStringLiteral("newSymbol"), QStringLiteral("Symbol"), 140, symbolFormPanel, symbolForm);
    m_newSymbol->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9._-]{0,64}")), m_newSymbol));
    m_newSymbolTitle =
        espInput(QStringLiteral("newSymbolTitle"), QStringLiteral("Title"), 150, symbolFormPanel, symbolForm);
    m_newSymbolTitle->setMaxLength(120);
    m_newSymbolDescription = espInput(QStringLiteral("newSymbolDescription"), QStringLiteral("Description"), 200,
                                      symbolFormPanel, symbolForm);
    m_newSymbolDescription->setMaxLength(300);
    m_newSymbolLot =
        espInput(QStringLiteral("newSymbolLot"), QStringLiteral("Lot size"), 90, symbolFormPanel, symbolForm);
    m_newSymbolLot->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_newSymbolLot));
    m_newSymbolLot->setText(QStringLiteral("1"));
    symbolForm->addStretch(1);
    symbolFormColumn->addLayout(symbolForm);
    // The form wraps onto a second line, so that no control lies beyond a narrow window's edge.
    symbolForm = new QHBoxLayout;
    m_newSymbolSegmentChoice = new AppDropdown({.type = AppDropdownType::search,
                                                .hint = QStringLiteral("Segment"),
                                                .width = 130,
                                                .height = 32,
                                                .searchHint = QStringLiteral("Search segment")},
                                               symbolFormPanel);
    m_newSymbolSegmentChoice->setObjectName(QStringLiteral("newSymbolSegment"));
    connect(m_newSymbolSegmentChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        m_newSymbolSegment = value;
        m_newSymbolSegmentChoice->setValue(value);
    });
    symbolForm->addWidget(m_newSymbolSegmentChoice);
    m_newSymbolStatusChoice = new AppDropdown({.hint = QStringLiteral("Status"),
                                               .value = m_newSymbolStatus,
                                               .items = {QStringLiteral("OPEN"), QStringLiteral("CLOSED")},
                                               .width = 110,
                                               .height = 32},
                                              symbolFormPanel);
    m_newSymbolStatusChoice->setObjectName(QStringLiteral("newSymbolStatus"));
    connect(m_newSymbolStatusChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        m_newSymbolStatus = value;
        m_newSymbolStatusChoice->setValue(value);
    });
    symbolForm->addWidget(m_newSymbolStatusChoice);
    m_newSymbolImage =
        espInput(QStringLiteral("newSymbolImage"), QStringLiteral("Image URL"), 200, symbolFormPanel, symbolForm);
    m_newSymbolWatchlist = new QCheckBox(QStringLiteral("Show in watchlist"), symbolFormPanel);
    m_newSymbolWatchlist->setObjectName(QStringLiteral("newSymbolWatchlist"));
    m_newSymbolWatchlist->setChecked(true);
    symbolForm->addWidget(m_newSymbolWatchlist);
    m_newSymbolAllowTrade = new QCheckBox(QStringLiteral("Allow trade"), symbolFormPanel);
    m_newSymbolAllowTrade->setObjectName(QStringLiteral("newSymbolAllowTrade"));
    m_newSymbolAllowTrade->setChecked(true);
    symbolForm->addWidget(m_newSymbolAllowTrade);
    m_addSymbolButton = new CustomActionButton(
        {.text = QStringLiteral("Add"), .width = 88, .height = 32, .loadingText = QStringLiteral("Adding...")},
        symbolFormPanel);
    m_addSymbolButton->setObjectName(QStringLiteral("newSymbolAdd"));
    connect(m_addSymbolButton, &QAbstractButton::clicked, this, [this] { addSymbol(); });
    symbolForm->addWidget(m_addSymbolButton);
    symbolForm->addStretch(1);
    symbolFormColumn->addLayout(symbolForm);
    auto* symbolListRow = new QHBoxLayout;
    symbolListRow->addStretch(1);
    m_addSymbolSearch = espSearch(QStringLiteral("addSymbolSearch"), symbolFormPanel, symbolListRow);
    connect(m_addSymbolSearch, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_symbolListSearch->onChanged(text); });
    connect(m_addSymbolSearch, &QLineEdit::returnPressed, this,
            [this] { m_symbolListSearch->submit(m_addSymbolSearch->text()); });
    m_addSymbolCount = new QLabel(symbolFormPanel);
    symbolListRow->addWidget(m_addSymbolCount);
    symbolFormColumn->addLayout(symbolListRow);
    m_toolbars->addWidget(symbolFormPanel);

    // The three switch tabs share one search and differ in their choice.
    for (int tab = highLowTab; tab <= allowTradeTab; ++tab) {
        auto* panel = new QWidget(m_toolbars);
        auto* panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(0, 0, 0, 0);
        if (tab == allowTradeTab) {
            // Over the controls while one exchange's symbols show: back to the exchanges.
            m_detailHeader = new QWidget(panel);
            auto* headerRow = new QHBoxLayout(m_detailHeader);
            headerRow->setContentsMargins(0, 0, 0, 0);
            auto* back = new CustomOutlinedActionButton({.text = QStringLiteral("Back"), .width = 80}, m_detailHeader);
            back->setObjectName(QStringLiteral("tradeDetailBack"));
            connect(back, &QAbstractButton::clicked, this, [this] { closeTradeDetail(); });
            headerRow->addWidget(back);
            m_detailTitle = new QLabel(m_detailHeader);
            m_detailTitle->setObjectName(QStringLiteral("tradeDetailTitle"));
            headerRow->addWidget(m_detailTitle);
            headerRow->addStretch(1);
            m_detailHeader->setVisible(false);
            panelColumn->addWidget(m_detailHeader);
        }
        auto* row = new QHBoxLayout;
        panelColumn->addLayout(row);
        if (tab == highLowTab) {
            row->addWidget(new QLabel(QStringLiteral("Trade limit"), panel));
            auto* choice = espYesNo(m_highLow, panel, [this](bool v) { m_highLow = v; });
            choice->setObjectName(QStringLiteral("exchangeHighLowChoice"));
            row->addWidget(choice);
        } else if (tab == orderTypeTab) {
            row->addWidget(new QLabel(QStringLiteral("Order Type"), panel));
            const std::pair<const char*, bool*> types[] = {
                {"Market", &m_market}, {"SL", &m_stopLoss}, {"Limit", &m_limit}};
            for (const auto& [label, flag] : types) {
                auto* box = new QCheckBox(QLatin1String(label), panel);
                box->setObjectName(QStringLiteral("exchangeOrderType") + QLatin1String(label));
                box->setChecked(*flag);
                connect(box, &QCheckBox::toggled, this, [flag](bool on) { *flag = on; });
                row->addWidget(box);
            }
        } else if (tab == allowTradeTab) {
            row->addWidget(new QLabel(QStringLiteral("Attribute Type"), panel));
            auto* choice = new AppRadioGroup({RadioOption{QStringLiteral("Full"), QStringLiteral("Full")},
                                              RadioOption{QStringLiteral("Close"), QStringLiteral("Close")},
                                              RadioOption{QStringLiteral("Block"), QStringLiteral("Block")}},
                                             m_attribute, {}, panel);
            choice->setObjectName(QStringLiteral("exchangeAttributeChoice"));
            connect(choice, &AppRadioGroup::chosen, this, [this, choice](const QVariant& chosen) {
                choice->setGroupValue(chosen);
                m_attribute = chosen.toString();
            });
            row->addWidget(choice);
        } else {
            row->addWidget(new QLabel(QStringLiteral("Select Type"), panel));
            auto* choice = espYesNo(m_oddLot, panel, [this](bool v) { m_oddLot = v; });
            choice->setObjectName(QStringLiteral("exchangeOddLotChoice"));
            row->addWidget(choice);
        }
        auto* update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 35}, panel);
        update->setObjectName(QStringLiteral("exchangeSwitchUpdate"));
        connect(update, &QAbstractButton::clicked, this, [this] { submitSwitches(); });
        row->addWidget(update);
        m_updates.append(update);
        row->addStretch(1);
        // One search box per panel, all feeding the shared filter.
        QLineEdit* search = espSearch(QStringLiteral("exchangeSwitchSearch"), panel, row);
        connect(search, &QLineEdit::textEdited, this, [this](const QString& text) { m_localSearch->onChanged(text); });
        connect(search, &QLineEdit::returnPressed, this, [this, search] { m_localSearch->submit(search->text()); });
        auto* count = new QLabel(panel);
        row->addWidget(count);
        m_recordCounts.append(count);
        // One line: the taller choice controls do not push the others to the top.
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget())
                row->setAlignment(w, Qt::AlignVCenter);
        m_toolbars->addWidget(panel);
    }

    // The Exch Sequence tab: its own search, which stops the drag while it holds text.
    auto* sequencePanel = new QWidget(m_toolbars);
    auto* sequenceColumn = new QVBoxLayout(sequencePanel);
    sequenceColumn->setContentsMargins(0, 0, 0, 0);
    auto* sequenceRow = new QHBoxLayout;
    sequenceRow->addStretch(1);
    m_sequenceSaving = new QLabel(QStringLiteral("Loading...  Saving sequence..."), sequencePanel);
    m_sequenceSaving->setObjectName(QStringLiteral("exchangeSequenceSaving"));
    m_sequenceSaving->setVisible(false);
    sequenceRow->addWidget(m_sequenceSaving);
    m_sequenceSearch = espSearch(QStringLiteral("exchangeSequenceSearch"), sequencePanel, sequenceRow);
    connect(m_sequenceSearch, &QLineEdit::textChanged, this, [this] { render(); });
    m_sequenceCount = new QLabel(sequencePanel);
    sequenceRow->addWidget(m_sequenceCount);
    sequenceColumn->addLayout(sequenceRow);
    m_sequenceHint = new QLabel(QStringLiteral("Clear search to drag and reorder exchanges."), sequencePanel);
    m_sequenceHint->setObjectName(QStringLiteral("exchangeSequenceHint"));
    m_sequenceHint->setVisible(false);
    sequenceColumn->addWidget(m_sequenceHint);
    m_toolbars->addWidget(sequencePanel);

    // The Default Symbol tab: the exchange, the watchlist switch (a filter, or with ticked symbols
    // their new flag) and the search of the symbols.
    auto* symbolPanel = new QWidget(m_toolbars);
    auto* symbolColumn = new QVBoxLayout(symbolPanel);
    symbolColumn->setContentsMargins(0, 0, 0, 0);
    auto* symbolRow = new QHBoxLayout;
    m_symbolExchangeChoice = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 200, .height = 35, .label = QStringLiteral("Exchange")},
        symbolPanel);
    m_symbolExchangeChoice->setObjectName(QStringLiteral("defaultSymbolExchange"));
    connect(m_symbolExchangeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (!value.trimmed().isEmpty())
            chooseDefaultSymbolExchange(value.trimmed());
    });
    symbolRow->addWidget(m_symbolExchangeChoice, 0, Qt::AlignBottom);
    m_symbolSaving = new QLabel(QStringLiteral("Saving..."), symbolPanel);
    m_symbolSaving->setObjectName(QStringLiteral("defaultSymbolSaving"));
    m_symbolSaving->setVisible(false);
    symbolRow->addWidget(m_symbolSaving, 0, Qt::AlignBottom);
    symbolRow->addStretch(1);
    m_watchlistLabel = new QLabel(QStringLiteral("Show in Watchlist"), symbolPanel);
    symbolRow->addWidget(m_watchlistLabel, 0, Qt::AlignBottom);
    m_watchlistSwitch = new AppSwitch(false, {}, symbolPanel);
    m_watchlistSwitch->setObjectName(QStringLiteral("defaultSymbolWatchlistSwitch"));
    connect(m_watchlistSwitch, &AppSwitch::changed, this, [this](bool value) { useWatchlistSwitch(value); });
    symbolRow->addWidget(m_watchlistSwitch, 0, Qt::AlignBottom);
    m_symbolSearch = espSearch(QStringLiteral("defaultSymbolSearch"), symbolPanel, symbolRow);
    connect(m_symbolSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_localSearch->onChanged(text);
        render(); // the drag stops at the first letter, before the rows follow
    });
    connect(m_symbolSearch, &QLineEdit::returnPressed, this, [this] { m_localSearch->submit(m_symbolSearch->text()); });
    m_symbolCount = new QLabel(symbolPanel);
    symbolRow->addWidget(m_symbolCount, 0, Qt::AlignBottom);
    symbolColumn->addLayout(symbolRow);
    m_symbolHint = new QLabel(symbolPanel);
    m_symbolHint->setObjectName(QStringLiteral("defaultSymbolHint"));
    m_symbolHint->setVisible(false);
    symbolColumn->addWidget(m_symbolHint);
    m_toolbars->addWidget(symbolPanel);

    // The Market Timing tab: every exchange, or the one chosen.
    auto* timingPanel = new QWidget(m_toolbars);
    auto* timingRow = new QHBoxLayout(timingPanel);
    timingRow->setContentsMargins(0, 0, 0, 0);
    m_timingExchangeChoice = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 180, .height = 35, .label = QStringLiteral("Exchange")},
        timingPanel);
    m_timingExchangeChoice->setObjectName(QStringLiteral("marketTimingExchange"));
    connect(m_timingExchangeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        if (value == u"All") {
            m_bloc->add(UpdateMarketTimingFiltersEvent{});
            return;
        }
        for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
            if (r.name == value) {
                m_bloc->add(UpdateMarketTimingFiltersEvent{r.id});
                return;
            }
    });
    timingRow->addWidget(m_timingExchangeChoice, 0, Qt::AlignBottom);
    timingRow->addStretch(1);
    m_timingCount = new QLabel(timingPanel);
    timingRow->addWidget(m_timingCount, 0, Qt::AlignBottom);
    m_toolbars->addWidget(timingPanel);

    auto* holidayPanel = new QWidget(m_toolbars);
    auto* holidayRow = new QHBoxLayout(holidayPanel);
    holidayRow->setContentsMargins(0, 0, 0, 0);
    holidayRow->addStretch(1);
    auto* addHoliday = new CustomActionButton({.text = QStringLiteral("Add Holiday"), .width = 140}, holidayPanel);
    connect(addHoliday, &QAbstractButton::clicked, this,
            [this] { openExchangeHolidayDialog(this, m_bloc.get(), std::nullopt); });
    holidayRow->addWidget(addHoliday);
    m_toolbars->addWidget(holidayPanel);

    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("exchangeSettingsPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    column->addWidget(m_placeholder, 1);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = true;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("exchangeSettingsTable"));
    column->addWidget(m_table, 1);
    m_table->setColumns(espColumns(m_tab));
    m_sequenceScroll = new QScrollArea(this);
    m_sequenceScroll->setObjectName(QStringLiteral("exchangeSequenceScroll"));
    m_sequenceScroll->setWidgetResizable(true);
    m_sequenceScroll->setFrameShape(QFrame::NoFrame);
    auto* cardsHolder = new QWidget(m_sequenceScroll);
    auto* cardsColumn = new QVBoxLayout(cardsHolder);
    cardsColumn->setContentsMargins(0, 0, 8, 0);
    m_sequenceCards = new ExchangeSequenceCards(cardsHolder);
    cardsColumn->addWidget(m_sequenceCards);
    cardsColumn->addStretch(1);
    m_sequenceScroll->setWidget(cardsHolder);
    m_sequenceScroll->setVisible(false);
    column->addWidget(m_sequenceScroll, 1);
    m_loadingMore = new QLabel(QStringLiteral("Loading..."), this);
    m_loadingMore->setAlignment(Qt::AlignCenter);
    m_loadingMore->setVisible(false);
    column->addWidget(m_loadingMore);
    connect(m_sequenceCards, &ExchangeSequenceCards::dropped, this, [this](int oldIndex, int newIndex) {
        if (m_tab == sequenceTab)
            dropExchange(oldIndex, newIndex);
        else if (m_tab == defaultSymbolTab)
            dropDefaultSymbol(oldIndex, newIndex);
    });
    connect(m_sequenceCards, &ExchangeSequenceCards::checkToggled, this,
            [this](qint64 id) { toggleDefaultSymbol(id); });
    connect(m_sequenceCards, &ExchangeSequenceCards::switchToggled, this,
            [this](qint64 id, bool value) { switchDefaultSymbol(id, value); });
    // The symbol cards ask for the next page within 120 pixels of their end.
    connect(m_sequenceScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_tab == defaultSymbolTab && value >= m_sequenceScroll->verticalScrollBar()->maximum() - 120)
            loadMoreDefaultSymbols();
    });

    connect(m_tabs, &AppTabBar::tabChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabOrder.size())
            changeTab(m_tabOrder.at(index));
    });
    connect(m_add, &QAbstractButton::clicked, this, [this] { addExchange(); });
    connect(m_addSearch, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_serverSearch->onChanged(text); });
    connect(m_addSearch, &QLineEdit::returnPressed, this, [this] { m_serverSearch->submit(m_addSearch->text()); });
    connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] {
        showMessages();
        if (m_tab == defaultSymbolTab && !m_symbolExchange)
            chooseFirstDefaultSymbolExchange();
        render();
    });
    render();
}

ExchangeSettingsPage::~ExchangeSettingsPage() {
    m_serverSearch.reset();
    m_symbolListSearch.reset();
    m_localSearch.reset();
    if (m_bloc)
        m_bloc->close();
}

void ExchangeSettingsPage::changeTab(Tab tab) {
    const int index = int(m_tabOrder.indexOf(tab));
    if (tab == m_tab || index < 0)
        return;
    m_tab = tab;
    m_tabs->setSelectedIndex(index);
    // Nothing chosen or typed on the tab left behind travels with a later save.
    m_selected.clear();
    m_pending.clear();
    m_filter.clear();
    m_localSearch->reset();
    for (QLineEdit* search : m_toolbars->findChildren<QLineEdit*>(QStringLiteral("exchangeSwitchSearchEdit")))
        search->clear();
    m_sequenceSearch->clear();
    m_symbolSearch->clear();
    if (tab != defaultSymbolTab) {
        m_symbolExchange.reset();
        m_symbolSelection.clear();
        m_symbolOrder.clear();
    }
    m_symbolColumnsForAll.reset();
    m_table->setOnLoadMore({});
    if (m_detailName) {
        // Coming back shows the exchanges again; a late reply of the symbol view is dropped.
        m_detailName.reset();
        m_detailId.reset();
        m_detailSymbols.clear();
        m_detailSelection.clear();
        m_detailLoading = false;
        ++m_detailVisit;
    }
    m_detailColumns = false;
    m_toolbars->setCurrentIndex(index);
    QList<ViewTableColumn> columns = espColumns(tab);
    if (isSwitchTab())
        columns[0] = selectColumn();
    m_table->setColumns(columns);
    // The Add Exchange list is searched on the server; the other exchange tabs work on every
    // exchange. The sequence tab numbers the whole list, so a drop never renumbers a part of it.
    if (tab == addExchangeTab)
        m_bloc->add(LoadExchangeSettingsEvent{m_addSearch->text().trimmed(), 100});
    else if (tab == addSymbolTab || tab == highLowTab || tab == orderTypeTab || tab == oddLotTab ||
             tab == sequenceTab || tab == defaultSymbolTab)
        m_bloc->add(LoadExchangeSettingsEvent{QString(), 100});
    else if (tab == holidaysTab)
        m_bloc->add(UpdateHolidayFiltersEvent{});
    else if (tab == marketTimingTab)
        m_bloc->add(LoadMarketTimingsEvent{});
    if (tab == defaultSymbolTab)
        chooseFirstDefaultSymbolExchange();
    if (tab == addSymbolTab)
        loadAddSymbols(QPointer<ExchangeSettingsPage>(this), true);
    render();
}

void ExchangeSettingsPage::showMessages() {
    const ExchangeSettingsState& s = m_bloc->state();
    // Each message once: when it differs from what the previous state said.
    const bool newSuccess = s.successMessage && !s.successMessage->isEmpty() && s.successMessage != m_lastSuccess;
    if (newSuccess && m_exchangeReorderWaiting) {
        // The answer to a drop: the order is rebuilt from the reloaded sequences, without a toast.
        m_exchangeReorderWaiting = false;
        m_savedExchangeOrder.reset();
        m_exchangeOrder.clear();
    } else if (newSuccess && m_symbolReorderWaiting) {
        m_symbolReorderWaiting = false;
        m_savedSymbolOrder.reset();
        m_symbolOrder.clear();
    } else if (newSuccess) {
        AppToast::show(this, {.message = *s.successMessage, .tone = SnackBarTone::success});
        m_pending.clear();
        if (m_tab == addExchangeTab && !s.symbolCreateSucceeded)
            resetAddForm();
        if (s.symbolCreateSucceeded)
            resetAddSymbolForm();
        if (s.symbolCreateSucceeded || s.symbolDeleteSucceeded)
            loadAddSymbols(QPointer<ExchangeSettingsPage>(this), true);
        if (m_tab == sequenceTab)
            m_exchangeOrder.clear();
        if (m_tab == defaultSymbolTab) {
            m_symbolOrder.clear();
            m_symbolSelection.clear();
        }
    }
    if (!newSuccess && s.errorMessage && !s.errorMessage->isEmpty() && s.errorMessage != m_lastError) {
        // A failed drop puts the cards back, while its tab is still shown.
        if (m_tab == sequenceTab && m_savedExchangeOrder) {
            m_exchangeOrder = *m_savedExchangeOrder;
            m_savedExchangeOrder.reset();
            m_exchangeReorderWaiting = false;
        }
        if (m_tab == defaultSymbolTab && m_savedSymbolOrder) {
            m_symbolOrder = *m_savedSymbolOrder;
            m_savedSymbolOrder.reset();
            m_symbolReorderWaiting = false;
        }
        AppToast::show(this, {.message = *s.errorMessage, .tone = SnackBarTone::error});
    }
    m_lastSuccess = s.successMessage;
    m_lastError = s.errorMessage;
}

void ExchangeSettingsPage::resetAddForm() {
    m_name->clear();
    m_sequence->clear();
    m_schedule->clear();
}

void ExchangeSettingsPage::addExchange() {
    const QString name = m_name->text().trimmed();
    if (!ExchangeSettingsInputFormatters::isValidExchangeName(name)) {
        espWarn(this, QStringLiteral("Exchange name must contain letters/symbols only (no numbers)."));
        return;
    }
    const QString sequence = m_sequence->text().trimmed();
    if (!ExchangeSettingsInputFormatters::isValidExchangeSequence(sequence)) {
        espWarn(this, QStringLiteral("Sequence must be a number from 1 to 100."));
        return;
    }
    const ExchangeMarketScheduleInput schedule = m_schedule->input();
    if (const std::optional<QString> refused = schedule.validate()) {
        espWarn(this, *refused);
        return;
    }
    QPointer<ExchangeSettingsPage> self(this);
    ConfirmActionDialog::confirmAdd(this, [self, name, sequence, schedule] {
        if (self)
            self->m_bloc->add(CreateExchangeEvent{name, self->m_type, sequence.toInt(),
                                                  self->m_addSearch->text().trimmed(), schedule});
    });
}

void ExchangeSettingsPage::openDelete(const ExchangeSettingApiRecord& record) {
    QPointer<ExchangeSettingsPage> self(this);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Delete Exchange");
    dialog.width = 520;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.duplicateKey = QStringLiteral("Delete Exchange");
    const QString search = m_addSearch->text().trimmed();
    dialog.contentBuilder = [self, record, search](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* heading = new QLabel(QStringLiteral("Delete ") + record.name + QStringLiteral("?"), body);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        auto* note = new QLabel(QStringLiteral("This action cannot be undone. Please provide a remark."), body);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        CustomInputField::Options remarkOptions;
        remarkOptions.hint = QStringLiteral("Remark");
        remarkOptions.fillWidth = true;
        auto* remark = new CustomInputField(remarkOptions, body);
        remark->lineEdit()->setObjectName(QStringLiteral("exchangeDeleteRemarkEdit"));
        remark->lineEdit()->setAccessibleName(QStringLiteral("Remark"));
        column->addWidget(remark);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"), .width = 100}, body);
        auto* remove = new CustomActionButton(
            {.text = QStringLiteral("Delete"), .width = 110, .loadingText = QStringLiteral("Deleting...")}, body);
        buttons->addWidget(cancel);
        buttons->addWidget(remove);
        column->addLayout(buttons);
        if (!self)
            return body;
        ExchangeSettingsBloc* bloc = self->m_bloc.get();
        const auto deleting = [bloc, id = record.id] { return bloc->state().exchangeDeletingId == id; };
        QObject::connect(cancel, &QAbstractButton::clicked, body, [deleting, close] {
            if (!deleting())
                close();
        });
        QObject::connect(remove, &QAbstractButton::clicked, body, [bloc, deleting, record, remark, search] {
            if (!deleting())
                bloc->add(DeleteExchangeEvent{record.id, remark->lineEdit()->text(), search});
        });
        // Closes once the delete it sent has been answered with success.
        auto wasDeleting = std::make_shared<bool>(false);
        auto lastSuccess = std::make_shared<std::optional<QString>>(bloc->state().successMessage);
        QObject::connect(bloc, &StateHolder::stateChanged, body,
                         [bloc, deleting, remove, close, wasDeleting, lastSuccess] {
                             const ExchangeSettingsState& s = bloc->state();
                             remove->setLoading(deleting());
                             const bool answered = *wasDeleting && s.successMessage && s.successMessage != *lastSuccess;
                             *wasDeleting = deleting();
                             *lastSuccess = s.successMessage;
                             if (answered)
                                 close();
                         });
        return body;
    };
    CommonDialog::show(this, std::move(dialog));
}

void ExchangeSettingsPage::toggleSelected(qint64 id) {
    if (!m_selected.remove(id))
        m_selected.insert(id);
    render();
}

void ExchangeSettingsPage::submitSwitches() {
    const ExchangeSettingsState& s = m_bloc->state();
    if (s.batchSubmitting)
        return;
    if (m_tab == allowTradeTab && m_detailName) {
        submitTradeDetail();
        return;
    }
    if (m_selected.isEmpty()) {
        espWarn(this, QStringLiteral("Select at least one exchange."));
        return;
    }
    ExchangeSettingsBatchTab tab = ExchangeSettingsBatchTab::oddLot;
    QString key = QStringLiteral("odd_lot");
    QJsonValue value = m_oddLot;
    if (m_tab == highLowTab) {
        tab = ExchangeSettingsBatchTab::highLowTradeLimit;
        key = QStringLiteral("high_low_trade_limit");
        value = m_highLow;
    } else if (m_tab == orderTypeTab) {
        QStringList types;
        if (m_market)
            types.append(QStringLiteral("Market"));
        if (m_stopLoss)
            types.append(QStringLiteral("SL"));
        if (m_limit)
            types.append(QStringLiteral("Limit"));
        if (types.isEmpty()) {
            espWarn(this, QStringLiteral("Select at least one order type."));
            return;
        }
        tab = ExchangeSettingsBatchTab::orderType;
        key = QStringLiteral("order_types");
        value = types.join(QLatin1Char(','));
    } else if (m_tab == allowTradeTab) {
        tab = ExchangeSettingsBatchTab::allowTrade;
        key = QStringLiteral("market_price_type");
        value = m_attribute;
    }
    m_pending.clear();
    // In the order the exchanges are listed.
    for (const ExchangeSettingApiRecord& record : s.exchangeRecords)
        if (m_selected.contains(record.id))
            m_pending.change(tab, record.id, key, value);
    const QList<QJsonObject> items = m_pending.items(tab);
    QPointer<ExchangeSettingsPage> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self, items] {
        if (!self)
            return;
        self->m_pending.clear();
        self->m_selected.clear();
        self->m_bloc->add(SubmitExchangeSettingsBatchEvent{items});
        self->render();
    });
    // A declined question sends nothing later either.
    m_pending.clear();
}

void ExchangeSettingsPage::render() {
    const ExchangeSettingsState& s = m_bloc->state();
    m_add->setLoading(s.createExchangeSubmitting);
    for (CustomActionButton* update : m_updates)
        update->setLoading(s.batchSubmitting || m_detailSaving);

    m_sequenceScroll->setVisible(m_tab == sequenceTab);
    m_loadingMore->setVisible(false);
    if (m_tab == sequenceTab) {
        renderSequence();
        return;
    }
    if (m_tab == defaultSymbolTab) {
        renderDefaultSymbols();
        return;
    }
    if (m_tab == marketTimingTab) {
        renderMarketTimings();
        return;
    }
    if (m_tab == addSymbolTab) {
        renderAddSymbols();
        return;
    }
    if (m_detailHeader)
        m_detailHeader->setVisible(m_tab == allowTradeTab && m_detailName.has_value());
    if (m_tab == allowTradeTab && m_detailName) {
        renderTradeDetail();
        return;
    }
    if (m_tab == holidaysTab) {
        renderHolidays();
        return;
    }
    const QList<ExchangeSettingApiRecord> records = m_tab == addExchangeTab ? s.exchangeRecords : switchRows();
    for (QLabel* count : m_recordCounts)
        count->setText(QStringLiteral("RECORD : ") + QString::number(records.size()));

    const bool loading = s.status == ExchangeSettingsStatus::loading && s.exchangeRecords.isEmpty();
    QString placeholder;
    if (loading)
        placeholder = QStringLiteral("Loading...");
    else if (records.isEmpty())
        placeholder = QStringLiteral("No exchanges found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    if (!placeholder.isEmpty())
        return;

    ++m_generation;
    QPointer<ExchangeSettingsPage> self(this);
    const int tab = m_tab;
    const QSet<qint64> selected = m_selected;
    const std::optional<qint64> updating = s.exchangeUpdatingId;
    const std::optional<qint64> deleting = s.exchangeDeletingId;
    TableRows<ExchangeSettingApiRecord>::Functions f;
    f.rowKey = [](const ExchangeSettingApiRecord& r) { return QString::number(r.id); };
    auto text = [tab, selected](const ExchangeSettingApiRecord& r, const QString& k) -> QString {
        if (tab == addExchangeTab) {
            if (k == u"name")
                return r.name;
            if (k == u"type")
                return r.type;
            if (k == u"sequence")
                return QString::number(r.sequence);
            if (k == u"createdOn")
                return formatUpdatedOnForUi(r.createdAt);
            if (k == u"createdBy")
                return r.createdBy.username;
            if (k == u"actions")
                return QStringLiteral("Edit | Delete");
            return {};
        }
        const ExchangeSetting row = espRowOf(r, tab);
        if (k == u"checkbox")
            return selected.contains(r.id) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        if (k == u"exchange")
            return row.exchange;
        if (k == u"betweenHighLow")
            return row.betweenHighLowLimitPlace ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"orderType")
            return row.orderType.join(QStringLiteral(", "));
        if (k == u"oddLot")
            return row.oddLot ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"marketPriceType")
            return row.marketPriceType;
        if (k == u"updatedOn")
            return row.updatedOn;
        if (k == u"updatedBy")
            return row.updatedBy;
        return {};
    };
    f.cellBuilder = [self, text, tab, selected, updating, deleting](const ExchangeSettingApiRecord& r,
                                                                    const ViewTableColumn& c) -> CellContent {
        CellContent cell =
            c.id == u"checkbox" ? espCheckboxCell(selected.contains(r.id)) : CellContent::textCell(text(r, c.id));
        cell.alignment = c.alignment;
        if (c.id == u"checkbox") {
            cell.onTapAt = [self, id = r.id](QPointF, QSizeF) {
                if (self)
                    self->toggleSelected(id);
            };
        } else if (tab == allowTradeTab && c.id == u"exchange" && self && self->m_symbols) {
            CellContent link = CellContent::linkCell(r.name, [self, name = r.name] {
                if (self)
                    self->openTradeDetail(name);
            });
            link.alignment = c.alignment;
            return link;
        } else if (tab == addExchangeTab && c.id == u"actions") {
            const bool busy = updating == r.id || deleting == r.id;
            // The left half edits, the right half deletes.
            cell.onTapAt = [self, r, busy](QPointF at, QSizeF size) {
                if (!self || busy)
                    return;
                if (at.x() < size.width() / 2)
                    openEditExchangeDialog(self, self->m_bloc.get(), r, self->m_addSearch->text().trimmed());
                else
                    self->openDelete(r);
            };
        }
        return cell;
    };
    f.sortValue = [text](const ExchangeSettingApiRecord& r, const QString& k) -> SortValue { return text(r, k); };
    m_table->setRows(std::make_shared<TableRows<ExchangeSettingApiRecord>>(
                         std::vector<ExchangeSettingApiRecord>(records.begin(), records.end()), std::move(f)),
                     m_generation);
}

void ExchangeSettingsPage::renderHolidays() {
    const ExchangeSettingsState& s = m_bloc->state();
    QString placeholder;
    if (s.holidaysLoading)
        placeholder = QStringLiteral("Loading...");
    else if (s.holidays.isEmpty())
        placeholder = QStringLiteral("No data found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    if (!placeholder.isEmpty())
        return;
    ++m_generation;
    QPointer<ExchangeSettingsPage> self(this);
    const std::optional<qint64> deleting = s.holidayDeletingId;
    TableRows<ExchangeHoliday>::Functions f;
    f.rowKey = [](const ExchangeHoliday& h) { return QString::number(h.id); };
    auto text = [](const ExchangeHoliday& h, const QString& k) -> QString {
        // India wall clock, whatever the machine's zone.
        const auto india = [](const QDateTime& at) {
            return at.isValid() ? QLocale::c().toString(at.toOffsetFromUtc(holiday_time::kIndiaOffsetSeconds),
                                                        QStringLiteral("MM/dd/yyyy HH:mm"))
                                : QStringLiteral("-");
        };
        if (k == u"exchange")
            return h.exchangeName;
        if (k == u"name")
            return h.name;
        if (k == u"date") {
            if (h.holidayDate.trimmed().isEmpty())
                return QStringLiteral("-");
            const QDate d = QDate::fromString(h.holidayDate.left(10), Qt::ISODate);
            return d.isValid() ? QLocale::c().toString(d, QStringLiteral("MM/dd/yyyy")) : h.holidayDate;
        }
        if (k == u"start")
            return india(h.startAtIst);
        if (k == u"end")
            return india(h.endAtIst);
        if (k == u"actions")
            return QStringLiteral("Edit");
        return {};
    };
    f.cellBuilder = [self, text, deleting](const ExchangeHoliday& h, const ViewTableColumn& c) -> CellContent {
        CellContent cell = CellContent::textCell(text(h, c.id));
        cell.alignment = c.alignment;
        if (c.id == u"actions")
            cell.onTapAt = [self, h, busy = deleting == h.id](QPointF, QSizeF) {
                if (self && !busy)
                    openExchangeHolidayDialog(self, self->m_bloc.get(), h);
            };
        return cell;
    };
    f.sortValue = [text](const ExchangeHoliday& h, const QString& k) -> SortValue { return text(h, k); };
    m_table->setRows(std::make_shared<TableRows<ExchangeHoliday>>(
                         std::vector<ExchangeHoliday>(s.holidays.begin(), s.holidays.end()), std::move(f)),
                     m_generation);
}

QList<ExchangeSettingApiRecord> ExchangeSettingsPage::switchRows() const {
    QList<ExchangeSettingApiRecord> rows;
    for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
        if (espRowMatches(espRowOf(r, m_tab), m_filter))
            rows.append(r);
    return rows;
}

ViewTableColumn ExchangeSettingsPage::selectColumn() {
    ViewTableColumn column = espColumn("checkbox", "", 40, false);
    QPointer<ExchangeSettingsPage> self(this);
    HeaderContent header;
    // Ticked while every row shown is ticked (and there is one).
    header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        bool all = false;
        if (self) {
            const QList<ExchangeSettingApiRecord> rows = self->switchRows();
            all = !rows.isEmpty() &&
                  std::all_of(rows.begin(), rows.end(), [&](const auto& r) { return self->m_selected.contains(r.id); });
        }
        TableSelectionCheckbox::paint(p, cell, all ? 1.0 : 0.0, dark);
    };
    header.onTap = [self] {
        if (self)
            self->selectAll();
    };
    column.headerContent = header;
    return column;
}

void ExchangeSettingsPage::selectAll() {
    const QList<ExchangeSettingApiRecord> rows = switchRows();
    const bool all = !rows.isEmpty() &&
                     std::all_of(rows.begin(), rows.end(), [this](const auto& r) { return m_selected.contains(r.id); });
    // Ticking replaces the selection with every row shown; unticking empties it.
    m_selected.clear();
    if (!all)
        for (const ExchangeSettingApiRecord& r : rows)
            m_selected.insert(r.id);
    render();
    m_table->header().update();
}

void ExchangeSettingsPage::renderSequence() {
    const ExchangeSettingsState& s = m_bloc->state();
    QList<SequencedRow> sequenced;
    QHash<qint64, ExchangeSettingApiRecord> byId;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        sequenced.append({r.id, r.sequence, r.name});
        byId.insert(r.id, r);
    }
    m_exchangeOrder = rebuiltDisplayOrder(m_exchangeOrder, sequenced);

    const QString query = m_sequenceSearch->text().trimmed().toLower();
    QList<ExchangeSequenceCards::Card> cards;
    for (int i = 0; i < m_exchangeOrder.size(); ++i) {
        const ExchangeSettingApiRecord& r = byId[m_exchangeOrder.at(i)];
        // A search keeps every exchange's overall number.
        if (query.isEmpty() || r.name.toLower().contains(query))
            cards.append({r.id, i + 1, r.name, ExchangeSettingModel::fromApiRecord(r).updatedOn});
    }
    const bool loading = s.status == ExchangeSettingsStatus::loading && s.exchangeRecords.isEmpty();
    const bool draggable = query.isEmpty() && !s.batchSubmitting && s.status != ExchangeSettingsStatus::loading;
    m_sequenceSaving->setVisible(s.batchSubmitting);
    m_sequenceHint->setVisible(!query.isEmpty());
    m_sequenceCount->setText(QStringLiteral("RECORD : ") + QString::number(cards.size()));
    QString placeholder;
    if (loading)
        placeholder = QStringLiteral("Loading...");
    else if (cards.isEmpty())
        placeholder = query.isEmpty() ? QStringLiteral("Records are empty") : QStringLiteral("No matching records");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(false);
    m_sequenceScroll->setVisible(placeholder.isEmpty());
    m_sequenceCards->setCards(cards, draggable);
}

void ExchangeSettingsPage::dropExchange(int oldIndex, int newIndex) {
    const ExchangeSettingsState& s = m_bloc->state();
    if (s.batchSubmitting)
        return;
    const std::optional<QList<qint64>> moved = orderAfterDrag(m_exchangeOrder, oldIndex, newIndex);
    if (!moved)
        return;
    const QList<qint64> before = m_exchangeOrder;
    m_exchangeOrder = *moved; // shown at once
    render();
    QHash<qint64, int> sequences;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords)
        sequences.insert(r.id, r.sequence);
    QList<ExchangeSequenceUpdateItem> items;
    for (const auto& [id, sequence] : sequenceChangesForOrder(m_exchangeOrder, sequences))
        items.append({id, sequence});
    if (items.isEmpty())
        return;
    m_savedExchangeOrder = before;
    m_exchangeReorderWaiting = true;
    m_bloc->add(SubmitExchangeSequenceUpdatesEvent{items});
}

using bloc_support::exchangeIdForName;
using bloc_support::exchangeIsAll;

bool ExchangeSettingsPage::defaultSymbolsAll() const {
    return m_symbolExchange && exchangeIsAll(*m_symbolExchange);
}

// One exchange, unfiltered: the symbols' order can be dragged.
bool ExchangeSettingsPage::defaultSymbolDragMode() const {
    return m_symbolExchange && !defaultSymbolsAll() && !m_watchlistFilter;
}

QList<DefaultSymbol> ExchangeSettingsPage::defaultSymbolRows() const {
    const ExchangeSettingsState& s = m_bloc->state();
    QList<DefaultSymbol> ordered;
    if (defaultSymbolsAll()) {
        ordered = s.defaultSymbols;
    } else {
        QHash<qint64, DefaultSymbol> byId;
        for (const DefaultSymbol& symbol : s.defaultSymbols)
            byId.insert(symbol.symbolId, symbol);
        for (qint64 id : m_symbolOrder)
            if (byId.contains(id))
                ordered.append(byId.value(id));
    }
    if (m_filter.isEmpty())
        return ordered;
    QList<DefaultSymbol> shown;
    for (const DefaultSymbol& symbol : ordered) {
        const QStringList parts{symbol.symbol, symbol.exchange, symbol.updatedOn, symbol.updatedBy};
        if (parts.join(QLatin1Char(' ')).toLower().contains(m_filter))
            shown.append(symbol);
    }
    return shown;
}

void ExchangeSettingsPage::chooseFirstDefaultSymbolExchange() {
    if (m_tab != defaultSymbolTab || m_symbolExchange || m_bloc->state().exchangeRecords.isEmpty())
        return;
    chooseDefaultSymbolExchange(QStringLiteral("ALL"));
}

void ExchangeSettingsPage::chooseDefaultSymbolExchange(const QString& name) {
    m_symbolExchange = name;
    m_symbolSelection.clear();
    m_symbolOrder.clear();
    m_savedSymbolOrder.reset();
    m_symbolReorderWaiting = false;
    m_bloc->add(LoadDefaultSymbolsEvent{name, m_watchlistFilter ? std::optional<bool>(true) : std::nullopt});
    render();
}

void ExchangeSettingsPage::toggleDefaultSymbol(qint64 symbolId) {
    if (!m_symbolSelection.removeOne(symbolId))
        m_symbolSelection.append(symbolId);
    render();
}

// Its place in the drag order when it has one, else its stored sequence.
int ExchangeSettingsPage::defaultSymbolSequence(const DefaultSymbol& symbol) const {
    const qsizetype at = m_symbolOrder.indexOf(symbol.symbolId);
    return at >= 0 ? int(at) + 1 : symbol.sequence;
}

void ExchangeSettingsPage::switchDefaultSymbol(qint64 symbolId, bool value) {
    const ExchangeSettingsState& s = m_bloc->state();
    const auto found = std::find_if(s.defaultSymbols.begin(), s.defaultSymbols.end(),
                                    [symbolId](const DefaultSymbol& d) { return d.symbolId == symbolId; });
    if (found == s.defaultSymbols.end() || !m_symbolExchange)
        return;
    const QString exchange = (defaultSymbolsAll() ? found->exchange : *m_symbolExchange).trimmed();
    const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, exchange);
    if (exchange.isEmpty() || !exchangeId)
        return;
    m_bloc->add(
        UpdateDefaultSymbolWatchlistEvent{*exchangeId, symbolId, value, exchange, defaultSymbolSequence(*found)});
}

void ExchangeSettingsPage::useWatchlistSwitch(bool value) {
    if (!m_symbolExchange)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    if (m_symbolSelection.isEmpty()) {
        // Nothing ticked: the switch is the list's filter.
        m_watchlistFilter = value;
        m_symbolOrder.clear();
        m_bloc->add(LoadDefaultSymbolsEvent{*m_symbolExchange, value ? std::optional<bool>(true) : std::nullopt});
        render();
        return;
    }
    QHash<qint64, DefaultSymbol> byId;
    for (const DefaultSymbol& symbol : s.defaultSymbols)
        byId.insert(symbol.symbolId, symbol);
    const auto itemFor = [&](qint64 id) {
        return DefaultSymbolSequenceUpdateItem{
            id, value, byId.contains(id) ? defaultSymbolSequence(byId.value(id)) : int(m_symbolOrder.indexOf(id)) + 1};
    };
    QList<BulkUpdateDefaultSymbolWatchlistEvent> events;
    if (!defaultSymbolsAll()) {
        const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, *m_symbolExchange);
        if (!exchangeId)
            return;
        BulkUpdateDefaultSymbolWatchlistEvent event{*exchangeId, {}, *m_symbolExchange, true};
        for (qint64 id : m_symbolSelection)
            event.items.append(itemFor(id));
        events.append(event);
    } else {
        // Under "ALL": one update per exchange, in the order of each exchange's first symbol.
        QStringList names;
        QHash<QString, QList<qint64>> ids;
        for (const DefaultSymbol& symbol : s.defaultSymbols) {
            const QString name = symbol.exchange.trimmed();
            if (name.isEmpty() || !m_symbolSelection.contains(symbol.symbolId))
                continue;
            if (!ids.contains(name))
                names.append(name);
            ids[name].append(symbol.symbolId);
        }
        for (const QString& name : names) {
            const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, name);
            if (!exchangeId)
                continue;
            BulkUpdateDefaultSymbolWatchlistEvent event{*exchangeId, {}, name, false};
            for (qint64 id : ids.value(name))
                event.items.append(itemFor(id));
            events.append(event);
        }
        if (events.isEmpty()) {
            AppToast::show(this, {.message = QStringLiteral("Select at least one symbol to update."),
                                  .tone = SnackBarTone::error});
            return;
        }
        events.last().reload = true;
    }
    for (const BulkUpdateDefaultSymbolWatchlistEvent& event : events)
        m_bloc->add(event);
    m_symbolSelection.clear();
    m_watchlistFilter = false;
    m_symbolOrder.clear();
    render();
}

void ExchangeSettingsPage::dropDefaultSymbol(int oldIndex, int newIndex) {
    const ExchangeSettingsState& s = m_bloc->state();
    if (s.defaultSymbolWatchlistBulkUpdating || !defaultSymbolDragMode())
        return;
    const std::optional<QList<qint64>> moved = orderAfterDrag(m_symbolOrder, oldIndex, newIndex);
    if (!moved)
        return;
    const QList<qint64> before = m_symbolOrder;
    m_symbolOrder = *moved;
    render();
    const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, *m_symbolExchange);
    if (!exchangeId || s.defaultSymbols.isEmpty())
        return;
    QHash<qint64, int> sequences;
    QHash<qint64, bool> shown;
    for (const DefaultSymbol& symbol : s.defaultSymbols) {
        sequences.insert(symbol.symbolId, symbol.sequence);
        shown.insert(symbol.symbolId, symbol.showInWatchlist);
    }
    QList<DefaultSymbolSequenceUpdateItem> items;
    for (const auto& [id, sequence] : sequenceChangesForOrder(m_symbolOrder, sequences))
        items.append({id, shown.value(id), sequence});
    if (items.isEmpty())
        return;
    m_savedSymbolOrder = before;
    m_symbolReorderWaiting = true;
    m_bloc->add(SubmitDefaultSymbolSequenceUpdatesEvent{*exchangeId, *m_symbolExchange, items});
}

void ExchangeSettingsPage::loadMoreDefaultSymbols() {
    const ExchangeSettingsState& s = m_bloc->state();
    if (m_tab == defaultSymbolTab && s.defaultSymbolsHasNextPage && !s.defaultSymbolsLoading &&
        !s.defaultSymbolsLoadingMore)
        m_bloc->add(LoadNextDefaultSymbolsPageEvent{});
}

void ExchangeSettingsPage::renderDefaultSymbols() {
    const ExchangeSettingsState& s = m_bloc->state();
    QStringList choices{QStringLiteral("ALL")};
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords)
        choices.append(r.name);
    // Set only when they change: a redraw while the list is open leaves it open.
    if (choices != m_symbolExchangeChoices) {
        m_symbolExchangeChoices = choices;
        m_symbolExchangeChoice->setItems(choices);
    }
    if (m_symbolExchangeChoice->options().value != m_symbolExchange)
        m_symbolExchangeChoice->setValue(m_symbolExchange);

    const bool saving = s.defaultSymbolWatchlistBulkUpdating;
    const bool firstLoading = s.defaultSymbolsLoading && s.defaultSymbols.isEmpty();
    m_symbolSaving->setVisible(saving);
    m_watchlistLabel->setVisible(m_symbolExchange.has_value());
    m_watchlistSwitch->setVisible(m_symbolExchange.has_value());
    m_watchlistSwitch->setValue(m_watchlistFilter);
    m_watchlistSwitch->setSwitchEnabled(!saving && !firstLoading);

    if (!defaultSymbolsAll()) {
        QList<SequencedRow> sequenced;
        for (const DefaultSymbol& symbol : s.defaultSymbols)
            sequenced.append({symbol.symbolId, symbol.sequence, symbol.symbol});
        m_symbolOrder = rebuiltDisplayOrder(m_symbolOrder, sequenced);
    }
    const QList<DefaultSymbol> rows = defaultSymbolRows();
    m_symbolCount->setText(QStringLiteral("RECORD : ") +
                           QString::number(s.defaultSymbolsTotalRecordCount.value_or(int(s.defaultSymbols.size()))));
    const bool dragMode = defaultSymbolDragMode();
    const bool searching = !m_symbolSearch->text().trimmed().isEmpty();
    m_symbolHint->setVisible(dragMode);
    m_symbolHint->setText(searching ? QStringLiteral("Clear search to drag and reorder symbols.")
                                    : QStringLiteral("Drag rows to set watchlist sequence."));
    m_loadingMore->setVisible(s.defaultSymbolsLoadingMore);
    const bool canLoadMore = s.defaultSymbolsHasNextPage && !s.defaultSymbolsLoading && !s.defaultSymbolsLoadingMore;

    QString placeholder;
    if (firstLoading)
        placeholder = QStringLiteral("Loading...");
    else if (m_symbolExchange && rows.isEmpty())
        placeholder = QStringLiteral("Records are empty");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    const bool showRows = m_symbolExchange && placeholder.isEmpty();
    m_sequenceScroll->setVisible(showRows && dragMode);
    m_table->setVisible(showRows && !dragMode);
    if (!showRows)
        return;

    if (dragMode) {
        m_table->setOnLoadMore({});
        QList<ExchangeSequenceCards::Card> cards;
        for (int i = 0; i < rows.size(); ++i) {
            const DefaultSymbol& d = rows.at(i);
            cards.append({d.symbolId, i + 1, d.symbol, d.updatedOn, m_symbolSelection.contains(d.symbolId),
                          d.showInWatchlist, !saving && s.defaultSymbolWatchlistUpdatingId != d.symbolId});
        }
        m_sequenceCards->setCards(cards, !searching && !saving);
        return;
    }

    const bool all = defaultSymbolsAll();
    if (m_symbolColumnsForAll != all) {
        m_symbolColumnsForAll = all;
        ViewTableColumn box = espColumn("checkbox", "", 40, false);
        QPointer<ExchangeSettingsPage> self(this);
        HeaderContent header;
        header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
            bool ticked = false;
            if (self) {
                const QList<DefaultSymbol> shown = self->defaultSymbolRows();
                ticked = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const DefaultSymbol& d) {
                    return self->m_symbolSelection.contains(d.symbolId);
                });
            }
            TableSelectionCheckbox::paint(p, cell, ticked ? 1.0 : 0.0, dark);
        };
        header.onTap = [self] {
            if (!self)
                return;
            const QList<DefaultSymbol> shown = self->defaultSymbolRows();
            const bool ticked =
                !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const DefaultSymbol& d) {
                    return self->m_symbolSelection.contains(d.symbolId);
                });
            self->m_symbolSelection.clear();
            if (!ticked)
                for (const DefaultSymbol& d : shown)
                    self->m_symbolSelection.append(d.symbolId);
            self->render();
            self->m_table->header().update();
        };
        box.headerContent = header;
        QList<ViewTableColumn> columns{box};
        if (all)
            columns.append(espColumn("exchange", "EXCHANGE", 140));
        columns << espColumn("symbol", "SYMBOL", 180) << espColumn("updatedOn", "UPDATED ON", 280)
                << espColumn("updatedBy", "UPDATED BY", 180)
                << espColumn("showInWatchlist", "SHOW IN WATCHLIST", 150, false);
        m_table->setColumns(columns);
    }
    QPointer<ExchangeSettingsPage> self(this);
    m_table->setOnLoadMore(canLoadMore ? std::function<void()>([self] {
        if (self)
            self->loadMoreDefaultSymbols();
    })
                                       : std::function<void()>());
    ++m_generation;
    const QList<qint64> selected = m_symbolSelection;
    const std::optional<qint64> updating = s.defaultSymbolWatchlistUpdatingId;
    TableRows<DefaultSymbol>::Functions f;
    f.rowKey = [](const DefaultSymbol& d) { return QString::number(d.symbolId); };
    auto text = [selected](const DefaultSymbol& d, const QString& k) -> QString {
        if (k == u"checkbox")
            return selected.contains(d.symbolId) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        if (k == u"exchange")
            return d.exchange;
        if (k == u"symbol")
            return d.symbol;
        if (k == u"updatedOn")
            return d.updatedOn;
        if (k == u"updatedBy")
            return d.updatedBy;
        if (k == u"showInWatchlist")
            return d.showInWatchlist ? QStringLiteral("On") : QStringLiteral("Off");
        return {};
    };
    f.cellBuilder = [self, text, selected, updating, saving](const DefaultSymbol& d,
                                                             const ViewTableColumn& c) -> CellContent {
        if (c.id == u"checkbox") {
            CellContent cell = espCheckboxCell(selected.contains(d.symbolId));
            cell.onTapAt = [self, id = d.symbolId](QPointF, QSizeF) {
                if (self)
                    self->toggleDefaultSymbol(id);
            };
            return cell;
        }
        if (c.id == u"showInWatchlist") {
            const bool enabled = !saving && updating != d.symbolId;
            CellContent cell = CellContent::customCell(
                [on = d.showInWatchlist, enabled](QPainter& p, const QRectF& r, bool dark) {
                    const QRectF area(r.center().x() - 20, r.center().y() - 11, 40, 22);
                    paintExchangeSettingsSwitch(p, area, on, enabled, ThemePalette(dark));
                },
                text(d, c.id));
            cell.alignment = Qt::AlignCenter;
            if (enabled)
                cell.onTapAt = [self, id = d.symbolId, on = d.showInWatchlist](QPointF, QSizeF) {
                    if (self)
                        self->switchDefaultSymbol(id, !on);
                };
            return cell;
        }
        CellContent cell = CellContent::textCell(text(d, c.id));
        cell.alignment = c.alignment;
        return cell;
    };
    f.sortValue = [text](const DefaultSymbol& d, const QString& k) -> SortValue { return text(d, k); };
    m_table->setRows(
        std::make_shared<TableRows<DefaultSymbol>>(std::vector<DefaultSymbol>(rows.begin(), rows.end()), std::move(f)),
        m_generation);
}

void ExchangeSettingsPage::renderMarketTimings() {
    const ExchangeSettingsState& s = m_bloc->state();
    QStringList choices{QStringLiteral("All")};
    QString chosen = QStringLiteral("All");
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        choices.append(r.name);
        if (s.marketTimingExchangeId == r.id)
            chosen = r.name;
    }
    if (choices != m_timingExchangeChoices) {
        m_timingExchangeChoices = choices;
        m_timingExchangeChoice->setItems(choices);
    }
    if (m_timingExchangeChoice->options().value != chosen)
        m_timingExchangeChoice->setValue(chosen);
    m_timingCount->setText(QStringLiteral("RECORD : ") + QString::number(s.marketTimings.size()));

    const QMap<qint64, QList<ExchangeSessionSlot>> slots = s.marketTimingSessionSlotsByExchangeId;
    const auto daysOf = [slots](const ExchangeMarketTiming& t) {
        return formatSessionSlotsOpenDaysColumn(slots.value(t.exchangeId));
    };
    const auto timesOf = [slots](const ExchangeMarketTiming& t) {
        return formatSessionSlotsTimingColumn(slots.value(t.exchangeId));
    };
    QList<ExchangeMarketTiming> rows;
    for (const ExchangeMarketTiming& t : s.marketTimings) {
        const QStringList parts{t.name,
                                daysOf(t),
                                timesOf(t),
                                t.status,
                                t.isCrypto ? QStringLiteral("crypto yes") : QStringLiteral("crypto no"),
                                t.isActive ? QStringLiteral("on") : QStringLiteral("off")};
        if (m_filter.isEmpty() || parts.join(QLatin1Char(' ')).toLower().contains(m_filter))
            rows.append(t);
    }
    QString placeholder;
    if (s.marketTimingsLoading)
        placeholder = QStringLiteral("Loading...");
    else if (rows.isEmpty())
        placeholder = QStringLiteral("No data found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    if (!placeholder.isEmpty())
        return;

    ++m_generation;
    QPointer<ExchangeSettingsPage> self(this);
    const std::optional<qint64> switching = s.marketTimingStatusUpdatingId;
    TableRows<ExchangeMarketTiming>::Functions f;
    f.rowKey = [](const ExchangeMarketTiming& t) { return QString::number(t.exchangeId); };
    auto text = [daysOf, timesOf](const ExchangeMarketTiming& t, const QString& k) -> QString {
        if (k == u"exchange")
            return t.name;
        if (k == u"openDays")
            return daysOf(t);
        if (k == u"timing")
            return timesOf(t);
        if (k == u"status")
            return t.status.isEmpty() ? QStringLiteral("-") : t.status;
        if (k == u"crypto")
            return t.isCrypto ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"active")
            return t.isActive ? QStringLiteral("On") : QStringLiteral("Off");
        return {};
    };
    f.cellBuilder = [self, text, switching](const ExchangeMarketTiming& t, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"exchange")
            return CellContent::linkCell(t.name, [self, t] {
                if (self)
                    openMarketTimingSlotsDialog(self, self->m_bloc.get(), t);
            });
        if (c.id == u"active") {
            const bool enabled = switching != t.exchangeId;
            CellContent cell = CellContent::customCell(
                [on = t.isActive, enabled](QPainter& p, const QRectF& r, bool dark) {
                    const QRectF area(r.center().x() - 20, r.center().y() - 11, 40, 22);
                    paintExchangeSettingsSwitch(p, area, on, enabled, ThemePalette(dark));
                },
                text(t, c.id));
            cell.alignment = Qt::AlignCenter;
            if (enabled)
                cell.onTapAt = [self, t](QPointF, QSizeF) {
                    if (self)
                        self->m_bloc->add(LoadMarketTimingsEvent{t, !t.isActive});
                };
            return cell;
        }
        CellContent cell = CellContent::textCell(text(t, c.id));
        cell.alignment = c.alignment;
        return cell;
    };
    f.sortValue = [text](const ExchangeMarketTiming& t, const QString& k) -> SortValue { return text(t, k); };
    m_table->setRows(std::make_shared<TableRows<ExchangeMarketTiming>>(
                         std::vector<ExchangeMarketTiming>(rows.begin(), rows.end()), std::move(f)),
                     m_generation);
}

void ExchangeSettingsPage::openTradeDetail(const QString& exchange) {
    std::optional<qint64> id;
    for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
        if (r.name == exchange) {
            id = r.id;
            break;
        }
    m_detailName = exchange;
    m_detailId = id;
    m_detailSymbols.clear();
    m_detailSelection.clear();
    m_detailColumns = false;
    const quint64 visit = ++m_detailVisit;
    if (!id || *id == 0) {
        AppToast::show(this, {.message = QStringLiteral("Exchange id missing."), .tone = SnackBarTone::error});
        render();
        return;
    }
    loadTradeDetail(QPointer<ExchangeSettingsPage>(this), visit, false);
}

void ExchangeSettingsPage::closeTradeDetail() {
    m_detailName.reset();
    m_detailId.reset();
    m_detailSymbols.clear();
    m_detailSelection.clear();
    m_detailLoading = false;
    ++m_detailVisit;
    m_table->setColumns({selectColumn(), espColumn("exchange", "EXCHANGE", 120),
                         espColumn("marketPriceType", "MARKET PRICE TYPE", 250),
                         espColumn("updatedOn", "UPDATED ON", 280), espColumn("updatedBy", "UPDATED BY", 150)});
    render();
}

// Every symbol of the exchange, all of them ticked; `quietly` keeps the rows shown while it reads.
QCoro::Task<> ExchangeSettingsPage::loadTradeDetail(QPointer<ExchangeSettingsPage> self, quint64 visit, bool quietly) {
    if (!self || !self->m_symbols || !self->m_detailId)
        co_return;
    if (!quietly) {
        self->m_detailLoading = true;
        self->render();
    }
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = self->m_symbols;
    auto read = source->fetchAllSymbolSettingsForExchange(*self->m_detailId, self->m_detailName.value_or(QString()));
    const Result<QList<SymbolSetting>> symbols = co_await read;
    if (!self || self->m_detailVisit != visit)
        co_return; // the view was closed or opened for another exchange meanwhile
    self->m_detailLoading = false;
    if (!symbols) {
        self->m_detailSymbols.clear();
        self->m_detailSelection.clear();
        AppToast::show(self, {.message = symbols.failure().message(), .tone = SnackBarTone::error});
        self->render();
        co_return;
    }
    self->m_detailSymbols = symbols.value();
    self->m_detailSelection.clear();
    for (const SymbolSetting& symbol : self->m_detailSymbols)
        self->m_detailSelection.append(symbol.symbolId);
    self->render();
}

QList<SymbolSetting> ExchangeSettingsPage::tradeDetailRows() const {
    QList<SymbolSetting> rows;
    for (const SymbolSetting& symbol : m_detailSymbols) {
        const QStringList parts{symbol_settings::SymbolSettingReader::displaySymbol(symbol),
                                mapTradeAttribute(symbol.tradeAttribute.trimmed()), symbol.updatedOn, symbol.updatedBy};
        if (m_filter.isEmpty() || parts.join(QLatin1Char(' ')).toLower().contains(m_filter))
            rows.append(symbol);
    }
    return rows;
}

void ExchangeSettingsPage::submitTradeDetail() {
    if (m_detailSaving)
        return;
    QPointer<ExchangeSettingsPage> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self] {
        if (!self || self->m_detailSaving)
            return;
        if (self->m_detailSelection.isEmpty()) {
            AppToast::show(self, {.message = QStringLiteral("Select at least one symbol to update."),
                                  .tone = SnackBarTone::error});
            return;
        }
        const QString choice = self->m_attribute.trimmed();
        const QString attribute = choice == u"Close"   ? QStringLiteral("CLOSE")
                                  : choice == u"Block" ? QStringLiteral("BLOCK")
                                                       : QStringLiteral("FULL");
        QJsonArray items;
        for (qint64 id : self->m_detailSelection)
            for (const SymbolSetting& symbol : self->m_detailSymbols)
                if (symbol.symbolId == id) {
                    items.append(QJsonObject{{QStringLiteral("symbol_id"), id},
                                             {QStringLiteral("trade_attribute"), attribute},
                                             {QStringLiteral("title"), symbol.title},
                                             {QStringLiteral("symbol_title"), symbol.title},
                                             {QStringLiteral("allow_trade"), symbol.allowTrade}});
                    break;
                }
        if (items.isEmpty()) {
            AppToast::show(self, {.message = QStringLiteral("Nothing to update."), .tone = SnackBarTone::error});
            return;
        }
        sendTradeDetail(self, self->m_detailVisit, items);
    });
}

QCoro::Task<> ExchangeSettingsPage::sendTradeDetail(QPointer<ExchangeSettingsPage> self, quint64 visit,
                                                    QJsonArray items) {
    if (!self || !self->m_symbols)
        co_return;
    self->m_detailSaving = true;
    self->render();
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = self->m_symbols;
    const std::optional<QString> exchange = self->m_detailName;
    const std::optional<qint64> exchangeId = self->m_detailId;
    auto write = source->bulkUpdateSymbols(items, exchange, exchangeId);
    const Result<symbol_settings::SymbolBulkUpdateResult> result = co_await write;
    if (!self)
        co_return;
    self->m_detailSaving = false;
    if (!result || !result.value().success) {
        AppToast::show(self, {.message = result ? result.value().message : result.failure().message(),
                              .tone = SnackBarTone::error});
        self->render();
        co_return;
    }
    const symbol_settings::SymbolBulkUpdateResult& done = result.value();
    if (done.hasFailures()) {
        QStringList firstFailures;
        for (const auto& failure : done.failures.mid(0, 3))
            firstFailures.append(failure.symbolId + QStringLiteral(": ") + failure.reason);
        AppToast::show(self, {.message = done.message + QStringLiteral(" (") + QString::number(done.failures.size()) +
                                         QStringLiteral(" failed). ") + firstFailures.join(QStringLiteral("; ")),
                              .tone = SnackBarTone::warning});
    } else {
        AppToast::show(self, {.message = done.message, .tone = SnackBarTone::success});
    }
    self->render();
    if (self->m_detailVisit == visit)
        loadTradeDetail(self, visit, true);
}

void ExchangeSettingsPage::renderTradeDetail() {
    m_detailTitle->setText(QStringLiteral("Trade Settings  (") + m_detailName.value_or(QString()) +
                           QStringLiteral(")"));
    const QList<SymbolSetting> rows = tradeDetailRows();
    for (QLabel* count : m_recordCounts)
        count->setText(QStringLiteral("RECORD : ") + QString::number(rows.size()));
    QString placeholder;
    if (m_detailLoading)
        placeholder = QStringLiteral("Loading...");
    else if (rows.isEmpty())
        placeholder = QStringLiteral("No data found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    if (!placeholder.isEmpty())
        return;
    QPointer<ExchangeSettingsPage> self(this);
    if (!m_detailColumns) {
        m_detailColumns = true;
        ViewTableColumn box = espColumn("checkbox", "", 40, false);
        HeaderContent header;
        const auto allTicked = [](const ExchangeSettingsPage& page) {
            const QList<SymbolSetting> shown = page.tradeDetailRows();
            return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const SymbolSetting& s) {
                return page.m_detailSelection.contains(s.symbolId);
            });
        };
        header.paint = [self, allTicked](QPainter& p, const QRectF& cell, bool dark) {
            TableSelectionCheckbox::paint(p, cell, self && allTicked(*self) ? 1.0 : 0.0, dark);
        };
        header.onTap = [self, allTicked] {
            if (!self)
                return;
            const bool all = allTicked(*self);
            self->m_detailSelection.clear();
            if (!all)
                for (const SymbolSetting& s : self->tradeDetailRows())
                    self->m_detailSelection.append(s.symbolId);
            self->render();
            self->m_table->header().update();
        };
        box.headerContent = header;
        m_table->setColumns({box, espColumn("symbol", "SYMBOL", 180),
                             espColumn("marketPriceType", "MARKET PRICE TYPE", 250),
                             espColumn("updatedOn", "UPDATED ON", 280), espColumn("updatedBy", "UPDATED BY", 150)});
    }
    ++m_generation;
    const QList<qint64> selected = m_detailSelection;
    TableRows<SymbolSetting>::Functions f;
    f.rowKey = [](const SymbolSetting& r) { return QString::number(r.symbolId); };
    auto text = [selected](const SymbolSetting& r, const QString& k) -> QString {
        const auto orDash = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("-") : t; };
        if (k == u"checkbox")
            return selected.contains(r.symbolId) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        if (k == u"symbol")
            return symbol_settings::SymbolSettingReader::displaySymbol(r);
        if (k == u"marketPriceType")
            return mapTradeAttribute(r.tradeAttribute.trimmed());
        if (k == u"updatedOn")
            return orDash(r.updatedOn);
        if (k == u"updatedBy")
            return orDash(r.updatedBy);
        return {};
    };
    f.cellBuilder = [self, text, selected](const SymbolSetting& r, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"checkbox") {
            CellContent cell = espCheckboxCell(selected.contains(r.symbolId));
            cell.onTapAt = [self, id = r.symbolId](QPointF, QSizeF) {
                if (!self)
                    return;
                if (!self->m_detailSelection.removeOne(id))
                    self->m_detailSelection.append(id);
                self->render();
            };
            return cell;
        }
        CellContent cell = CellContent::textCell(text(r, c.id));
        cell.alignment = c.alignment;
        return cell;
    };
    f.sortValue = [text](const SymbolSetting& r, const QString& k) -> SortValue { return text(r, k); };
    m_table->setRows(
        std::make_shared<TableRows<SymbolSetting>>(std::vector<SymbolSetting>(rows.begin(), rows.end()), std::move(f)),
        m_generation);
}

void ExchangeSettingsPage::addSymbol() {
    bool number = false;
    const int lot = m_newSymbolLot->text().trimmed().toInt(&number);
    AdminSymbolCreateInput input;
    input.exchangeId = m_newSymbolExchangeId.value_or(0);
    input.symbol = m_newSymbol->text();
    input.title = m_newSymbolTitle->text();
    input.description = m_newSymbolDescription->text();
    input.lotSize = number ? lot : 0;
    input.showInWatchlist = m_newSymbolWatchlist->isChecked();
    input.segment = m_newSymbolSegment;
    input.status = m_newSymbolStatus;
    input.allowTrade = m_newSymbolAllowTrade->isChecked();
    input.imageUrl = m_newSymbolImage->text();
    if (const std::optional<QString> refused = input.validate()) {
        espWarn(this, *refused);
        return;
    }
    QPointer<ExchangeSettingsPage> self(this);
    ConfirmActionDialog::confirmAdd(this, [self, input] {
        if (self)
            self->m_bloc->add(CreateAdminSymbolEvent{input});
    });
}

// After a created symbol: the form as it started (the search stays).
void ExchangeSettingsPage::resetAddSymbolForm() {
    m_newSymbol->clear();
    m_newSymbolTitle->clear();
    m_newSymbolDescription->clear();
    m_newSymbolImage->clear();
    m_newSymbolLot->setText(QStringLiteral("1"));
    m_newSymbolExchangeId.reset();
    m_newSymbolExchange->setValue(std::nullopt);
    m_newSymbolSegment.clear();
    m_newSymbolSegmentChoice->setValue(std::nullopt);
    m_newSymbolStatus = QStringLiteral("OPEN");
    m_newSymbolStatusChoice->setValue(m_newSymbolStatus);
    m_newSymbolWatchlist->setChecked(true);
    m_newSymbolAllowTrade->setChecked(true);
}

// The first page (`reset`) or the next one; a read overtaken by a newer one is dropped.
QCoro::Task<> ExchangeSettingsPage::loadAddSymbols(QPointer<ExchangeSettingsPage> self, bool reset) {
    if (!self || !self->m_symbols)
        co_return;
    if (!reset && (self->m_addSymbolsLoadingMore || !self->m_addSymbolsHasNext))
        co_return;
    const int page = reset ? 1 : self->m_addSymbolsPage + 1;
    const quint64 request = ++self->m_addSymbolsRequest;
    if (reset) {
        self->m_addSymbolsLoading = true;
        self->m_addSymbols.clear();
    } else {
        self->m_addSymbolsLoadingMore = true;
    }
    self->render();
    const std::optional<QString> exchange = self->m_newSymbolExchangeId && *self->m_newSymbolExchangeId > 0
                                                ? std::optional<QString>(QString::number(*self->m_newSymbolExchangeId))
                                                : std::nullopt;
    symbol_settings::SymbolPageQuery query;
    query.search = self->m_addSymbolSearch->text().trimmed();
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = self->m_symbols;
    auto read = source->fetchSymbolSettingsPage(exchange, page, query);
    const Result<PagedListResult<SymbolSetting>> reply = co_await read;
    if (!self || self->m_addSymbolsRequest != request)
        co_return;
    self->m_addSymbolsLoading = false;
    self->m_addSymbolsLoadingMore = false;
    if (!reply) {
        QString text = reply.failure().message();
        if (text.startsWith(QStringLiteral("Exception: ")))
            text = text.mid(11);
        AppToast::show(self, {.message = text, .tone = SnackBarTone::error});
        self->render();
        co_return;
    }
    const PagedListResult<SymbolSetting>& got = reply.value();
    if (reset) {
        self->m_addSymbols = got.items;
    } else {
        for (const SymbolSetting& symbol : got.items) {
            const auto same = std::find_if(self->m_addSymbols.begin(), self->m_addSymbols.end(),
                                           [&](const SymbolSetting& s) { return s.symbolId == symbol.symbolId; });
            if (same != self->m_addSymbols.end())
                *same = symbol;
            else
                self->m_addSymbols.append(symbol);
        }
    }
    self->m_addSymbolsPage = page;
    self->m_addSymbolsHasNext =
        pagedListHasNext(got.hasNextPage, got.totalRecordCount, page, query.pageSize, int(got.items.size()));
    self->m_addSymbolsTotal = got.totalRecordCount.value_or(int(got.items.size()));
    self->render();
}

void ExchangeSettingsPage::openEditSymbol(const SymbolSetting& symbol) {
    QPointer<ExchangeSettingsPage> self(this);
    symbol_settings::openSymbolEditDialog(this, symbol, [self](SymbolSetting edited) -> QCoro::Task<bool> {
        if (!self || !self->m_symbols)
            co_return true;
        std::shared_ptr<symbol_settings::SymbolMasterSource> source = self->m_symbols;
        const Result<SymbolSetting> saved = co_await source->updateAdminSymbol(std::move(edited));
        if (!self)
            co_return true;
        if (saved.isFailure()) {
            QString text = saved.failure().message();
            if (text.startsWith(QStringLiteral("Exception:")))
                text = text.mid(10).trimmed();
            AppToast::show(self, {.message = text, .tone = SnackBarTone::error});
            // The dialog stays open with what was typed.
            co_return false;
        }
        AppToast::show(self, {.message = QStringLiteral("Symbol settings updated."), .tone = SnackBarTone::success});
        loadAddSymbols(self, true);
        co_return true;
    });
}

void ExchangeSettingsPage::openDeleteSymbol(const SymbolSetting& symbol) {
    const QString name = symbol.symbol.trimmed().isEmpty() ? symbol.title : symbol.symbol.trimmed();
    QPointer<ExchangeSettingsPage> self(this);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Delete Symbol");
    dialog.width = 520;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.duplicateKey = QStringLiteral("Delete Symbol");
    dialog.contentBuilder = [self, id = symbol.symbolId, name](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* heading = new QLabel(QStringLiteral("Delete ") + name + QStringLiteral("?"), body);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        auto* note = new QLabel(QStringLiteral("This action cannot be undone. Please provide a remark."), body);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        CustomInputField::Options remarkOptions;
        remarkOptions.hint = QStringLiteral("Remark");
        remarkOptions.fillWidth = true;
        auto* remark = new CustomInputField(remarkOptions, body);
        remark->lineEdit()->setObjectName(QStringLiteral("symbolDeleteRemarkEdit"));
        remark->lineEdit()->setAccessibleName(QStringLiteral("Remark"));
        column->addWidget(remark);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"), .width = 100}, body);
        auto* remove = new CustomActionButton(
            {.text = QStringLiteral("Delete"), .width = 110, .loadingText = QStringLiteral("Deleting...")}, body);
        buttons->addWidget(cancel);
        buttons->addWidget(remove);
        column->addLayout(buttons);
        if (!self)
            return body;
        ExchangeSettingsBloc* bloc = self->m_bloc.get();
        const auto deleting = [bloc, id] { return bloc->state().symbolDeletingId == id; };
        QObject::connect(cancel, &QAbstractButton::clicked, body, [deleting, close] {
            if (!deleting())
                close();
        });
        QObject::connect(remove, &QAbstractButton::clicked, body, [bloc, deleting, id, remark] {
            if (!deleting())
                bloc->add(DeleteAdminSymbolEvent{id, remark->lineEdit()->text()});
        });
        auto wasDeleting = std::make_shared<bool>(false);
        auto lastSuccess = std::make_shared<std::optional<QString>>(bloc->state().successMessage);
        QObject::connect(bloc, &StateHolder::stateChanged, body,
                         [bloc, deleting, remove, close, wasDeleting, lastSuccess] {
                             const ExchangeSettingsState& s = bloc->state();
                             remove->setLoading(deleting());
                             const bool answered = *wasDeleting && s.successMessage && !s.successMessage->isEmpty() &&
                                                   s.successMessage != *lastSuccess;
                             *wasDeleting = deleting();
                             *lastSuccess = s.successMessage;
                             if (answered)
                                 close();
                         });
        return body;
    };
    CommonDialog::show(this, std::move(dialog));
}

void ExchangeSettingsPage::renderAddSymbols() {
    const ExchangeSettingsState& s = m_bloc->state();
    QList<QPair<qint64, QString>> exchanges;
    QStringList names;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        exchanges.append({r.id, r.name});
        names.append(r.name);
    }
    const QList<QPair<qint64, QString>> labels = exchangeChoiceLabels(exchanges);
    if (labels != m_newSymbolExchangeLabels) {
        m_newSymbolExchangeLabels = labels;
        QStringList shown;
        for (const auto& label : labels)
            shown.append(label.second);
        m_newSymbolExchange->setItems(shown);
        m_newSymbolExchange->setHint(shown.isEmpty() ? QStringLiteral("No exchanges") : QStringLiteral("Exchange"));
        m_newSymbolSegmentChoice->setItems(adminSymbolSegmentOptions(names));
    }
    m_addSymbolButton->setLoading(s.createSymbolSubmitting);
    m_addSymbolCount->setText(QStringLiteral("RECORD : ") +
                              QString::number(m_addSymbolsTotal.value_or(int(m_addSymbols.size()))));
    m_loadingMore->setVisible(m_addSymbolsLoadingMore);
    QString placeholder;
    if (m_addSymbolsLoading && m_addSymbols.isEmpty())
        placeholder = QStringLiteral("Loading...");
    else if (m_addSymbols.isEmpty())
        placeholder = m_addSymbolSearch->text().trimmed().isEmpty() ? QStringLiteral("Records are empty")
                                                                    : QStringLiteral("No matching records");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    QPointer<ExchangeSettingsPage> self(this);
    const bool canLoadMore = m_addSymbolsHasNext && !m_addSymbolsLoading && !m_addSymbolsLoadingMore;
    m_table->setOnLoadMore(canLoadMore ? std::function<void()>([self] {
        if (self)
            loadAddSymbols(self, false);
    })
                                       : std::function<void()>());
    if (!placeholder.isEmpty())
        return;
    ++m_generation;
    const std::optional<qint64> deleting = s.symbolDeletingId;
    TableRows<SymbolSetting>::Functions f;
    f.rowKey = [](const SymbolSetting& r) { return QString::number(r.symbolId); };
    auto text = [](const SymbolSetting& r, const QString& k) -> QString {
        const auto orDash = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("-") : t; };
        if (k == u"exchange")
            return orDash(r.exchangeName);
        if (k == u"symbol")
            return orDash(r.symbol);
        if (k == u"title")
            return orDash(r.title);
        if (k == u"description")
            return orDash(r.description);
        if (k == u"lotSize")
            return QString::number(symbol_settings::SymbolSettingReader::lotSizeInt(r));
        if (k == u"status")
            return orDash(r.status);
        if (k == u"watchlist")
            return r.defaultInWatchlist ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"allowTrade")
            return r.allowTrade ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"actions")
            return QStringLiteral("Edit | Delete");
        return {};
    };
    f.cellBuilder = [self, text, deleting](const SymbolSetting& r, const ViewTableColumn& c) -> CellContent {
        CellContent cell = CellContent::textCell(text(r, c.id));
        cell.alignment = c.alignment;
        if (c.id == u"actions") {
            cell.alignment = Qt::AlignCenter;
            // The left half edits, the right half deletes; neither while this symbol is deleted.
            cell.onTapAt = [self, r, busy = deleting == r.symbolId](QPointF at, QSizeF size) {
                if (!self || busy)
                    return;
                if (at.x() < size.width() / 2)
                    self->openEditSymbol(r);
                else
                    self->openDeleteSymbol(r);
            };
        }
        return cell;
    };
    f.sortValue = [text](const SymbolSetting& r, const QString& k) -> SortValue { return text(r, k); };
    m_table->setRows(std::make_shared<TableRows<SymbolSetting>>(
                         std::vector<SymbolSetting>(m_addSymbols.begin(), m_addSymbols.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
