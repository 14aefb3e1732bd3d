/*
 * Draws three pages of a user form wizard: which exchanges a user may trade and in which groups,
 * the per-exchange minute settings, and the high-low trade limits. Each page reads a UserFormState
 * and answers clicks and edits by sending events to the bloc, and render() then brings the widgets
 * in line with the next state. render() compares the previous and next states to skip needless
 * work, rebuilds widgets when the set of exchanges changes, and otherwise refreshes the ones it
 * has. Constructors build the fixed widgets first, queue the page's initial events for the event
 * loop, and call start() last. All three pages share the helpers at the top, among them a panel
 * that switches between a message and the content.
 */
#include "features/user_wizard/presentation/desktop/user_form_exchange_step_views.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/app_loading_text.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_button.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSizePolicy>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// A panel with a stack: a message box (loading or empty texts) and the content.
QWidget* exchangeStepsPanel(QWidget* owner, QStackedLayout*& stack, QLabel*& message, QWidget*& content) {
    // The stack, message and content come back through the reference parameters, so the calling
    // view's members are set here and can be used only after this call.
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel = makeUserFormPanel(owner);
    outer->addWidget(panel);
    // The stretch takes the spare height, which keeps the panel at the top of a tall page instead
    // of spreading it.
    outer->addStretch(1);
    auto* holder = new QVBoxLayout(panel);
    holder->setContentsMargins(16, 16, 16, 16);
    // Made without a parent: adding it to the holder layout below gives it one, so nothing has to
    // delete it.
    stack = new QStackedLayout;
    holder->addLayout(stack);
    message = new QLabel(panel);
    message->setObjectName(QStringLiteral("exchangeStepMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setMinimumHeight(120);
    setTextRole(message, VisualRole::mutedText);
    content = new QWidget(panel);
    // A stacked layout shows the first widget it is given, so the message page stays in front
    // until a render() switches to the content.
    stack->addWidget(message);
    stack->addWidget(content);
    return panel;
}

// A widget owns its graphics effect and deletes the old one when another is set. Passing null
// therefore removes the dimming, and repeated calls with true replace the effect rather than pile
// up.
void exchangeStepsDim(QWidget* widget, bool dimmed) {
    if (!dimmed) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.45);
    widget->setGraphicsEffect(effect);
}

// Decides between a one-group dropdown and a multi-select one. The comparison is exact, so case
// and spacing of the user type matter, and other types get the multi-select. rebuild() and
// refresh() both ask it, because the two dropdown kinds are filled through different setters.
bool exchangeStepsSingleGroupFlow(const QString& userType) {
    return userType == u"Client" || userType == u"Master's Client";
}

// Spaces around the number are accepted, so " 15 " passes, while "61", "-1" and "1.5" fail. Empty
// text fails too, because toInt reports no number, so callers that allow a blank must test for it
// first.
bool exchangeStepsValidMinutes(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 60;
}

// These two keys name the columns in the stored row of each exchange and also travel as the field
// in edit events, so both uses must keep the same spelling.
const QString kProfitKey = QStringLiteral("profitSquareOff");
const QString kTimeKey = QStringLiteral("timeRestriction");
const QString kProfitRange = QStringLiteral("Profit square off must be between 0 and 60 minutes.");
const QString kTimeRange = QStringLiteral("Time restriction must be between 0 and 60 minutes.");

// A checkbox keeps the height it asks for: on a page shorter than its steps the layout would
// squeeze it to a sliver of its box, and let it grow back (moving what is below) as the page's
// other content changes.
AppCheckbox* exchangeStepsWholeHeight(AppCheckbox* check) {
    check->setSizePolicy(check->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    return check;
}

// The label starts without text. rebuildTable() hides it at first and shows it once a parent
// setting gives it something to say.
QLabel* exchangeStepsHint(QWidget* parent) {
    auto* hint = new QLabel(parent);
    QFont font = hint->font();
    font.setPointSizeF(9);
    hint->setFont(font);
    setTextRole(hint, VisualRole::accentText);
    return hint;
}

} // namespace

// ---- exchange allow ----

ExchangeAllowStepView::ExchangeAllowStepView(UserFormBloc& bloc, QWidget* parent) : UserFormStepView(bloc, parent) {
    setObjectName(QStringLiteral("exchangeAllowStep"));
    exchangeStepsPanel(this, m_stack, m_message, m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_allowAll = new AppCheckbox(false, {.label = QStringLiteral("Allow All")}, m_content);
    m_allowAll->setObjectName(QStringLiteral("exchangeAllowAll"));
    exchangeStepsWholeHeight(m_allowAll);
    connect(m_allowAll, &AppCheckbox::changed, this, [this](bool value) { send(ToggleAllExchangesEvent{value}); });
    column->addWidget(m_allowAll);
    m_grid = new QGridLayout;
    m_grid->setSpacing(8);
    column->addLayout(m_grid);
    // The zero timer runs once control is back in the event loop, after the constructor has
    // finished. Passing this as context drops the call if the view is destroyed before then. A
    // load is requested only when there are no items yet and none is already under way, so coming
    // back to a filled page does not fetch again.
    QTimer::singleShot(0, this, [this] {
        const UserFormState& state = this->bloc().state();
        if (blocAlive() && state.exchangeAllowItems.isEmpty() && !state.isLoadingExchangeGroups)
            send(LoadExchangeAllowDataEvent{false});
    });
    start();
}

// Finds the groups stored for one exchange when the map may be keyed by its id, its name or
// another accepted spelling. Keys are tried in that order and the first non-empty list wins. With
// id "7", name "ABC" and groups stored under "ABC", the lookup of "7" finds nothing and "ABC"
// supplies the list.
QStringList ExchangeAllowStepView::chosenGroups(const UserFormState& state, const ExchangeAllowItem& item) {
    QStringList keys{item.exchangeId, item.exchangeName};
    // Selected entries that the name rules match to this item join as further keys, with the
    // contains test leaving out those already listed.
    for (const QString& entry : state.selectedExchanges)
        if (ExchangeNameRules::matchesSelectedExchange({entry}, item) && !keys.contains(entry))
            keys.append(entry);
    for (const QString& key : std::as_const(keys)) {
        const QString trimmed = key.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A missing key and a key with an empty list look the same here, and both let the search
        // move on to the next key.
        const QStringList found = state.exchangeGroups.value(trimmed);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// The first call has no previous state and so always draws. Later calls return early unless one of
// the four compared parts changed, which spares the cards from restyling on unrelated form edits.
void ExchangeAllowStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    if (previous && previous->exchangeAllowItems == next.exchangeAllowItems &&
        previous->selectedExchanges == next.selectedExchanges && previous->exchangeGroups == next.exchangeGroups &&
        previous->isLoadingExchangeGroups == next.isLoadingExchangeGroups)
        return;
    // Loading is tested before the item list, so a reload shows the loading text even while older
    // items are still in the state.
    if (next.isLoadingExchangeGroups) {
        m_message->setText(QStringLiteral("Loading..."));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    if (next.exchangeAllowItems.isEmpty()) {
        m_message->setText(QStringLiteral("No exchanges available."));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    // Each card is summed up by its exchange id and group count, for instance "7_3" for id 7 with
    // three groups. A different list, order included, means new cards; an equal one keeps the
    // widgets and refresh() updates them in place.
    QStringList keys;
    for (const ExchangeAllowItem& item : next.exchangeAllowItems)
        keys.append(item.exchangeId + QLatin1Char('_') + QString::number(item.groupNames().size()));
    if (keys != m_cardKeys)
        rebuild(next);
    refresh(next);
    m_stack->setCurrentWidget(m_content);
}

// Builds the cards without their ticks or chosen groups, which refresh() sets right afterwards, so
// the two must run in this order.
void ExchangeAllowStepView::rebuild(const UserFormState& state) {
    // takeAt hands over the layout item but not its widget, so both are deleted. Deleting a card
    // also deletes the checkbox and dropdown inside it, which is why the maps must be emptied
    // before anything looks a widget up again.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_cards.clear();
    m_checks.clear();
    m_groups.clear();
    m_cardKeys.clear();
    const bool single = exchangeStepsSingleGroupFlow(state.userType);
    const QString border = ThemePalette::of(this).role(VisualRole::border).name(QColor::HexArgb);
    for (qsizetype i = 0; i < state.exchangeAllowItems.size(); ++i) {
        const ExchangeAllowItem& item = state.exchangeAllowItems[i];
        m_cardKeys.append(item.exchangeId + QLatin1Char('_') + QString::number(item.groupNames().size()));
        auto* card = new QFrame(m_content);
        card->setObjectName(QStringLiteral("exchange_card_") + item.exchangeId);
        card->setFixedHeight(96);
        // Selecting by object name limits the border to the card itself. A plain QFrame rule would
        // also reach child widgets derived from QFrame, such as labels.
        card->setStyleSheet(
            QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; }").arg(card->objectName(), border));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(4);
        auto* check = new AppCheckbox(false, {.label = item.exchangeName}, card);
        check->setObjectName(QStringLiteral("exchange_check_") + item.exchangeId);
        exchangeStepsWholeHeight(check);
        // The handlers outlive this loop and the state passed in, so they capture a copy of the id
        // rather than a reference to the item.
        const QString id = item.exchangeId;
        connect(check, &AppCheckbox::changed, this, [this, id](bool value) {
            send(UpdateExchangeSelectionEvent{id, value});
        });
        column->addWidget(check);
        m_checks.insert(id, check);
        // Binary exchanges get a checkbox but no dropdown. They have no entry in m_groups, and
        // refresh() relies on the null that its lookup then returns.
        if (!ExchangeNameRules::isBinaryExchangeAllowItem(item)) {
            AppDropdownOptions options;
            options.type = single ? AppDropdownType::simple : AppDropdownType::multiSelectRightNoSearch;
            // "No Groups" appears only in the multi-select flow with an empty list; the single
            // flow keeps "Select Group" in either case.
            options.hint =
                single || !item.groupNames().isEmpty() ? QStringLiteral("Select Group") : QStringLiteral("No Groups");
            options.items = item.groupNames();
            options.height = 35;
            options.showSelectAll = false;
            // The holder keeps the same defaults in the stored list (the first group when none is
            // flagged), so the locked values are its own.
            if (!single)
                options.lockedValues = item.defaultGroupNames();
            auto* groups = new AppDropdown(options, card);
            groups->setObjectName(
                (single ? QStringLiteral("exchange_group_single_") : QStringLiteral("exchange_groups_")) + id +
                QLatin1Char('_') + QString::number(item.groupNames().size()));
            // Both dropdown kinds end in the same event, which carries a list. A single choice "A"
            // is sent as a list of one, and a cleared choice as an empty list.
            if (single)
                connect(groups, &AppDropdown::changed, this, [this, id](const QString& value) {
                    send(UpdateExchangeGroupEvent{id, value.isEmpty() ? QStringList() : QStringList{value}});
                });
            else
                connect(groups, &AppDropdown::selectionChanged, this, [this, id](const QStringList& chosen) {
                    send(UpdateExchangeGroupEvent{id, chosen});
                });
            column->addWidget(groups);
            m_groups.insert(id, groups);
        }
        column->addStretch(1);
        m_cards.insert(id, card);
        // Four cards to a row: index 5 lands in row 1, column 1.
        m_grid->addWidget(card, int(i / 4), int(i % 4));
    }
    // All four columns get equal stretch even when fewer cards exist, so a lone card takes about a
    // quarter of the width instead of all of it.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, 1);
}

// Brings existing cards in line with the state: border, dimming, tick and chosen groups. On the
// way it gathers two flags that decide the Allow All tick.
void ExchangeAllowStepView::refresh(const UserFormState& state) {
    bool anySelectable = false;
    bool allSelected = true;
    const QString accent = ThemePalette::of(this).role(VisualRole::accent).name(QColor::HexArgb);
    const QString border = ThemePalette::of(this).role(VisualRole::border).name(QColor::HexArgb);
    const QString grey = ThemePalette::of(this).color(ColorRole::hoverFill).name(QColor::HexArgb);
    for (const ExchangeAllowItem& item : state.exchangeAllowItems) {
        const bool selectable = ExchangeNameRules::isExchangeAllowItemSelectable(item);
        const bool selected = selectable && state.selectedExchanges.contains(item.exchangeId);
        anySelectable = anySelectable || selectable;
        // Exchanges that cannot be selected do not count against Allow All; otherwise a single one
        // of them would keep it unticked for good.
        allSelected = allSelected && (!selectable || selected);
        if (QWidget* card = m_cards.value(item.exchangeId)) {
            card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; %3 }")
                                    .arg(card->objectName(), selected ? accent : border,
                                         selectable ? QString() : QStringLiteral("background: %1;").arg(grey)));
            card->setProperty("dimmed", !selectable);
            exchangeStepsDim(card, !selectable);
        }
        if (AppCheckbox* check = m_checks.value(item.exchangeId)) {
            check->setValue(selected);
            check->setCheckboxEnabled(selectable);
        }
        if (AppDropdown* groups = m_groups.value(item.exchangeId)) {
            const QStringList chosen = chosenGroups(state, item);
            if (exchangeStepsSingleGroupFlow(state.userType))
                groups->setValue(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen.first()));
            else
                groups->setSelectedValues(chosen);
            // The dropdown can be used only while its exchange is ticked and has groups to offer.
            const bool active = selected && !item.groupNames().isEmpty();
            groups->setEnabled(active);
            // A card that cannot be selected is already dimmed as a whole. Adding an effect to its
            // dropdown as well would multiply the two opacities, 0.45 by 0.45, to about 0.20.
            if (selectable)
                exchangeStepsDim(groups, !active);
        }
    }
    // With no selectable exchange allSelected keeps its starting value of true, so anySelectable
    // is needed to leave the box unticked in that case.
    m_allowAll->setValue(anySelectable && allSelected);
}

// Gives the text of the message page while it is in front, and an empty string once the content
// shows.
QString ExchangeAllowStepView::shownMessage() const {
    return m_stack->currentWidget() == m_message ? m_message->text() : QString();
}

// ---- exchange settings ----

ExchangeSettingTableStepView::ExchangeSettingTableStepView(UserFormBloc& bloc, QWidget* parent)
    : UserFormStepView(bloc, parent) {
    setObjectName(QStringLiteral("exchangeSettingStep"));
    exchangeStepsPanel(this, m_stack, m_message, m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* bar = new QFrame(m_content);
    bar->setObjectName(QStringLiteral("exchangeSettingBulkBar"));
    // Needed for the tint below: a plain child widget does not paint its palette's Window colour
    // unless it fills its own background.
    bar->setAutoFillBackground(true);
    // The bar's tint follows the theme it shows in.
    const auto tintBar = [bar] {
        QPalette tint = bar->palette();
        tint.setColor(QPalette::Window, ThemePalette::of(bar).color(ColorRole::selectedFill));
        bar->setPalette(tint);
    };
    tintBar();
    new ThemeFollower(bar, tintBar);
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(12, 8, 12, 8);
    auto* first = new QHBoxLayout;
    m_bulkTitle = new QLabel(bar);
    m_bulkTitle->setObjectName(QStringLiteral("exchangeSettingBulkTitle"));
    first->addWidget(m_bulkTitle, 1);
    const std::pair<BulkTarget, const char*> targets[] = {{BulkTarget::profitSquareOff, "Profit Square off"},
                                                          {BulkTarget::timeRestriction, "Time Restriction"},
                                                          {BulkTarget::both, "Both"}};
    for (const auto& [target, caption] : targets) {
        auto* radio = new AppRadioButton(int(target), int(m_target), QLatin1String(caption), bar);
        // Each radio button's handler keeps its own copy of the target, since it runs long after
        // the loop has ended.
        const BulkTarget chosen = target;
        connect(radio, &AppRadioButton::chosen, this, [this, chosen](const QVariant&) { setTarget(chosen); });
        m_radios.insert(int(target), radio);
        first->addWidget(radio);
    }
    barColumn->addLayout(first);
    auto* second = new QHBoxLayout;
    // Called at once, so capturing the surroundings by reference is fine here. The formatter's
    // callback stays with the field, so it copies the range text instead.
    const auto bulkField = [&](const QString& hint, const QString& range) {
        CustomInputFieldOptions options;
        options.hint = hint;
        options.height = 32;
        options.fillWidth = true;
        options.formatters =
            ExchangeSettingsInputFormatters::minutesRange([this, range] { send(ShowUserFormErrorEvent{range}); });
        auto* field = new CustomInputField(options, bar);
        // Both bulk fields start at "0", not blank. Pressing Apply without typing therefore
        // applies zero minutes, because apply() leaves out only empty text.
        field->lineEdit()->setText(QStringLiteral("0"));
        second->addWidget(field, 1);
        return field;
    };
    m_bulkProfit = bulkField(QStringLiteral("Profit Square off (0-60 mins)"), kProfitRange);
    m_bulkTime = bulkField(QStringLiteral("Time Restriction for SL /Limit (0-60 mins)"), kTimeRange);
    m_apply = new CustomActionButton({.text = QStringLiteral("Apply"), .width = 90, .height = 32}, bar);
    m_apply->setObjectName(QStringLiteral("exchangeSettingApply"));
    connect(m_apply, &QAbstractButton::clicked, this, [this] { apply(); });
    second->addWidget(m_apply);
    barColumn->addLayout(second);
    column->addWidget(bar);

    m_parentNote = new QLabel(QStringLiteral("Parent exchange settings are shown below each field."), m_content);
    QFont small = m_parentNote->font();
    small.setPointSizeF(9);
    m_parentNote->setFont(small);
    column->addWidget(m_parentNote);

    m_table = new QWidget(m_content);
    m_tableGrid = new QGridLayout(m_table);
    m_tableGrid->setContentsMargins(0, 0, 0, 0);
    m_tableGrid->setHorizontalSpacing(12);
    m_tableGrid->setVerticalSpacing(6);
    column->addWidget(m_table);

    // Runs after construction and stops first if the bloc is gone. Allowed exchanges are restored
    // before the options and defaults are asked for, and the state is read afresh after the events
    // so that the copied values are not those from before them.
    QTimer::singleShot(0, this, [this] {
        if (!blocAlive())
            return;
        send(RestoreAllowedExchangesEvent{});
        const UserFormState& state = this->bloc().state();
        if (state.exchangeSettingOptions.isEmpty() && !state.isLoadingExchangeSettingOptions)
            send(LoadExchangeSettingOptionsEvent{});
        send(ApplyDefaultExchangeSettingsEvent{});
        copyValues(this->bloc().state());
        // render() leaves this request out on its first call, so it is made here; the flag inside
        // keeps it from being sent twice.
        requestDefaultSelection(this->bloc().state());
    });
    start();
}

// Works in two parts. The table or a message is redrawn when something that shapes the rows or
// ticks has changed. The minute values are copied on every call, because the stored table data is
// not among the compared parts.
void ExchangeSettingTableStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    const bool tableChanged = !previous || previous->confirmedAllowedExchanges != next.confirmedAllowedExchanges ||
                              previous->selectedExchanges != next.selectedExchanges ||
                              previous->selectedExchangeSettingRows != next.selectedExchangeSettingRows ||
                              previous->isLoadingExchangeSettingOptions != next.isLoadingExchangeSettingOptions ||
                              previous->parentExchangeSettingsByExchangeId != next.parentExchangeSettingsByExchangeId ||
                              previous->exchangeSettingOptions != next.exchangeSettingOptions ||
                              previous->exchangeAllowItems != next.exchangeAllowItems;
    if (tableChanged) {
        const QStringList visible = ParentExchangeSettingsUtil::visibleExchangeSettingNames(next);
        // The loading text shows only while there is no table data; with data present a reload
        // leaves the rows on screen.
        if (next.isLoadingExchangeSettingOptions && next.exchangeSettingTableData.isEmpty()) {
            m_message->setText(QStringLiteral("Loading..."));
            m_stack->setCurrentWidget(m_message);
        } else if (visible.isEmpty()) {
            // Two reasons can leave the table without rows: no non-binary exchange is allowed, or
            // some are but none is visible for settings. The allowed names tell the two apart.
            m_message->setText(
                UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(next).isEmpty()
                    ? QStringLiteral("Select exchanges in Exchange Allow to configure exchange settings.")
                    : QStringLiteral("Parent settings are not configured for the selected exchanges."));
            m_stack->setCurrentWidget(m_message);
        } else {
            // The parent hints are written only in rebuildTable(), so changed parent settings call
            // for a rebuild even when the row names stay the same.
            if (visible != m_rowNames ||
                (previous && previous->parentExchangeSettingsByExchangeId != next.parentExchangeSettingsByExchangeId))
                rebuildTable(next);
            refreshTable(next);
            m_stack->setCurrentWidget(m_content);
        }
    }
    copyValues(next);
    // The first drawing happens before the view listens to the holder: the selection is asked
    // from the first frame on.
    if (previous)
        requestDefaultSelection(next);
}

// Replaces the whole grid, header included. The new fields start empty and get their values from
// copyValues() at the end of render(). The highlight marks are kept by exchange name and survive,
// so refreshMarks() runs last to put them on the new fields.
void ExchangeSettingTableStepView::rebuildTable(const UserFormState& state) {
    while (QLayoutItem* item = m_tableGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_profit.clear();
    m_time.clear();
    m_rowChecks.clear();
    m_profitHints.clear();
    m_timeHints.clear();
    m_rowNames = ParentExchangeSettingsUtil::visibleExchangeSettingNames(state);
    m_headerCheck = new AppCheckbox(false, {}, m_table);
    m_headerCheck->setObjectName(QStringLiteral("exchange-setting-select-all"));
    exchangeStepsWholeHeight(m_headerCheck);
    connect(m_headerCheck, &AppCheckbox::changed, this,
            [this](bool value) { send(ToggleAllExchangeSettingRowsEvent{value}); });
    m_tableGrid->addWidget(m_headerCheck, 0, 0);
    // Titles start at column 1, since column 0 holds the checkbox that ticks all rows.
    int c = 1;
    for (const char* title : {"EXCHANGE", "Profit Square off", "Time Restriction for SL /Limit"}) {
        auto* header = new QLabel(QLatin1String(title), m_table);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        m_tableGrid->addWidget(header, 0, c++);
    }
    const bool parentHints = ParentExchangeSettingsUtil::hasParentExchangeSettings(state);
    for (qsizetype i = 0; i < m_rowNames.size(); ++i) {
        const QString name = m_rowNames[i];
        // Row 0 is the header, so the exchange at index 0 goes into grid row 1.
        const int row = int(i) + 1;
        auto* check = new AppCheckbox(false, {}, m_table);
        check->setObjectName(QStringLiteral("exchange_setting_check_") + name);
        exchangeStepsWholeHeight(check);
        connect(check, &AppCheckbox::changed, this, [this, name](bool value) {
            send(ToggleExchangeSettingRowEvent{name, value});
        });
        m_rowChecks.insert(name, check);
        m_tableGrid->addWidget(check, row, 0, Qt::AlignTop);
        auto* label = new QLabel(name, m_table);
        label->setAlignment(Qt::AlignCenter);
        m_tableGrid->addWidget(label, row, 1, Qt::AlignTop);
        // Builds one minute field with its hint below and files both under the exchange name. It
        // is called once per column with that column's key, range text and maps, so the profit and
        // time cells behave alike.
        const auto cell = [&](const QString& field, const QString& range, QHash<QString, CustomInputField*>& fields,
                              QHash<QString, QLabel*>& hints, int columnIndex) {
            auto* box = new QWidget(m_table);
            auto* boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->setSpacing(2);
            CustomInputFieldOptions options;
            options.hint = QStringLiteral("0-60");
            options.height = 32;
            options.fillWidth = true;
            options.formatters =
                ExchangeSettingsInputFormatters::minutesRange([this, range] { send(ShowUserFormErrorEvent{range}); });
            auto* input = new CustomInputField(options, box);
            input->setObjectName(QStringLiteral("exchange_setting_") + field + QLatin1Char('_') + name);
            onUserFormFieldEdited(input, this,
                                  [this, name, field](const QString& text) { rowEdited(name, field, text); });
            boxColumn->addWidget(input);
            auto* hint = exchangeStepsHint(box);
            hint->setVisible(false);
            boxColumn->addWidget(hint);
            fields.insert(name, input);
            hints.insert(name, hint);
            m_tableGrid->addWidget(box, row, columnIndex, Qt::AlignTop);
        };
        cell(kProfitKey, kProfitRange, m_profit, m_profitHints, 2);
        cell(kTimeKey, kTimeRange, m_time, m_timeHints, 3);
        if (parentHints) {
            // Joins whichever labels are present: two give two lines, one gives a single line, and
            // none gives empty text, which keeps the hint hidden.
            const auto lines = [&](std::optional<QString> a, std::optional<QString> b) {
                QStringList out;
                if (a)
                    out << *a;
                if (b)
                    out << *b;
                return out.join(QLatin1Char('\n'));
            };
            const QString profit = lines(ParentExchangeSettingsUtil::parentProfitSettingLabel(state, name),
                                         ParentExchangeSettingsUtil::parentProfitAllowLabel(state, name));
            const QString time = lines(ParentExchangeSettingsUtil::parentTimeSettingLabel(state, name),
                                       ParentExchangeSettingsUtil::parentTimeAllowLabel(state, name));
            // Indexing works here because cell() has just stored a label under this name. For an
            // unknown name the operator would insert a null pointer and the call on it would
            // crash.
            m_profitHints[name]->setText(profit);
            m_profitHints[name]->setVisible(!profit.isEmpty());
            m_timeHints[name]->setText(time);
            m_timeHints[name]->setVisible(!time.isEmpty());
        }
    }
    m_tableGrid->setColumnMinimumWidth(0, 44);
    m_tableGrid->setColumnMinimumWidth(1, 80);
    m_tableGrid->setColumnStretch(2, 1);
    m_tableGrid->setColumnStretch(3, 1);
    refreshMarks();
}

// Ticks are found by comparing names through the matching rules, not by direct lookup, because a
// selected entry may be spelled differently from its row.
void ExchangeSettingTableStepView::refreshTable(const UserFormState& state) {
    const TextSet selected = ParentExchangeSettingsUtil::selectedRowsWithParentSettings(state);
    // Starts false for an empty table, so the header box is ticked only when there are rows and
    // every one of them is ticked.
    bool all = !m_rowNames.isEmpty();
    for (const QString& name : std::as_const(m_rowNames)) {
        bool ticked = false;
        for (const QString& entry : selected)
            ticked = ticked || ExchangeNameRules::exchangeNamesMatch(entry, name);
        all = all && ticked;
        if (AppCheckbox* check = m_rowChecks.value(name))
            check->setValue(ticked);
    }
    if (m_headerCheck)
        m_headerCheck->setValue(all);
    // Counts the entries of the same set that apply() reads, so the title tells how many exchanges
    // a bulk apply starts from.
    m_bulkTitle->setText(QStringLiteral("Bulk apply (%1 selected)").arg(selected.size()));
    m_parentNote->setVisible(ParentExchangeSettingsUtil::hasParentExchangeSettings(state));
}

// Walks the rows now on screen, so it does nothing before the first table is built. An exchange
// without stored values yields an empty row and blank fields.
void ExchangeSettingTableStepView::copyValues(const UserFormState& state) {
    for (const QString& name : std::as_const(m_rowNames)) {
        const TextMap row = state.exchangeSettingTableData.value(name);
        if (CustomInputField* field = m_profit.value(name))
            setUserFormFieldText(field->lineEdit(), row.value(kProfitKey));
        if (CustomInputField* field = m_time.value(name))
            setUserFormFieldText(field->lineEdit(), row.value(kTimeKey));
    }
}

// Ticks all rows once in the life of the view. While no row is visible the flag stays unset and a
// later render() tries again; after that, rows the user unticks stay that way.
void ExchangeSettingTableStepView::requestDefaultSelection(const UserFormState& state) {
    if (m_defaultSelectionRequested || ParentExchangeSettingsUtil::visibleExchangeSettingNames(state).isEmpty())
        return;
    // Set before sending, so that if the event leads straight back into render() the request is
    // not repeated.
    m_defaultSelectionRequested = true;
    send(ToggleAllExchangeSettingRowsEvent{true});
}

// Empty text is let through as a way to clear a value. Other text must be 0 to 60: typing "75"
// over a stored "15" puts "15" back, reports the range and sends no update.
void ExchangeSettingTableStepView::rowEdited(const QString& exchange, const QString& field, const QString& text) {
    const UserFormState& state = lastState();
    if (!text.isEmpty() && !exchangeStepsValidMinutes(text)) {
        CustomInputField* input = field == kProfitKey ? m_profit.value(exchange) : m_time.value(exchange);
        if (input)
            setUserFormFieldText(input->lineEdit(), state.exchangeSettingTableData.value(exchange).value(field));
        send(ShowUserFormErrorEvent{field == kProfitKey ? kProfitRange : kTimeRange});
        return;
    }
    if (state.error)
        send(ClearUserFormErrorEvent{});
    // A reference to the column's own set, so the removal changes the member. Editing a field by
    // hand ends its bulk highlight, and the borders are redrawn only if it had one.
    QSet<QString>& marks = field == kProfitKey ? m_profitMarks : m_timeMarks;
    if (marks.remove(exchange))
        refreshMarks();
    send(UpdateExchangeTableSettingEvent{exchange, field, text});
}

// Choosing one column hides the other column's bulk field, and "Both" shows the two. A hidden
// field keeps its text, but apply() checks the target and does not read it.
void ExchangeSettingTableStepView::setTarget(BulkTarget target) {
    m_target = target;
    for (auto it = m_radios.cbegin(); it != m_radios.cend(); ++it)
        it.value()->setGroupValue(int(target));
    m_bulkProfit->setVisible(target != BulkTarget::timeRestriction);
    m_bulkTime->setVisible(target != BulkTarget::profitSquareOff);
}

// Sets the border of every field, marked or not, so a mark that was removed also disappears from
// the screen.
void ExchangeSettingTableStepView::refreshMarks() {
    const QColor highlight = ThemePalette::of(this).role(VisualRole::accent);
    for (auto it = m_profit.cbegin(); it != m_profit.cend(); ++it)
        it.value()->setBorderOverride(
            m_profitMarks.contains(it.key()) ? std::optional<QColor>(highlight) : std::nullopt, std::nullopt);
    for (auto it = m_time.cbegin(); it != m_time.cend(); ++it)
        it.value()->setBorderOverride(m_timeMarks.contains(it.key()) ? std::optional<QColor>(highlight) : std::nullopt,
                                      std::nullopt);
}

// Checks run from cheap to specific: a selection, at least one value, valid ranges, then a plan
// with rows. Each failure returns before marks or stored values are touched.
void ExchangeSettingTableStepView::apply() {
    const UserFormState& state = lastState();
    const TextSet selected = ParentExchangeSettingsUtil::selectedRowsWithParentSettings(state);
    if (selected.isEmpty()) {
        AppToast::show(this, {QStringLiteral("Select at least one exchange to apply bulk values.")});
        return;
    }
    // An absent value means the column is left alone, either because the target excludes it or
    // because its field is blank. With "Both", a profit of "10" and a blank time change only the
    // profit column, and two blanks end the call without a message.
    std::optional<QString> profit;
    std::optional<QString> time;
    if (m_target != BulkTarget::timeRestriction)
        profit = m_bulkProfit->lineEdit()->text().trimmed();
    if (m_target != BulkTarget::profitSquareOff)
        time = m_bulkTime->lineEdit()->text().trimmed();
    if (profit && profit->isEmpty())
        profit.reset();
    if (time && time->isEmpty())
        time.reset();
    if (!profit && !time)
        return;
    if (profit && !exchangeStepsValidMinutes(*profit)) {
        send(ShowUserFormErrorEvent{kProfitRange});
        return;
    }
    if (time && !exchangeStepsValidMinutes(*time)) {
        send(ShowUserFormErrorEvent{kTimeRange});
        return;
    }
    const ExchangeBulkApplyPlan plan = ParentExchangeSettingsUtil::planBulkApply(selected, profit, state, time);
    // The plan may turn down every selected exchange. Its own message is shown then, with a
    // general text as the fallback.
    if (plan.rows.isEmpty()) {
        send(
            ShowUserFormErrorEvent{plan.message.value_or(QStringLiteral("No selected exchange can take this value."))});
        return;
    }
    // Marks follow the rows the plan accepted, not the whole selection: with A and B ticked and
    // only A accepted, A alone is highlighted. A column that took part gets its older marks
    // replaced, while the other column keeps its own.
    const QSet<QString> accepted(plan.rows.begin(), plan.rows.end());
    if (profit)
        m_profitMarks = accepted;
    if (time)
        m_timeMarks = accepted;
    refreshMarks();
    // A column that was left out travels as an empty string, since the event carries plain text
    // rather than an optional.
    send(BulkApplyExchangeTableSettingsEvent{profit.value_or(QString()), time.value_or(QString())});
}

QString ExchangeSettingTableStepView::bulkTitle() const {
    return m_bulkTitle->text();
}

QString ExchangeSettingTableStepView::shownMessage() const {
    return m_stack->currentWidget() == m_message ? m_message->text() : QString();
}

// ---- high-low trade limits ----

HighLowLimitStepView::HighLowLimitStepView(UserFormBloc& bloc, QWidget* parent) : UserFormStepView(bloc, parent) {
    setObjectName(QStringLiteral("highLowLimitStep"));
    exchangeStepsPanel(this, m_stack, m_message, m_content);
    // Set once here, because render() has only this one reason to show the message page.
    m_message->setText(QStringLiteral("Select exchanges in Exchange Allow to configure trade limits."));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_selectAll = new AppCheckbox(false, {.label = QStringLiteral("Select All")}, m_content);
    m_selectAll->setObjectName(QStringLiteral("highLowSelectAll"));
    exchangeStepsWholeHeight(m_selectAll);
    connect(m_selectAll, &AppCheckbox::changed, this, [this](bool value) { send(ToggleAllTradeLimitsEvent{value}); });
    column->addWidget(m_selectAll);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(6);
    column->addLayout(m_grid);
    // Deferred until the event loop runs, and skipped if the bloc has gone by then.
    QTimer::singleShot(0, this, [this] {
        if (blocAlive())
            send(RestoreAllowedExchangesEvent{});
    });
    start();
}

// Redraws only when the allowed or selected exchanges, the limits or the exchange items differ
// from the previous state. Binary exchanges are filtered out and get no checkbox on this page.
void HighLowLimitStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    if (previous && previous->confirmedAllowedExchanges == next.confirmedAllowedExchanges &&
        previous->selectedExchanges == next.selectedExchanges &&
        previous->selectedTradeLimits == next.selectedTradeLimits &&
        previous->exchangeAllowItems == next.exchangeAllowItems)
        return;
    const QList<ExchangeAllowItem> items = UserFormStateExchangeGetters::nonBinaryAllowedExchangeItems(next);
    if (items.isEmpty()) {
        m_stack->setCurrentWidget(m_message);
        return;
    }
    QStringList ids;
    for (const ExchangeAllowItem& item : items)
        ids.append(item.exchangeId);
    // Checkboxes are rebuilt only when the ids or their order change. m_ids is not cleared while
    // the message shows, so the same exchanges coming back reuse the widgets they had.
    if (ids != m_ids) {
        while (QLayoutItem* item = m_grid->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_checks.clear();
        m_ids = ids;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString id = items[i].exchangeId;
            auto* check = new AppCheckbox(false, {.label = items[i].exchangeName}, m_content);
            check->setObjectName(QStringLiteral("high_low_") + id);
            check->setFixedHeight(24);
            connect(check, &AppCheckbox::changed, this, [this, id](bool value) {
                send(UpdateTradeLimitEvent{id, value});
            });
            m_checks.insert(id, check);
            // Six checkboxes to a row: index 8 lands in row 1, column 2.
            m_grid->addWidget(check, int(i / 6), int(i % 6));
        }
    }
    // The lookup result is used without a null test because m_ids and m_checks are always filled
    // together, so every id here has its checkbox. Code that changes one must change the other.
    for (const QString& id : std::as_const(m_ids))
        m_checks.value(id)->setValue(next.selectedTradeLimits.contains(id));
    m_selectAll->setValue(next.selectedTradeLimits.size() == items.size());
    m_stack->setCurrentWidget(m_content);
}

QString HighLowLimitStepView::shownMessage() const {
    return m_stack->currentWidget() == m_message ? m_message->text() : QString();
}

} // namespace brakenvale
