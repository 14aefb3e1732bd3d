/*
 * Shows one user's equity brokerage and interest settings as an editable list and turns presses
 * and typing into events for the bloc. Control runs in a circle: widgets add events, the bloc
 * emits stateChanged, and render redraws from m_bloc->loaded(), which is null until data is there.
 * Row widgets are built on first sight, kept in m_rows by row id and reused, so a cell being typed
 * in survives a render; they are thrown away when the opened exchange changes. The search text
 * stays in the tab and narrows both the rows drawn and the rows select-all reaches.
 */
#include "features/user_details/presentation/desktop/user_equity_tab.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_palette.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/trade_settings/domain/equity_interest_label.h"
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// The field keys in column order, with their bulk labels.
const char* const kEquityFieldKeys[4] = {"intraday_per_cr", "carry_forward_per_cr", "interest_pct_per_annum",
                                         "interest_start_day"};

// The index is the position in kEquityFieldKeys and default stands for 3, so a further field needs
// its own case here, in the validator and in equityFieldValue.
QString equityBulkLabel(int field) {
    switch (field) {
    case 0:
        return QStringLiteral("Intraday \u20B9/Cr");
    case 1:
        return QStringLiteral("CF \u20B9/Cr");
    case 2:
        return QString::fromUtf8(trade_settings::kEquityInterestLabel);
    default:
        return QStringLiteral("Start Day");
    }
}

// Brokerage: a whole amount; interest: a decimal percent; start day: digits.
QValidator* equityFieldValidator(int field, QObject* parent) {
    // Each pattern also matches the empty string, so a field can be cleared again. The percent
    // takes up to three digits, a point and two decimals: 18.25 and 100 can be typed, 18.255 and
    // 1000 cannot. The other two only limit the number of digits.
    const QString pattern = field == 2   ? QStringLiteral("^(\\d{0,3}(\\.\\d{0,2})?)?$")
                            : field == 3 ? QStringLiteral("^\\d{0,2}$")
                                         : QStringLiteral("^\\d{0,9}$");
    // A line edit does not take ownership of its validator, so the parent has to free it; both
    // callers pass the line edit itself.
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// Returns a reference into the row, so the row must outlive the use of the result.
const QString& equityFieldValue(const UserEquityRow& row, int field) {
    switch (field) {
    case 0:
        return row.intradayPerCr;
    case 1:
        return row.carryForwardPerCr;
    case 2:
        return row.interestPct;
    default:
        return row.interestStartDay;
    }
}

// isAncestorOf is false for the tab itself and for widgets outside it, so focus is taken only from
// an input inside this tab.
void equityTabDropFocus(QWidget* tab) {
    if (QWidget* focused = QApplication::focusWidget(); focused && tab->isAncestorOf(focused))
        focused->clearFocus();
}

} // namespace

// The widgets of one row that later renders touch again. These are plain pointers: Qt's parent
// chain owns the widgets, while the struct itself is deleted by dropRows or the destructor.
struct UserEquityTab::RowWidgets {
    QWidget* row = nullptr;
    QCheckBox* check = nullptr;
    QPushButton* applied = nullptr;
    QLineEdit* cells[4] = {};
};

// Builds the whole widget tree first, then connects to the bloc, asks for the load and renders
// once. render uses the toolbar, note and list without null checks, so they must exist before the
// connection is made.
UserEquityTab::UserEquityTab(std::shared_ptr<UserEquityBloc> bloc, const User& user, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_user(user) {
    setObjectName(QStringLiteral("user_equity_tab"));
    const std::optional<QString> kind = UserRoles::formUserTypeForEdit(user.type);
    // A type without a form kind counts as a non-client, so apply asks for confirmation there too.
    m_clientFlow = kind && (*kind == u"Client" || *kind == u"Master's Client");
    const ThemePalette palette = ThemePalette::of(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_back = new QWidget(this);
    auto* back = new QHBoxLayout(m_back);
    back->setContentsMargins(0, 0, 0, 0);
    auto* backButton = new QPushButton(QStringLiteral("\u2190"), m_back);
    backButton->setObjectName(QStringLiteral("equity_back"));
    backButton->setFlat(true);
    m_backLabel = new QLabel(m_back);
    m_backLabel->setTextFormat(Qt::PlainText);
    back->addWidget(backButton);
    back->addWidget(m_backLabel);
    back->addStretch();
    // The press changes no widget itself; render hides this line once the state has no
    // selectedExchange.
    connect(backButton, &QPushButton::clicked, this, [this] { m_bloc->add(CloseUserEquityExchange{}); });
    m_layout->addWidget(m_back);

    m_toolbar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_bulk = new QWidget(m_toolbar);
    auto* bulk = new QHBoxLayout(m_bulk);
    bulk->setContentsMargins(0, 0, 0, 0);
    // Unlike the row cells, these inputs send nothing while being typed in; apply reads them by
    // the same index.
    for (int f = 0; f < 4; ++f) {
        auto* field = new QLineEdit(m_bulk);
        field->setObjectName(QStringLiteral("equity_bulk_") + QString::fromLatin1(kEquityFieldKeys[f]));
        field->setPlaceholderText(equityBulkLabel(f));
        field->setFixedWidth(f == 3 ? 90 : 140);
        field->setValidator(equityFieldValidator(f, field));
        m_bulkFields[f] = field;
        bulk->addWidget(field);
    }
    bar->addWidget(m_bulk);
    m_apply = new CustomActionButton(
        {.text = QStringLiteral("Apply"), .width = 100, .height = 36, .loadingText = QStringLiteral("Applying...")},
        m_toolbar);
    m_apply->setObjectName(QStringLiteral("equity_apply"));
    connect(m_apply, &QAbstractButton::clicked, this, &UserEquityTab::apply);
    m_undo =
        new CustomOutlinedActionButton({.text = QStringLiteral("Undo All"), .width = 100, .height = 36}, m_toolbar);
    m_undo->setObjectName(QStringLiteral("equity_undo"));
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_bloc->add(CancelUserEquityChanges{}); });
    m_count = new QLabel(m_toolbar);
    m_count->setObjectName(QStringLiteral("equity_count"));
    // A new query changes no bloc state, so no stateChanged follows and render has to be called
    // directly.
    m_search = user_settings_tab::searchField(QStringLiteral("equity_search"), m_toolbar, [this](const QString& query) {
        m_query = query;
        render();
    });
    m_search->setPlaceholderText(QStringLiteral("Search"));
    bar->addWidget(m_apply);
    bar->addWidget(m_undo);
    bar->addWidget(m_count);
    bar->addStretch();
    bar->addWidget(m_search);
    m_layout->addWidget(m_toolbar);

    m_note = new QLabel(QStringLiteral("Loading..."), this);
    m_note->setObjectName(QStringLiteral("equity_note"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setStyleSheet(QStringLiteral("color:%1;").arg(palette.role(VisualRole::muted).name()));
    m_layout->addWidget(m_note, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("equity_rows"));
    scroll->setMinimumHeight(360); // the dialog sizes its tab to what the tab asks for
    scroll->setWidgetResizable(true);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    auto* header = new QWidget(m_list);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(4, 0, 4, 0);
    m_all = new QCheckBox(header);
    m_all->setObjectName(QStringLiteral("equity_select_all"));
    // clicked fires for the user's press but not for setChecked, so renderRows can set this box
    // without sending the event again. The ids come from the filtered rows: when the search leaves
    // 3 of 10 rows, only those 3 are toggled.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) {
        QStringList ids;
        for (const UserEquityRow& row : shownRows())
            ids << row.id;
        m_bloc->add(ToggleAllUserEquityRows{ids, on});
    });
    headerLine->addWidget(m_all);
    const QString heads[] = {QStringLiteral("BROKERAGE TYPE"), QStringLiteral("INTRADAY\nBROKERAGE (\u20B9/Cr)"),
                             QStringLiteral("CARRY FORWARD\nBROKERAGE (\u20B9/Cr)"),
                             QStringLiteral("INTEREST\n(PER MONTH)"), QStringLiteral("INTEREST\nSTART DAY")};
    auto* nameHead = new QLabel(QStringLiteral("EXCHANGE"), header);
    nameHead->setObjectName(QStringLiteral("equity_name_header"));
    // The widths, 200 for the name and 140 for the columns after it, and the side margins of 4 are
    // repeated in rowWidgets. Change both together, or the headings no longer stand above their
    // cells.
    nameHead->setFixedWidth(200);
    headerLine->addWidget(nameHead);
    for (const QString& h : heads) {
        auto* label = new QLabel(h, header);
        label->setFixedWidth(140);
        headerLine->addWidget(label);
    }
    headerLine->addStretch();
    m_listLayout->addWidget(header);
    // Takes the spare height so that rows stay at the top. The header is item 0 and renderRows
    // inserts from index 1, which keeps this stretch below the rows shown.
    m_listLayout->addStretch();
    scroll->setWidget(m_list);
    m_layout->addWidget(scroll, 1);

    // Connected before the load is requested, so that no state it brings is missed. The direct
    // render below draws the state of the moment, which is the loading note while nothing is
    // loaded.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserEquityTab::render);
    m_bloc->add(LoadUserEquity{user.id, user.type});
    render();
}

UserEquityTab::~UserEquityTab() {
    // The tab closes the bloc even though the pointer is shared, so do not hand in a bloc that has
    // to go on working after the tab is gone.
    m_bloc->close();
    qDeleteAll(m_rows); // the row widgets themselves go with the list
}

// Keeps the order of the state's visibleRows and is empty before the first load. It builds a new
// list on each call, so references into the result last only as long as that list.
QList<UserEquityRow> UserEquityTab::shownRows() const {
    const UserEquityState* state = m_bloc->loaded();
    if (!state)
        return {};
    QList<UserEquityRow> out;
    // A row with a symbol is matched by the symbol, one without by its exchange. Only the row's
    // text is lowered here, so m_query must already be lower case for letters to match.
    for (const UserEquityRow& row : state->visibleRows())
        if (m_query.isEmpty() || row.symbol.value_or(row.exchange).toLower().contains(m_query))
            out.append(row);
    return out;
}

// Needs a loaded state, no update under way and at least one selected row. A press during an
// update is dropped silently, while a missing selection is told, because this button stays in view
// when the bulk inputs are hidden.
void UserEquityTab::apply() {
    const UserEquityState* state = m_bloc->loaded();
    if (!state || state->isUpdating)
        return;
    if (!state->hasTableSelection()) {
        AppToast::show(this,
                       {.message = QStringLiteral("Please select items to apply"), .tone = SnackBarTone::warning});
        return;
    }
    equityTabDropFocus(this);
    // The texts are read at the press, before any question is asked, so the event carries what the
    // fields held then. Fields left blank go along as empty strings.
    const ApplyUserEquitySettings event{m_bulkFields[0]->text(), m_bulkFields[1]->text(), m_bulkFields[2]->text(),
                                        m_bulkFields[3]->text()};
    // The question is about downline rates, so the client types skip it and their event goes
    // straight to the bloc.
    if (m_clientFlow) {
        m_bloc->add(event);
        return;
    }
    user_settings_tab::addOnceConfirmed(this, m_bloc, std::move(event),
                                        QStringLiteral("Downline rates below your new floors will be raised."),
                                        QStringLiteral("Apply equity?"));
}

// Deleting a row widget also deletes its cells, which are its children, and takes it out of the
// list layout. m_editors is emptied in the same step so that no entry for a deleted cell stays
// behind.
void UserEquityTab::dropRows() {
    for (RowWidgets* r : std::as_const(m_rows)) {
        delete r->row;
        delete r;
    }
    m_rows.clear();
    m_editors.clear();
}

// Shows each message once although render may run many times while it stays in the state: a text
// equal to the remembered one is not new. If an error and a success arrive together, only the
// error is told.
void UserEquityTab::reactToMessages(const UserEquityState& state) {
    const bool newError = state.actionError && state.actionError != m_lastError;
    const bool newSuccess = state.actionSuccessMessage && state.actionSuccessMessage != m_lastSuccess;
    m_lastError = state.actionError;
    m_lastSuccess = state.actionSuccessMessage;
    if (newError) {
        AppToast::show(this, {.message = *state.actionError, .tone = SnackBarTone::error});
    } else if (newSuccess && *state.actionSuccessMessage == u"applied") {
        // Only an "applied" success empties the bulk inputs; after an error they keep their text,
        // ready for another press.
        for (QLineEdit* f : m_bulkFields)
            f->clear();
        const QString done =
            QStringLiteral("Equity updated for ") + (m_user.name.isEmpty() ? m_user.userName : m_user.name) + u'.';
        // An answer the server gave again for an earlier press is told as that press's; when only
        // some sections were, the others were saved now.
        const QString told =
            state.savedByEarlierPress ? ActingForm::toldOfAnswer(true, done, QStringLiteral("updated this equity"))
            : state.earlierPressSections.isEmpty()
                ? done
                : done + u' ' +
                      ActingForm::toldOfAnswer(true, QString(),
                                               QStringLiteral("saved its ") +
                                                   state.earlierPressSections.join(QStringLiteral(" and ")));
        AppToast::show(this, {.message = told, .tone = SnackBarTone::success});
    }
    // This comes last because handling the event may change the state, and nothing reads it
    // afterwards. Once the message is gone, the next render also empties the remembered copy, so
    // the same text is shown again if it recurs.
    if (newError || newSuccess)
        m_bloc->add(ClearUserEquityMessage{});
}

// Runs after each state change and each search change, so it must be repeatable: drawing the same
// state twice must not send edits or rebuild rows.
void UserEquityTab::render() {
    const UserEquityState* state = m_bloc->loaded();
    m_back->setVisible(state && state->selectedExchange);
    m_toolbar->setVisible(state != nullptr);
    // The list's parent is the scroll area's viewport and the parent of that is the scroll area,
    // which is what gets hidden.
    m_list->parentWidget()->parentWidget()->setVisible(state != nullptr);
    if (!state) {
        m_note->setText(QStringLiteral("Loading..."));
        m_note->show();
        return;
    }
    // Has to come before renderRows, which would otherwise reuse rows of the exchange just left.
    // Opening or closing an exchange both count as a change; on the first load both values are
    // empty and nothing is dropped.
    if (state->selectedExchange != m_rowsExchange) {
        dropRows();
        m_rowsExchange = state->selectedExchange;
    }
    m_backLabel->setText(QStringLiteral("Equity Settings (") + state->selectedExchange.value_or(QString()) + u')');
    if (auto* head = m_list->findChild<QLabel*>(QStringLiteral("equity_name_header")))
        head->setText(state->selectedExchange ? QStringLiteral("SYMBOL") : QStringLiteral("EXCHANGE"));
    m_bulk->setVisible(state->hasTableSelection());
    m_apply->setLoading(state->isUpdating);
    m_undo->setVisible(state->hasPendingEdits && !state->isUpdating);
    renderRows(*state);
    reactToMessages(*state);
}

// Returns the row's widgets, building them on the first request for its id. The name, link and
// hint are fixed at that moment; whatever may change while the row lives has to be set in
// renderRows.
UserEquityTab::RowWidgets* UserEquityTab::rowWidgets(const UserEquityRow& row) {
    if (RowWidgets* existing = m_rows.value(row.id))
        return existing;
    const ThemePalette palette = ThemePalette::of(this);
    auto* r = new RowWidgets;
    r->row = new QWidget(m_list);
    r->row->setObjectName(QStringLiteral("equity_row_") + row.id);
    r->row->setFixedHeight(52);
    auto* line = new QHBoxLayout(r->row);
    line->setContentsMargins(4, 0, 4, 0);
    // The handlers run long after the caller's row list is gone, so they capture copies and never
    // the row itself.
    const QString id = row.id;
    r->check = new QCheckBox(r->row);
    r->check->setObjectName(QStringLiteral("equity_check_") + row.id);
    connect(r->check, &QCheckBox::clicked, this, [this, id](bool on) { m_bloc->add(ToggleUserEquityRow{id, on}); });
    line->addWidget(r->check);
    auto* name = new QWidget(r->row);
    name->setFixedWidth(200);
    auto* nameBox = new QVBoxLayout(name);
    nameBox->setContentsMargins(0, 0, 0, 0);
    nameBox->setSpacing(0);
    if (row.isExchangeRow()) {
        auto* link = new QPushButton(row.exchange, name);
        link->setObjectName(QStringLiteral("equity_exchange_") + row.id);
        link->setFlat(true);
        link->setStyleSheet(
            QStringLiteral("QPushButton{text-align:left;text-decoration:underline;color:%1;border:none;}")
                .arg(palette.role(VisualRole::accentText).name()));
        const QString exchange = row.exchange;
        const qint64 exchangeId = row.exchangeId;
        connect(link, &QPushButton::clicked, this, [this, exchange, exchangeId] {
            m_bloc->add(SelectUserEquityExchange{exchange, exchangeId});
        });
        nameBox->addWidget(link);
        if (row.parentHint && !row.parentHint->isEmpty()) {
            auto* hint = new QLabel(*row.parentHint, name);
            hint->setTextFormat(Qt::PlainText);
            hint->setStyleSheet(QStringLiteral("color:%1;font-size:10px;").arg(palette.role(VisualRole::muted).name()));
            nameBox->addWidget(hint);
        }
    } else {
        const QString symbol = row.symbol.value_or(QString());
        auto* label = new QLabel(symbol.isEmpty() ? QStringLiteral("-") : symbol, name);
        label->setTextFormat(Qt::PlainText);
        nameBox->addWidget(label);
    }
    r->applied = new QPushButton(QStringLiteral("Applied (tap to remove)"), name);
    r->applied->setObjectName(QStringLiteral("equity_applied_") + row.id);
    r->applied->setFlat(true);
    connect(r->applied, &QPushButton::clicked, this, [this, id] { m_bloc->add(RemoveAppliedUserEquityRow{id}); });
    nameBox->addWidget(r->applied);
    line->addWidget(name);
    auto* type = new QLabel(QStringLiteral("Turnover Wise"), r->row);
    type->setFixedWidth(140);
    line->addWidget(type);
    for (int f = 0; f < 4; ++f) {
        const QString field = QString::fromLatin1(kEquityFieldKeys[f]);
        // The key must be unique over rows and fields: row 7 gives 7_interest_pct_per_annum and
        // 7_interest_start_day.
        QLineEdit* cell = m_editors.editor(row.id + u'_' + field, r->row);
        cell->setFixedWidth(140);
        cell->setAlignment(Qt::AlignRight);
        cell->setValidator(equityFieldValidator(f, cell));
        // textEdited reports typing but not text set by code, so filling a cell from the state
        // does not come back as an edit.
        connect(cell, &QLineEdit::textEdited, this, [this, id, field](const QString& text) {
            m_bloc->add(UpdateUserEquityRowValue{id, field, text});
        });
        r->cells[f] = cell;
        line->addWidget(cell);
    }
    line->addStretch();
    m_rows.insert(row.id, r);
    return r;
}

void UserEquityTab::renderRows(const UserEquityState& state) {
    const QList<UserEquityRow> shown = shownRows();
    m_count->setText(QStringLiteral("RECORD : %1").arg(shown.size()));
    // Starts false for an empty list, as otherwise the select-all box would be ticked with nothing
    // to select.
    bool all = !shown.isEmpty();
    for (const UserEquityRow& row : shown)
        all = all && state.isRowSelected(row.id);
    m_all->setEnabled(!shown.isEmpty());
    m_all->setChecked(all);
    // Only the rows that leave are hidden: hiding a shown row on the way would take the focus
    // from the cell being typed in after every keystroke.
    QSet<QString> staying;
    if (!state.isLoadingDetail)
        for (const UserEquityRow& row : shown)
            staying.insert(row.id);
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (!staying.contains(it.key()))
            it.value()->row->hide();
    // Index 0 is the header. Inserting a row that is already in the layout moves it, so the rows
    // end up in the order of shown: for B then A, B goes to 1 and A to 2.
    int at = 1;
    if (!state.isLoadingDetail) {
        for (const UserEquityRow& row : shown) {
            RowWidgets* r = rowWidgets(row);
            r->check->setChecked(state.isRowSelected(row.id));
            r->applied->setVisible(row.applied);
            // The floor appears as a hint while the cell is empty and is never sent as a value. It
            // is set again on each render, since rows are reused and a floor may come or go.
            r->cells[0]->setPlaceholderText(row.intradayFloor ? row.intradayFloor->toText() : QString());
            r->cells[1]->setPlaceholderText(row.carryForwardFloor ? row.carryForwardFloor->toText() : QString());
            for (int f = 0; f < 4; ++f)
                UserSettingsCellEditors::show(r->cells[f], equityFieldValue(row, f));
            m_listLayout->insertWidget(at++, r->row);
            r->row->show();
        }
    }
    // While an exchange's detail loads, all rows are hidden and the note says so, even if shown is
    // not empty.
    const bool empty = state.isLoadingDetail || shown.isEmpty();
    m_note->setText(state.isLoadingDetail ? QStringLiteral("Loading...") : QStringLiteral("Nothing to show yet"));
    m_note->setVisible(empty);
}

} // namespace brakenvale
