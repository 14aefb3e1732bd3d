/*
 * Builds the filter row of each tab and connects its controls. Most choices are sent to the state
 * holder as events, and the page's render puts the resulting values back into the widgets. The ban
 * switch and the example tabs' symbol and side stay local instead. Widgets that other methods need
 * are stored in members, while the rest belong to their row. The builders run once, from the
 * page's constructor.
 */
#include "features/symbol_settings/presentation/desktop/script_settings_page.h"

#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/symbol_settings/presentation/desktop/script_settings_page_internal.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace brakenvale::symbol_settings {

namespace {

const QStringList kScrpSampleSymbols{QStringLiteral("GIFTNIFTY Oct 28"),       QStringLiteral("NIFTY Oct 28"),
                                     QStringLiteral("BANKNIFTY Oct 28"),       QStringLiteral("MINI GOLDMINI Dec 05"),
                                     QStringLiteral("MINI SILVERMINI Dec 05"), QStringLiteral("DOW Dec 19"),
                                     QStringLiteral("NASDAQ Dec 19"),          QStringLiteral("S & P Dec 19")};

} // namespace

// The dropdown's value is not set here: the pick goes to the holder, and render shows the exchange
// found there. The `rollover` flag chooses which event is sent.
AppDropdown* ScriptSettingsPage::exchangeDropdown(const QString& name, double width, bool rollover) {
    auto* choice = new AppDropdown({.hint = QStringLiteral("Exchange"), .width = width, .height = 35}, this);
    choice->setObjectName(name);
    connect(choice, &AppDropdown::changed, this, [this, rollover](const QString& value) {
        if (rollover) {
            // Notes belong to the exchange they were written for. Clearing a filled field emits
            // textChanged, so the holder receives the empty notes before it receives the new
            // exchange.
            m_notes->clear();
            m_bloc->add(RolloverExchangeSelectedEvent{value});
            return;
        }
        // The ticked ids come from the previous exchange's rows and must not reach an update for
        // the new one.
        m_selected.clear();
        m_bloc->add(BanScriptExchangeSelectedEvent{value});
    });
    // Registers the dropdown for render, which fills it and shows the chosen exchange.
    // buildSampleFilters relies on the newest one being last.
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
        // Turns the label shown into the code that is sent: "Admin" becomes "ADMIN", and a label
        // that is neither Admin nor Master becomes "EXCHANGE".
        m_banType = label == u"Admin"    ? QStringLiteral("ADMIN")
                    : label == u"Master" ? QStringLiteral("MASTER")
                                         : QStringLiteral("EXCHANGE");
        m_selected.clear();
        // The list holds exactly one kind, so once the holder has taken it, banTypeInEffect
        // returns this kind rather than its fallback.
        m_bloc->add(BanScriptBanByFilterChangedEvent{{m_banType}});
    });
    layout->addWidget(m_banTypeChoice);
    m_banSwitchGroup = new AppRadioGroup(
        {{QStringLiteral("on"), QStringLiteral("On")}, {QStringLiteral("off"), QStringLiteral("Off")}}, m_banSwitch, {},
        row);
    m_banSwitchGroup->setObjectName(QStringLiteral("scriptBanSwitch"));
    connect(m_banSwitchGroup, &AppRadioGroup::chosen, this, [this](const QVariant& value) {
        // The switch sends no event; it is kept in the page and read by banUpdate, where "off"
        // lifts bans. The group is then given the stored value, so what it shows and what an
        // update does agree.
        m_banSwitch = value.toString();
        m_banSwitchGroup->setGroupValue(m_banSwitch);
    });
    layout->addWidget(m_banSwitchGroup);
    // Kept in a member because render shows the loading look on it while an update runs. The
    // Update buttons of the other tabs are local.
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
    // The date is not stored in the page. splitUpdate later checks the holder's copy, and render
    // sets the picker from it.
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
    // Two groups, the choices and then the boxes with Update: side by side, or the second under
    // the first where the page cannot hold their line (`fitFilterRow`).
    auto* lines = new QBoxLayout(QBoxLayout::LeftToRight, row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(16);
    // Registered so that fitFilterRow can stack the two groups of this tab when the page is
    // narrow.
    m_sampleLines.append(lines);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(16);
    lines->addLayout(layout);
    const QString prefix = bonus ? QStringLiteral("scriptBonus") : QStringLiteral("scriptDividend");
    // This dropdown sends the same event as the one on Ban Script, so an exchange picked here also
    // becomes the choice on the other tabs.
    layout->addWidget(exchangeDropdown(prefix + QStringLiteral("Exchange"), 130, false));
    auto* symbol = new AppDropdown({.hint = QStringLiteral("Symbol"), .width = 130, .height = 35}, row);
    symbol->setObjectName(prefix + QStringLiteral("Symbol"));
    symbol->setItems(kScrpSampleSymbols);
    // No state stands behind this choice, so the dropdown is given its own pick back. Using it as
    // the context as well ends the connection together with the pointer it captures.
    connect(symbol, &AppDropdown::changed, symbol, [symbol](const QString& v) { symbol->setValue(v); });
    layout->addWidget(symbol);
    auto* side = new AppDropdown({.hint = QStringLiteral("Buy"), .width = 130, .height = 35}, row);
    side->setObjectName(prefix + QStringLiteral("Side"));
    side->setItems({QStringLiteral("Buy"), QStringLiteral("Sell")});
    connect(side, &AppDropdown::changed, side, [side](const QString& v) { side->setValue(v); });
    layout->addWidget(side);
    // Takes up the spare width, so the choices keep to the left when the groups are stacked and
    // one is wider than the other.
    layout->addStretch(1);
    // An exchange choice on this tab clears its symbol choice.
    connect(m_exchangeChoices.back(), &AppDropdown::changed, symbol, [symbol] { symbol->setValue(std::nullopt); });
    // The variable now stands for the second group; the widgets added from here on land beside or
    // below the choices.
    layout = new QHBoxLayout;
    layout->setSpacing(16);
    lines->addLayout(layout);
    // The boxes are neither stored nor connected, so what is typed in them is not read.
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
    // No click handler is connected, so pressing the button does nothing; the tooltip gives the
    // reason.
    update->setDisabledLook(true);
    update->setToolTip(notAvailableText());
    layout->addWidget(update);
    layout->addStretch(1);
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
    // The inner line edit is stored for reading and clearing the text, while the surrounding field
    // is what goes into the layout.
    m_notes = notesField->lineEdit();
    m_notes->setObjectName(QStringLiteral("scriptRolloverNotes"));
    layout->addWidget(exchangeDropdown(QStringLiteral("scriptRolloverExchange"), 150, true));
    m_fromChoice = new AppDropdown({.hint = QStringLiteral("From Symbol"), .width = 160, .height = 35}, row);
    m_fromChoice->setObjectName(QStringLiteral("scriptRolloverFrom"));
    m_toChoice = new AppDropdown({.hint = QStringLiteral("To Symbol"), .width = 160, .height = 35}, row);
    m_toChoice->setObjectName(QStringLiteral("scriptRolloverTo"));
    // As with the exchange, the pick travels through the holder: render shows it, and
    // rolloverUpdate checks it there.
    connect(m_fromChoice, &AppDropdown::changed, this,
            [this](const QString& v) { m_bloc->add(RolloverFromSymbolChangedEvent{v}); });
    connect(m_toChoice, &AppDropdown::changed, this,
            [this](const QString& v) { m_bloc->add(RolloverToSymbolChangedEvent{v}); });
    // textChanged, unlike textEdited, is also emitted when the code clears the field. Without it,
    // the holder would keep the old notes after a change of exchange.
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

} // namespace brakenvale::symbol_settings
