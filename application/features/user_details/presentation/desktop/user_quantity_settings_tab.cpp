/*
 * Shows limit rows that the person can filter by symbol, tick, and give new quantity or lot
 * limits. Requests leave as events through `m_bloc->add`; a state change comes back through
 * `render`, which sets the inputs, count and toasts and ends in `renderTable`. Ticking takes a
 * shorter path: it changes `m_selection` and `m_selectAll` and calls `renderTable` directly,
 * without an event. The kinds of row loaded decide, through `displayMode`, which inputs are
 * visible, what mode the table is built for and which values `update` sends, so these three must
 * keep using the same row list.
 */
#include "features/user_details/presentation/desktop/user_quantity_settings_tab.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/user_details/presentation/desktop/user_quantity_settings_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using Mode = UserQuantitySettingDisplayMode;

// Empty text, text that is no whole number and a number beyond 64 bits all give no value, so a
// caller cannot tell them apart. " 250 " gives 250, while "12.5" and "1,000" give none; a minus
// sign is read, so "-5" gives -5.
std::optional<qint64> wholeNumberOf(const QLineEdit* field) {
    if (!field)
        return std::nullopt;
    bool ok = false;
    const qint64 value = field->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QLineEdit* quantityInput(const QString& name, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // This is only a hint to on-screen keyboards and rejects nothing typed, so the text still has
    // to go through `wholeNumberOf`.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setFixedWidth(120);
    return field;
}

} // namespace

UserQuantitySettingDisplayMode UserQuantitySettingTypeUtils::displayMode(const QList<UserQuantitySetting>& rows) {
    // With no rows there is no kind to show: `showQuantityFields` and `showLotFields` are both
    // false for `unknown`, which hides all four inputs.
    if (rows.isEmpty())
        return Mode::unknown;
    bool quantity = false;
    bool lot = false;
    // The conditional picks which of the two flags to set, and a flag is not cleared again, so row
    // order does not matter. Two quantity rows and one lot row set both flags and give `mixed`;
    // the two quantity rows alone give `quantity`.
    for (const UserQuantitySetting& row : rows)
        (row.isQuantityRow() ? quantity : lot) = true;
    if (quantity && lot)
        return Mode::mixed;
    return quantity ? Mode::quantity : Mode::lot;
}

UserQuantitySettingsTab::UserQuantitySettingsTab(std::shared_ptr<UserQuantitySettingsBloc> bloc, const User& user,
                                                 const UserGroupSettingsSelection& selection, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_group(selection) {
    setObjectName(QStringLiteral("user_quantity_settings_tab"));
    const ThemePalette palette = ThemePalette::of(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    auto* first = new QHBoxLayout;
    m_symbol = new AppDropdown({.type = AppDropdownType::search,
                                .hint = QStringLiteral("Symbol"),
                                .width = 220,
                                .searchHint = QStringLiteral("Search & Add"),
                                .label = QStringLiteral("Symbol")},
                               this);
    m_symbol->setObjectName(QStringLiteral("user_quantity_symbol"));
    // An empty value from the dropdown becomes no filter, the same event that `reset` sends,
    // rather than a search for a symbol with an empty name.
    connect(m_symbol, &AppDropdown::changed, this, [this](const QString& value) {
        m_bloc->add(FilterUserQuantitySettings{value.isEmpty() ? std::nullopt : std::optional<QString>(value)});
    });
    first->addWidget(m_symbol);
    first->addStretch();
    auto* resetButton =
        new CustomOutlinedActionButton({.text = QStringLiteral("Reset"), .width = 90, .height = 34}, this);
    resetButton->setObjectName(QStringLiteral("user_quantity_reset"));
    connect(resetButton, &QAbstractButton::clicked, this, &UserQuantitySettingsTab::reset);
    auto* view = new CustomActionButton({.text = QStringLiteral("View"), .width = 90, .height = 34}, this);
    view->setObjectName(QStringLiteral("user_quantity_view"));
    first->addWidget(resetButton);
    first->addWidget(view);
    m_layout->addLayout(first);

    auto* second = new QHBoxLayout;
    m_inputs = new QWidget(this);
    auto* inputs = new QHBoxLayout(m_inputs);
    inputs->setContentsMargins(0, 0, 0, 0);
    m_maxQty = quantityInput(QStringLiteral("user_quantity_max_qty"), QStringLiteral("Max Qty"), m_inputs);
    m_breakupQty = quantityInput(QStringLiteral("user_quantity_breakup_qty"), QStringLiteral("Breakup Qty"), m_inputs);
    m_maxLot = quantityInput(QStringLiteral("user_quantity_max_lot"), QStringLiteral("Max Lot"), m_inputs);
    m_breakupLot = quantityInput(QStringLiteral("user_quantity_breakup_lot"), QStringLiteral("Breakup Lot"), m_inputs);
    for (QLineEdit* field : {m_maxQty, m_breakupQty, m_maxLot, m_breakupLot})
        inputs->addWidget(field);
    second->addWidget(m_inputs);
    second->addStretch();
    m_update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 34}, this);
    m_update->setObjectName(QStringLiteral("user_quantity_update"));
    connect(m_update, &QAbstractButton::clicked, this, &UserQuantitySettingsTab::update);
    second->addWidget(m_update);
    m_layout->addLayout(second);

    auto* exchange = new QLabel(QStringLiteral("Exchange: ") +
                                    (m_group.exchangeName.isEmpty() ? QStringLiteral("-") : m_group.exchangeName),
                                this);
    // The exchange name comes from data, so it is shown literally; otherwise a label may take
    // markup in it as rich text.
    exchange->setTextFormat(Qt::PlainText);
    exchange->setStyleSheet(QStringLiteral("color:%1;").arg(palette.role(VisualRole::title).name()));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("user_quantity_count"));
    m_count->setStyleSheet(QStringLiteral("color:%1;").arg(palette.role(VisualRole::muted).name()));
    auto* heading = new QHBoxLayout;
    heading->addWidget(exchange);
    heading->addStretch();
    heading->addWidget(m_count);
    m_layout->addLayout(heading);

    // These come last because `render` uses the inputs, the button, the count label and the layout
    // without null checks. Connecting before the load event is added means a state change made
    // during `add` is not missed, and the direct call draws the state as it stands even if no
    // signal has come yet.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserQuantitySettingsTab::render);
    m_bloc->add(LoadUserQuantitySettings{{user.id, m_group.exchangeId, m_group.groupId, m_group.groupName}});
    render();
}

UserQuantitySettingsTab::~UserQuantitySettingsTab() {
    // The bloc is closed even if another owner still holds the shared pointer, so one bloc cannot
    // serve a second tab after this one is gone.
    m_bloc->close();
}

QLineEdit* UserQuantitySettingsTab::input(const QString& name) const {
    // The search covers nested children, which it must, since the inputs sit inside `m_inputs`.
    // Hidden inputs are found too, and an unknown name gives null.
    return findChild<QLineEdit*>(name);
}

void UserQuantitySettingsTab::setRowSelected(const QString& id, bool selected) {
    // The check keeps each id in the list once, however often a row is reported as selected.
    if (selected && !m_selection.contains(id))
        m_selection.append(id);
    if (!selected) {
        // Unticking one row also ends the select-all state, so the next tap on the header selects
        // everything again. Ticking the last open row by hand does not turn that state on.
        m_selection.removeAll(id);
        m_selectAll = false;
    }
    renderTable(m_bloc->loaded());
}

void UserQuantitySettingsTab::setAllSelected(bool selected) {
    m_selectAll = selected;
    if (!selected) {
        // Selecting all adds just the rows that pass the filter to what is already chosen, while
        // clearing empties the whole selection, filtered-out rows included. With A chosen and the
        // filter showing only B and C, selecting all gives A, B, C; clearing then leaves none.
        // With nothing loaded, only the flag changes.
        m_selection.clear();
    } else if (const UserQuantitySettingsState* loaded = m_bloc->loaded()) {
        for (const UserQuantitySetting& row : loaded->filteredSettings)
            if (!m_selection.contains(row.id))
                m_selection.append(row.id);
    }
    renderTable(m_bloc->loaded());
}

// This changes the fields and the selection but does not redraw, so callers must follow it with
// `renderTable` or the old ticks stay on screen.
void UserQuantitySettingsTab::clearInputs() {
    for (QLineEdit* field : {m_maxQty, m_breakupQty, m_maxLot, m_breakupLot})
        field->clear();
    m_selection.clear();
    m_selectAll = false;
}

void UserQuantitySettingsTab::reset() {
    m_bloc->add(FilterUserQuantitySettings{std::nullopt});
    clearInputs();
    renderTable(m_bloc->loaded());
}

void UserQuantitySettingsTab::update() {
    const UserQuantitySettingsState* loaded = m_bloc->loaded();
    // A click during a running save is dropped, so a second update is not sent on top of the
    // first.
    if (!loaded || loaded->isUpdating)
        return;
    if (m_selection.isEmpty()) {
        AppToast::show(this, {.message = QStringLiteral("Please select at least one item to update"),
                              .tone = SnackBarTone::warning});
        return;
    }
    // The mode comes from all loaded rows, not the filtered ones, exactly as in `render`. Hiding
    // an input does not clear it, so text typed before the mode changed may still be there;
    // testing the mode keeps such text out of the event.
    const Mode mode = UserQuantitySettingTypeUtils::displayMode(loaded->settings);
    UpdateSelectedUserQuantitySetting event;
    event.selectedIds = m_selection;
    if (UserQuantitySettingTypeUtils::showQuantityFields(mode)) {
        // A field that does not parse leaves its limit without a value in the event; it is not
        // sent as 0.
        event.quantityMax = wholeNumberOf(m_maxQty);
        event.breakQuantity = wholeNumberOf(m_breakupQty);
    }
    if (UserQuantitySettingTypeUtils::showLotFields(mode)) {
        event.lotMax = wholeNumberOf(m_maxLot);
        event.breakUpLot = wholeNumberOf(m_breakupLot);
    }
    m_bloc->add(std::move(event));
}

void UserQuantitySettingsTab::render() {
    const UserQuantitySettingsState* loaded = m_bloc->loaded();
    const Mode mode = loaded ? UserQuantitySettingTypeUtils::displayMode(loaded->settings) : Mode::unknown;
    m_maxQty->setVisible(UserQuantitySettingTypeUtils::showQuantityFields(mode));
    m_breakupQty->setVisible(UserQuantitySettingTypeUtils::showQuantityFields(mode));
    m_maxLot->setVisible(UserQuantitySettingTypeUtils::showLotFields(mode));
    m_breakupLot->setVisible(UserQuantitySettingTypeUtils::showLotFields(mode));
    m_update->setLoading(loaded && loaded->isUpdating);
    // The count follows the filter while the mode above does not: with 10 rows loaded and 3
    // matching the symbol it reads "RECORD 3", and the inputs still suit all 10.
    m_count->setText(QStringLiteral("RECORD %1").arg(loaded ? loaded->filteredSettings.size() : 0));
    if (loaded) {
        m_symbol->setItems(loaded->metadata ? loaded->metadata->symbols : QStringList());
        m_symbol->setValue(loaded->selectedSymbol);
        if (loaded->actionError && !loaded->actionError->isEmpty())
            AppToast::show(this, {.message = *loaded->actionError, .tone = SnackBarTone::error});
        // After a successful save the inputs and ticks are dropped, before `renderTable` below so
        // that the rows are drawn unticked. After an error both stay, ready for another try.
        if (loaded->actionSuccess && !loaded->actionSuccess->isEmpty()) {
            AppToast::show(this, {.message = *loaded->actionSuccess, .tone = SnackBarTone::success});
            clearInputs();
        }
    }
    renderTable(loaded);
}

void UserQuantitySettingsTab::renderTable(const UserQuantitySettingsState* loaded) {
    const ThemePalette palette = ThemePalette::of(this);
    const UserQuantitySettingsState& state = m_bloc->state();
    // Without loaded data a note takes the table's place. Deleting `m_body` also removes it from
    // the layout, and it may be the table itself, so `m_table` and `m_tableMode` are reset with
    // it; otherwise the next loaded state would reuse a deleted table. A status other than loading
    // or failure gives a blank note.
    if (!loaded) {
        delete m_body;
        m_table = nullptr;
        m_tableMode.reset();
        QString text;
        if (state.status == LoadStatus::loading)
            text = QStringLiteral("Loading...");
        else if (state.status == LoadStatus::failure)
            text = QStringLiteral("Error: ") + state.errorMessage.value_or(QString());
        auto* note = new QLabel(text, this);
        note->setTextFormat(Qt::PlainText);
        note->setAlignment(Qt::AlignCenter);
        note->setStyleSheet(QStringLiteral("color:%1;").arg(palette.role(VisualRole::muted).name()));
        m_body = note;
        m_layout->addWidget(m_body, 1);
        return;
    }
    const Mode mode = UserQuantitySettingTypeUtils::displayMode(loaded->settings);
    // The callbacks below are stored in the columns, so they check that the tab still exists
    // before calling it.
    QPointer<UserQuantitySettingsTab> self = this;
    HeaderContent selectAll;
    // The flag is copied, so the tick painted and the change made by a tap both match this redraw;
    // each change of selection comes back here and builds a new header.
    const bool all = m_selectAll;
    selectAll.paint = [all](QPainter& p, const QRectF& cell, bool dark) {
        TableSelectionCheckbox::paintOnHeader(p, cell, all ? 1 : 0, dark);
    };
    selectAll.onTap = [self, all] {
        if (self)
            self->setAllSelected(!all);
    };
    // The row functions below share ownership of these descriptions, which therefore live as long
    // as the rows that draw with them. They are made anew each time because they carry the current
    // selection.
    const auto columns = std::make_shared<const TableColumnDescriptions<UserQuantitySetting>>(
        userQuantitySettingsColumns({.mode = mode,
                                     .chosen = QSet<QString>(m_selection.begin(), m_selection.end()),
                                     .selectAll = std::move(selectAll),
                                     .setSelected = [self](const QString& id, bool selected) {
                                         if (self)
                                             self->setRowSelected(id, selected);
                                     }}));
    // The table widget is kept while the mode stays the same and only gets new columns; a mode
    // change builds a new one. An empty `m_tableMode` equals no mode, so a table is also built
    // after a note.
    if (!m_table || m_tableMode != mode) {
        delete m_body;
        ViewDataTableOptions options;
        options.columns = columns->columns();
        m_table = new ViewDataTable(std::move(options), this);
        m_table->setObjectName(QStringLiteral("user_quantity_table"));
        m_body = m_table;
        m_tableMode = mode;
        m_layout->addWidget(m_body, 1);
    } else {
        m_table->setColumns(columns->columns());
    }
    TableRows<UserQuantitySetting>::Functions fn;
    fn.rowKey = [](const UserQuantitySetting& row) { return row.id; };
    fn.cellBuilder = [columns](const UserQuantitySetting& row, const ViewTableColumn& column) {
        return columns->cell(row, column);
    };
    fn.sortValue = [columns](const UserQuantitySetting& row, const QString& column) {
        return columns->sortKey(row, column);
    };
    // The rows are copied out of the state, so the table does not depend on the bloc's list
    // staying unchanged. The generation goes up on every call, giving each row list a number
    // different from the last.
    std::vector<UserQuantitySetting> rows(loaded->filteredSettings.begin(), loaded->filteredSettings.end());
    m_table->setRows(std::make_shared<TableRows<UserQuantitySetting>>(std::move(rows), std::move(fn)), ++m_generation);
}

} // namespace brakenvale
