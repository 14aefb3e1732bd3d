/*
 * Builds two settings tabs of a user, one for trade margins and one for brokerage, plus the free
 * functions that check, word and export their values. Each tab holds no settings itself: clicks
 * and typing become events for its bloc, each state change runs render(), and render() draws the
 * loaded state into cached row widgets. Those rows and their cell editors live until
 * scheduleReset() throws them away on the next event loop pass, after which render() builds them
 * anew. Apply reads the loaded state and the bulk fields, asks for confirmation unless the user is
 * in the client flow, and then sends one event. Messages in the state come back as toasts, each
 * shown once.
 */
#include "features/users/presentation/desktop/details/user_margin_brokerage_tabs.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/users/domain/user_trade_margin.h"
#include "features/users/presentation/desktop/user_details_table_export.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {

namespace {

using trade_settings::TradeMarginTypeLabels;

// Both tabs show this text when Apply is pressed with no row selected.
const QString kSelectItemsMessage = QStringLiteral("Please select items to apply");
// Answers a bad bulk percentage as well as a selected row whose own percentage is above 100.
const QString kMarginPctMessage =
    QStringLiteral("Margin percentage must be a whole number from 0 to 100 (no decimals).");
const QString kMarginAmtMessage = QStringLiteral("Margin amount must be a whole number (no decimals).");

// NaN and infinity are refused before floor() is compared, so a caller may cast a whole value to
// an integer for display. The sign is not looked at: -3 is whole, and callers that need zero or
// more test that themselves.
bool marginIsWhole(double v) {
    return std::isfinite(v) && std::floor(v) == v;
}

// An empty or unreadable field gives none, which means "leave this value alone", while "0" gives a
// real zero. Text that parses to infinity or NaN counts as unreadable too.
std::optional<double> marginBulkValue(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A floor written the way the parent-floor messages give it: 10 reads "10.0".
QString marginFloorText(double floor) {
    // The integer is printed and ".0" appended by hand, because the general number format would
    // write 10 as "10".
    if (marginIsWhole(floor))
        return QString::number(qint64(floor)) + QStringLiteral(".0");
    // Fifteen significant digits keep a fraction such as 12.5 as typed, without binary rounding
    // noise at the end.
    return QString::number(floor, 'g', 15);
}

// Takes the keyboard focus away only when it sits on a widget inside `tab`, so focus elsewhere in
// the window is left as it is. The tab itself is not its own ancestor and keeps its focus.
void settingsTabDropFocus(QWidget* tab) {
    if (QWidget* focused = QApplication::focusWidget(); focused && tab->isAncestorOf(focused))
        focused->clearFocus();
}

// The object name is the handle by which the field can be found from outside the tab. The digits
// hint only steers on-screen keyboards; it does not filter typed text, which takes a validator.
QLineEdit* settingsBulkField(const QString& name, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFixedWidth(140);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

// Digits only, no leading zero; `percent` also caps at 100.
QValidator* settingsNumberValidator(bool percent, QObject* parent) {
    // The outer `?` accepts the empty text, so a field can be cleared. With `percent`, "7", "42"
    // and "100" pass while "07" and "101" do not; without it, a number of any length passes, so
    // the code that parses it must cope with overflow.
    const QString pattern = percent ? QStringLiteral("^(0|[1-9][0-9]?|100)?$") : QStringLiteral("^(0|[1-9][0-9]*)?$");
    // The validator belongs to `parent`, so passing the field itself makes both go together.
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// Plain text is forced because names of symbols and exchanges come from data: a "<" in one is then
// shown and not read as markup.
QLabel* settingsTabText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The accent colour is read from the palette once, when the button is made, so a button keeps it
// until its row is built again.
QPushButton* settingsLinkButton(const QString& text, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton{text-align:left;text-decoration:underline;color:%1;border:none;}")
                            .arg(ThemePalette::of(parent).role(VisualRole::accentText).name()));
    return link;
}

// The header row of a settings list: the select-all box and one label per column.
QWidget* settingsHeaderRow(QCheckBox* all, QLabel** heads, const QList<int>& widths, QWidget* parent) {
    // `heads` must have room for as many labels as `widths` has entries, since the loop writes
    // without a bound of its own. The labels are handed back empty; renderRows() sets their texts,
    // which depend on the level shown.
    auto* header = new QWidget(parent);
    header->setFixedHeight(36);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(4, 0, 4, 0);
    // The box was created under the list by the caller and moves into the header here, which owns
    // it from then on.
    all->setParent(header);
    line->addWidget(all);
    const QColor muted = ThemePalette::of(parent).role(VisualRole::muted);
    for (int i = 0; i < widths.size(); ++i) {
        heads[i] = new QLabel(header);
        heads[i]->setFixedWidth(widths[i]);
        heads[i]->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(muted.name()));
        line->addWidget(heads[i]);
    }
    line->addStretch();
    return header;
}

// Rates are shown without decimals: 2.4 reads "2" and 2.5 reads "3". Zero reads "0", unlike a
// margin cell, which is left blank for zero.
QString brokerageRateText(double value) {
    return QString::number(qint64(std::round(value))); // halves away from zero
}

} // namespace

// Keeps one line edit per key. The slot is a QPointer, so when an editor was destroyed together
// with its row the slot reads null and a new one is made here. `parent` matters only for a new
// editor; an existing one is returned under the parent it already has.
QLineEdit* UserSettingsCellEditors::editor(const QString& key, QWidget* parent) {
    QPointer<QLineEdit>& slot = m_editors[key];
    if (!slot) {
        slot = new QLineEdit(parent);
        slot->setObjectName(key);
        slot->setFixedHeight(30);
        slot->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    return slot;
}

// Writes only a text that differs, because setText() moves the cursor to the end and drops the
// undo history. While a user types "12" the state follows with 12, the texts match and the cursor
// stays put. setText() does not emit textEdited, so a value written here is not sent back to the
// bloc as an edit.
void UserSettingsCellEditors::show(QLineEdit* editor, const QString& text) {
    if (editor && editor->text() != text)
        editor->setText(text);
}

// Editors that already went with their rows read as null here, and deleting null does nothing, so
// it may run before or after the rows are deleted.
void UserSettingsCellEditors::clear() {
    for (const QPointer<QLineEdit>& e : std::as_const(m_editors))
        delete e.data();
    m_editors.clear();
}

// Zero becomes an empty text so that the cell's placeholder, the parent's hint, can be seen. 12
// reads "12" and 12.5 reads "12.5".
QString userTradeMarginCellText(double value) {
    if (value == 0)
        return {};
    if (marginIsWhole(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Decides whether Apply may go ahead: none means yes, and `event` is then ready to send; a text is
// the refusal to show. The first rule broken decides the text, and `event` may already be partly
// filled by then, so a caller must not send it after a refusal.
std::optional<QString> userTradeMarginApplyCheck(const UserTradeMarginLoaded& state,
                                                 const UserTradeMarginBulkTexts& bulk, UpdateUserTradeMargins& event) {
    if (!state.hasTableSelection())
        return kSelectItemsMessage;
    const bool pct = TradeMarginTypeLabels::usesPercentage(state.marginViewMode);
    const bool amt = TradeMarginTypeLabels::usesAmount(state.marginViewMode);
    // Emptied first, so nothing the caller left in it is sent along. Only the kinds of value the
    // view mode uses are read below; a text left in a field of the other kind stays out of the
    // event.
    event = {};
    event.rowIds = state.selectedRowIds;
    event.viewMode = state.marginViewMode;
    if (pct) {
        event.intradayMarginPercentage = marginBulkValue(bulk.marginPct);
        event.carryForwardMarginPercentage = marginBulkValue(bulk.cfMarginPct);
    }
    if (amt) {
        event.intradayMarginAmount = marginBulkValue(bulk.marginAmt);
        event.carryForwardMarginAmount = marginBulkValue(bulk.cfMarginAmt);
    }
    // An unset bulk value is skipped, so empty fields never cause a refusal. 0 and 100 pass; 12.5,
    // -1 and 101 are refused.
    for (const std::optional<double>& v : {event.intradayMarginPercentage, event.carryForwardMarginPercentage})
        if (v && (!marginIsWhole(*v) || *v < 0 || *v > 100))
            return kMarginPctMessage;
    // Amounts must be whole and not negative, but have no upper limit here.
    for (const std::optional<double>& v : {event.intradayMarginAmount, event.carryForwardMarginAmount})
        if (v && (*v < 0 || !marginIsWhole(*v)))
            return kMarginAmtMessage;
    // The percentages the selected rows hold themselves are tested as well, for instance ones
    // typed into their cells. Amount-only mode skips this, since its percentage columns are
    // hidden.
    if (pct)
        for (const UserTradeMargin& row : state.filteredMargins)
            if (state.isRowSelected(row.id) &&
                (row.intradayMarginPercentage > 100 || row.carryForwardMarginPercentage > 100))
                return kMarginPctMessage;
    // One value column of a row: whether the view mode shows it, what the row holds, the parent's
    // floor if there is one, and the label for the message.
    struct Kind {
        bool shown;
        double value;
        std::optional<double> floor;
        const char* label;
    };
    // Only selected rows that passed the state's own filter are compared with the floors. The
    // tab's search text plays no part, so a selected row hidden by the search is still checked.
    for (const UserTradeMargin& row : state.filteredMargins) {
        if (!state.isRowSelected(row.id))
            continue;
        const Kind kinds[] = {{pct, row.intradayMarginPercentage, row.parentMarginPct, "Margin (%)"},
                              {amt, row.intradayMarginAmount, row.parentMarginAmt, "Margin (Amt.)"},
                              {pct, row.carryForwardMarginPercentage, row.parentCfMarginPct, "CF Margin (%)"},
                              {amt, row.carryForwardMarginAmount, row.parentCfMarginAmt, "CF Margin (Amt.)"}};
        // A value of 0 counts as not set and passes, and so does a floor that is missing or 0.
        // With a floor of 10, a value of 10 passes and 5 gives "Margin (%) cannot be less than
        // parent floor (10.0) for", followed by the exchange.
        for (const Kind& k : kinds)
            if (k.shown && k.floor && *k.floor > 0 && k.value > 0 && k.value < *k.floor)
                return QString::fromLatin1(k.label) + QStringLiteral(" cannot be less than parent floor (") +
                       marginFloorText(*k.floor) + QStringLiteral(") for ") + row.exchange + QStringLiteral(".");
    }
    return std::nullopt;
}

// `symbolExchange` chooses the layout: with a name the rows are listed as symbols of that exchange
// and the title carries it, without one they are listed as exchanges. The headings match those
// renderRows() puts on screen, so a change in one belongs in the other too.
ExportTable userTradeMarginExportTable(const QList<UserTradeMargin>& rows,
                                       const std::optional<QString>& symbolExchange) {
    const bool symbols = symbolExchange.has_value();
    ExportTable table;
    table.title = symbols ? QStringLiteral("Trade Margin - ") + *symbolExchange : QStringLiteral("Trade Margin");
    table.columns = {{symbols ? QStringLiteral("SYMBOL") : QStringLiteral("EXCHANGE"), false},
                     {QStringLiteral("MARGIN TYPE"), false},
                     {symbols ? QStringLiteral("INT MARGIN (%)") : QStringLiteral("MARGIN (%)"), true},
                     {symbols ? QStringLiteral("INT MARGIN (Amt.)") : QStringLiteral("MARGIN (Amt.)"), true},
                     {QStringLiteral("CF MARGIN (%)"), true},
                     {QStringLiteral("CF MARGIN (Amt.)"), true}};
    // Whole numbers go out bare and others with two decimals: 12 gives "12" and 12.5 gives
    // "12.50".
    const auto number = [](double v) {
        return marginIsWhole(v) ? QString::number(qint64(v)) : QString::number(v, 'f', 2);
    };
    for (const UserTradeMargin& row : rows) {
        // The row's own type, not the tab's view mode, decides which cells are filled. A
        // percentage-only row leaves both amount cells empty, an amount-only row leaves both
        // percentages empty, and any other label fills all four.
        const QString label = TradeMarginSettingsUtil::normalizeMarginTypeLabel(row.marginTypeLabel);
        const bool pct = label != TradeMarginTypeLabels::amountWise();
        const bool amt = label != TradeMarginTypeLabels::percentageWise();
        table.rows.append({symbols ? row.symbol : row.exchange, label,
                           pct ? number(row.intradayMarginPercentage) : QString(),
                           amt ? number(row.intradayMarginAmount) : QString(),
                           pct ? number(row.carryForwardMarginPercentage) : QString(),
                           amt ? number(row.carryForwardMarginAmount) : QString()});
    }
    return table;
}

// The wording for mixed types is used when the view mode is "both" or when at least one selected
// row among `shown` has that type. The tab passes its searched rows, so a selected row hidden by
// the search does not change the text.
QString userTradeMarginConfirmMessage(const UserTradeMarginLoaded& state, const QList<UserTradeMargin>& shown) {
    bool both = state.marginViewMode == TradeMarginTypeLabels::both();
    for (const UserTradeMargin& row : shown)
        if (state.isRowSelected(row.id) &&
            TradeMarginSettingsUtil::normalizeMarginTypeLabel(row.marginTypeLabel) == TradeMarginTypeLabels::both())
            both = true;
    return both ? QStringLiteral("Downline keeps type; rates below floors are raised (incl. CF).")
                : QStringLiteral("Downline types will match.");
}

// Compares the exact view mode text "Both"; any other value, an empty one included, gives the
// matching-types wording.
QString userBrokerageConfirmMessage(const QString& viewMode) {
    return viewMode == u"Both"
               ? QStringLiteral("Downline keeps their own type; rates below your new floors will be raised.")
               : QStringLiteral("Downline types will be updated to match.");
}

// ---------------------------------------------------------------------------------------------
// Trade Margin

struct UserTradeMarginTab::RowWidgets {
    // Owned by the list widget through Qt's parent chain; the other pointers here are its
    // descendants. Deleting `row` therefore leaves them all dangling, and the struct has to be
    // deleted with it.
    QWidget* row = nullptr;
    QCheckBox* check = nullptr;
    // Exactly one of `link` and `name` is set: an exchange row in the overview gets the link,
    // every other row the plain name. The other stays null.
    QPushButton* link = nullptr;
    QLabel* name = nullptr;
    QLabel* applied = nullptr;
    QLabel* type = nullptr;
    // In the order percentage, amount, carry-forward percentage, carry-forward amount. An even
    // index is a percentage, and rowWidgets() and renderRows() both rely on that.
    QLineEdit* cells[4] = {};
};

// Builds the parts that stay for the tab's whole life, and only then connects to the bloc and asks
// for the data, because render() touches nearly all of these widgets. `exporter` may be null; the
// tab then has no export button.
UserTradeMarginTab::UserTradeMarginTab(std::shared_ptr<UserTradeMarginBloc> bloc, const User& user,
                                       std::shared_ptr<TableExportService> exporter, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_user(user), m_exporter(std::move(exporter)) {
    setObjectName(QStringLiteral("user_trade_margin_tab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_back = new QWidget(this);
    auto* back = new QHBoxLayout(m_back);
    back->setContentsMargins(0, 0, 0, 0);
    auto* backButton = settingsLinkButton(QStringLiteral("\u2190"), m_back);
    backButton->setObjectName(QStringLiteral("margin_back"));
    m_backLabel = settingsTabText(QString(), m_back);
    back->addWidget(backButton);
    back->addWidget(m_backLabel);
    back->addStretch();
    // The search belongs to the level being left, so it is emptied; otherwise a symbol typed in
    // the detail would filter the exchanges. The row rebuild is deferred and so runs after this
    // handler has returned.
    connect(backButton, &QPushButton::clicked, this, [this] {
        scheduleReset();
        m_search->clear();
        m_query.clear();
        m_bloc->add(CloseUserTradeMarginExchangeDetail{});
    });
    m_layout->addWidget(m_back);

    m_toolbar = new QWidget(this);
    auto* rows = new QVBoxLayout(m_toolbar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    m_modes = new QWidget(m_toolbar);
    // A layout constructed on a widget installs itself there, so no pointer is kept; render()
    // reaches it again through layout() when it refills the modes.
    new QHBoxLayout(m_modes);
    m_modes->layout()->setContentsMargins(0, 0, 0, 0);
    first->addWidget(m_modes);
    m_apply = new CustomActionButton({.text = QStringLiteral("Apply"), .width = 90, .height = 36}, m_toolbar);
    m_apply->setObjectName(QStringLiteral("margin_apply"));
    connect(m_apply, &QAbstractButton::clicked, this, &UserTradeMarginTab::apply);
    m_undo =
        new CustomOutlinedActionButton({.text = QStringLiteral("Undo All"), .width = 100, .height = 36}, m_toolbar);
    m_undo->setObjectName(QStringLiteral("margin_undo"));
    connect(m_undo, &QAbstractButton::clicked, this, &UserTradeMarginTab::undoAll);
    m_count = settingsTabText(QString(), m_toolbar);
    m_count->setObjectName(QStringLiteral("margin_count"));
    m_search = new QLineEdit(m_toolbar);
    m_search->setObjectName(QStringLiteral("margin_search"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setFixedWidth(200);
    // The query is stored trimmed and in lower case because shownRows() compares it with
    // lower-cased names: " Gold " finds "GOLDMINI". Filtering is local and sends nothing to the
    // bloc.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text.trimmed().toLower();
        render();
    });
    first->addWidget(m_apply);
    first->addWidget(m_undo);
    first->addWidget(m_count);
    first->addStretch();
    if (m_exporter) {
        auto* exportButton =
            new AnimatedExportButton([this] { return exportRows(TableExportService::Format::pdf); },
                                     [this] { return exportRows(TableExportService::Format::xlsx); }, m_toolbar);
        exportButton->setObjectName(QStringLiteral("margin_export"));
        first->addWidget(exportButton);
    }
    first->addWidget(m_search);
    rows->addLayout(first);
    m_bulkRow = new QWidget(m_toolbar);
    auto* second = new QHBoxLayout(m_bulkRow);
    second->setContentsMargins(0, 0, 0, 0);
    m_bulkPct = settingsBulkField(QStringLiteral("margin_bulk_pct"), QStringLiteral("Margin (%)"), m_bulkRow);
    m_bulkCfPct = settingsBulkField(QStringLiteral("margin_bulk_cf_pct"), QStringLiteral("CF Margin (%)"), m_bulkRow);
    m_bulkAmt = settingsBulkField(QStringLiteral("margin_bulk_amt"), QStringLiteral("Margin (Amt.)"), m_bulkRow);
    m_bulkCfAmt =
        settingsBulkField(QStringLiteral("margin_bulk_cf_amt"), QStringLiteral("CF Margin (Amt.)"), m_bulkRow);
    // Percentages stop at 100, while amounts may have any number of digits. Each validator is
    // owned by the field it guards.
    for (QLineEdit* f : {m_bulkPct, m_bulkCfPct})
        f->setValidator(settingsNumberValidator(true, f));
    for (QLineEdit* f : {m_bulkAmt, m_bulkCfAmt})
        f->setValidator(settingsNumberValidator(false, f));
    for (QLineEdit* f : {m_bulkPct, m_bulkCfPct, m_bulkAmt, m_bulkCfAmt})
        second->addWidget(f);
    second->addStretch();
    rows->addWidget(m_bulkRow);
    m_layout->addWidget(m_toolbar);

    m_note = settingsTabText(QString(), this);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setObjectName(QStringLiteral("margin_note"));
    m_layout->addWidget(m_note, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("margin_rows"));
    scroll->setMinimumHeight(360); // the dialog sizes its tab to what the tab asks for
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget() below hands it to the scroll area, which owns it
    // afterwards.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_all = new QCheckBox(m_list);
    m_all->setObjectName(QStringLiteral("margin_select_all"));
    // clicked() fires for the user's clicks but not for setChecked(), so the tick that
    // renderRows() sets does not come back as an event. Only the ids of the rows now shown are
    // sent, which limits select-all to the search result.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) {
        QStringList ids;
        for (const UserTradeMargin& row : shownRows())
            ids << row.id;
        m_bloc->add(ToggleAllUserTradeMarginRows{ids, on});
    });
    // The header takes index 0 of the list layout and the stretch stays last; renderRows() counts
    // on this when it inserts rows from index 1. The six widths must match the fixed widths that
    // rowWidgets() gives its cells, or the columns no longer line up.
    m_listLayout->addWidget(settingsHeaderRow(m_all, m_heads, {180, 180, 140, 140, 140, 140}, m_list));
    m_listLayout->addStretch();
    scroll->setWidget(m_list);
    m_layout->addWidget(scroll, 1);

    // The connection is made before the load is requested, so none of its state changes is missed.
    // The render() at the end draws whatever state the bloc is in at that moment.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserTradeMarginTab::render);
    m_bloc->add(LoadUserTradeMargin{user.id, user.type});
    render();
}

// Closing the bloc is what a confirmation still open looks at through isClosed() before it sends
// anything. The row structs are plain memory without a Qt parent, so they are freed by hand.
UserTradeMarginTab::~UserTradeMarginTab() {
    m_bloc->close();
    qDeleteAll(m_rows); // the row widgets themselves go with the list
}

// The rows the user can see: the state's filtered rows, narrowed by the search text. Drawing,
// select-all, the confirmation text and the export all take them from here and so agree with each
// other. Empty until the state is loaded.
QList<UserTradeMargin> UserTradeMarginTab::shownRows() const {
    const UserTradeMarginLoaded* state = m_bloc->loaded();
    if (!state)
        return {};
    if (m_query.isEmpty())
        return state->filteredMargins;
    QList<UserTradeMargin> out;
    for (const UserTradeMargin& row : state->filteredMargins) {
        // The search matches the name on screen, which is the symbol inside an exchange and the
        // exchange name in the overview.
        const QString name = state->isInExchangeDetail ? row.symbol : row.exchange;
        if (name.toLower().contains(m_query))
            out.append(row);
    }
    return out;
}

void UserTradeMarginTab::clearBulk() {
    for (QLineEdit* f : {m_bulkPct, m_bulkCfPct, m_bulkAmt, m_bulkCfAmt})
        f->clear();
}

// Asks for all rows to be thrown away and rebuilt on the next pass of the event loop. It cannot be
// done at once: callers include click handlers of widgets inside the rows, and render() itself
// while it is drawing them, so the sender would be deleted in the middle of its own signal.
// Several requests in the same pass end in one rebuild.
void UserTradeMarginTab::scheduleReset() {
    if (m_resetPending)
        return;
    m_resetPending = true;
    QPointer<UserTradeMarginTab> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Lowered before the visibility test, so a request dropped because the tab was hidden does
        // not block later ones.
        self->m_resetPending = false;
        if (!self->isVisible())
            return;
        // Deleting a row widget also deletes its cell editors, which turns their QPointers null;
        // m_editors.clear() then has only leftovers to delete. Both caches must be emptied before
        // render(), or it would reuse pointers to deleted rows.
        for (RowWidgets* r : std::as_const(self->m_rows)) {
            delete r->row;
            delete r;
        }
        self->m_rows.clear();
        self->m_editors.clear();
        self->render();
    });
}

// Checks the state and the bulk texts, then sends the update, either at once or after a
// confirmation. Nothing happens while the state is not loaded or an earlier update is still
// running.
void UserTradeMarginTab::apply() {
    const UserTradeMarginLoaded* state = m_bloc->loaded();
    if (!state || state->isUpdating)
        return;
    if (!state->hasTableSelection()) {
        AppToast::show(this, {.message = kSelectItemsMessage, .tone = SnackBarTone::warning});
        return;
    }
    settingsTabDropFocus(this);
    UpdateUserTradeMargins event;
    // Four plain strings filled by position, so a swap would still compile and would send a
    // carry-forward value as an intraday one.
    const UserTradeMarginBulkTexts bulk{m_bulkPct->text(), m_bulkAmt->text(), m_bulkCfPct->text(), m_bulkCfAmt->text()};
    if (const std::optional<QString> refusal = userTradeMarginApplyCheck(*state, bulk, event)) {
        AppToast::show(this, {.message = *refusal, .tone = SnackBarTone::warning});
        return;
    }
    // A client has no downline to change, which is what the confirmation speaks of, so the event
    // goes out directly.
    if (state->isClientUserDetailsFlow()) {
        m_bloc->add(std::move(event));
        return;
    }
    // The dialog's callback can run after this tab is gone. It therefore captures no `this`, holds
    // the bloc weakly so as not to prolong its life, and carries its own copy of the event with
    // the values checked above, whatever is typed in the meantime.
    std::weak_ptr<UserTradeMarginBloc> holder = m_bloc;
    ConfirmActionDialog::show(
        this, userTradeMarginConfirmMessage(*state, shownRows()),
        [holder, event] {
            if (auto bloc = holder.lock(); bloc && !bloc->isClosed())
                bloc->add(event);
        },
        QStringLiteral("Apply trade margin?"));
}

// Everything taken from the bloc is copied into `rows` and `table` before the co_await, because
// neither the tab nor the state pointer is sure to be valid after it.
QCoro::Task<void> UserTradeMarginTab::exportRows(TableExportService::Format format) {
    const QPointer<QWidget> self(this);
    const QList<UserTradeMargin> rows = shownRows();
    const UserTradeMarginLoaded* state = m_bloc->loaded();
    ExportTable table; // none without rows: "No data to export"
    if (!rows.isEmpty() && state) {
        std::optional<QString> exchange;
        // An exchange opened without a usable name takes it from the first row, which exists
        // because `rows` was found non-empty above.
        if (state->isInExchangeDetail)
            exchange =
                state->detailExchangeName.trimmed().isEmpty() ? rows.first().exchange : state->detailExchangeName;
        table = userTradeMarginExportTable(rows, exchange);
    }
    // The service outlives the tab: the control awaits the file.
    auto running = UserDetailsTableExport::run(self, m_exporter, std::move(table), format);
    co_await running;
}

// Does nothing without pending edits, the same condition under which render() shows the button.
// The bloc drops its edits, and the reset replaces the cells so that they are filled from the
// restored values.
void UserTradeMarginTab::undoAll() {
    const UserTradeMarginLoaded* state = m_bloc->loaded();
    if (!state || !state->hasPendingEdits || state->isUpdating)
        return;
    settingsTabDropFocus(this);
    clearBulk();
    m_bloc->add(CancelUserTradeMarginChanges{});
    scheduleReset();
}

// Finds the id for an exchange name and opens its symbols. Names are compared trimmed and in upper
// case, so " nse " matches "NSE".
void UserTradeMarginTab::openExchange(const QString& name) {
    const UserTradeMarginLoaded* state = m_bloc->loaded();
    if (!state)
        return;
    const QString key = name.trimmed().toUpper();
    qint64 id = 0;
    // The first row with the name ends the search even if its id is 0; the test for an id below 1
    // then turns to the metadata's exchange list.
    for (const UserTradeMargin& row : state->filteredMargins)
        if (row.exchange.trimmed().toUpper() == key) {
            id = row.exchangeId;
            break;
        }
    if (id < 1 && state->metadata)
        for (const UserTradeMarginExchangeOption& option : state->metadata->exchanges)
            if (option.exchangeName.trimmed().toUpper() == key) {
                id = option.exchangeId;
                break;
            }
    // An id below 1 counts as unknown: the user is told, and the overview stays as it was, with
    // its search text and rows.
    if (id < 1) {
        AppToast::show(this, {.message = QStringLiteral("Could not resolve exchange id for ") + name + u'.',
                              .tone = SnackBarTone::warning});
        return;
    }
    scheduleReset();
    m_search->clear();
    m_query.clear();
    m_bloc->add(OpenUserTradeMarginExchangeDetail{id, name});
}

// Turns the state's messages into toasts. render() runs on every state change, so a message counts
// as new only if it differs from the one last seen, or if this is the first loaded render.
void UserTradeMarginTab::reactToMessages(const UserTradeMarginLoaded& state) {
    const bool newError = state.errorMessage && (!m_wasLoaded || m_lastError != state.errorMessage);
    const bool newSuccess = state.successMessage && (!m_wasLoaded || m_lastSuccess != state.successMessage);
    // Stored before anything is sent or shown, so a further render that still carries the same
    // message finds it already known.
    m_lastError = state.errorMessage;
    m_lastSuccess = state.successMessage;
    if (newError) {
        AppToast::show(this, {.message = *state.errorMessage, .tone = SnackBarTone::error});
    } else if (newSuccess) {
        // After a successful update the bulk texts have done their work, and the cells are rebuilt
        // from the saved values. An error leaves both alone, so the user can correct the input and
        // try again.
        settingsTabDropFocus(this);
        clearBulk();
        scheduleReset();
        AppToast::show(this, {.message = *state.successMessage, .tone = SnackBarTone::success});
    }
    // Has the bloc drop the message. Once a render has seen it gone the remembered text is empty
    // again, so the same message from a later action is announced once more.
    if (newError || newSuccess)
        m_bloc->add(ClearUserTradeMarginActionMessage{});
}

// Brings the whole tab in line with the bloc's state. It can run at any time and any number of
// times: it creates only what is missing and sends an event only when there is a new message to
// clear.
void UserTradeMarginTab::render() {
    const UserTradeMarginState& any = m_bloc->state();
    const UserTradeMarginLoaded* state = m_bloc->loaded();
    m_back->setVisible(state && state->isInExchangeDetail);
    m_toolbar->setVisible(state != nullptr);
    // The scroll area puts its viewport between itself and the list, so the list's grandparent is
    // the scroll area to hide.
    m_list->parentWidget()->parentWidget()->setVisible(state != nullptr);
    m_note->setVisible(state == nullptr);
    if (!state) {
        // Leaving the loaded state makes the next loaded one count as the first, and a message it
        // carries is shown even if its text equals the last one.
        m_wasLoaded = false;
        if (std::holds_alternative<UserTradeMarginLoading>(any))
            m_note->setText(QStringLiteral("Loading..."));
        else if (const auto* error = std::get_if<UserTradeMarginError>(&any))
            m_note->setText(QStringLiteral("Error: ") + error->message);
        else
            m_note->clear();
        return;
    }
    m_backLabel->setText(QStringLiteral("Margin Settings (") + state->detailExchangeName + u')');

    // The view modes, rebuilt when they or the chosen one change.
    const QStringList modes = state->availableViewModes();
    // Modes A and B with B chosen give "A|B#B". The chosen mode is part of the key, so a change
    // made by the bloc also moves the radio mark, while other renders leave the group untouched.
    const QString modeKey = modes.join(u'|') + u'#' + state->marginViewMode;
    if (modeKey != m_modeShown) {
        m_modeShown = modeKey;
        QLayout* box = m_modes->layout();
        // takeAt() gives up the layout item but not the widget it stands for, so both are deleted
        // here.
        while (QLayoutItem* item = box->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (!modes.isEmpty()) {
            box->addWidget(settingsTabText(QStringLiteral("Margin Type"), m_modes));
            QList<RadioOption> options;
            for (const QString& mode : modes)
                options.append({mode, mode});
            auto* group = new AppRadioGroup(options, state->marginViewMode, {}, m_modes);
            group->setObjectName(QStringLiteral("margin_view_modes"));
            connect(group, &AppRadioGroup::chosen, this, [this](const QVariant& value) {
                const UserTradeMarginLoaded* now = m_bloc->loaded();
                // Choosing the mode already in use is ignored, so it does not wipe the bulk texts
                // and the search.
                if (!now || value.toString() == now->marginViewMode)
                    return;
                clearBulk();
                scheduleReset();
                m_search->clear();
                m_query.clear();
                m_bloc->add(ToggleUserTradeMarginViewMode{value.toString()});
            });
            box->addWidget(group);
        }
    }
    const bool pct = TradeMarginTypeLabels::usesPercentage(state->marginViewMode);
    const bool amt = TradeMarginTypeLabels::usesAmount(state->marginViewMode);
    // A field the mode does not use is emptied as well as hidden, so its old text does not
    // reappear when the mode changes back.
    for (QLineEdit* f : {m_bulkPct, m_bulkCfPct}) {
        f->setVisible(pct);
        if (!pct && !f->text().isEmpty())
            f->clear();
    }
    for (QLineEdit* f : {m_bulkAmt, m_bulkCfAmt}) {
        f->setVisible(amt);
        if (!amt && !f->text().isEmpty())
            f->clear();
    }
    m_bulkRow->setVisible(pct || amt);
    m_apply->setLoading(state->isUpdating);
    m_undo->setVisible(state->hasPendingEdits && !state->isUpdating);
    // The rows are drawn before the messages are handled, and m_wasLoaded is set last because
    // reactToMessages() still needs its old value to recognise the first loaded render.
    renderRows(*state);
    reactToMessages(*state);
    m_wasLoaded = true;
}

// Returns the cached widgets of a row or builds them. Only what is fixed for the row is set here;
// values, hints, selection and visibility are set by renderRows() each time, so a field that can
// change must be written there.
UserTradeMarginTab::RowWidgets* UserTradeMarginTab::rowWidgets(const UserTradeMargin& row,
                                                               const UserTradeMarginLoaded& state) {
    // The prefix keeps an exchange and a symbol with the same id apart: "ex:5" and "sym:5" are two
    // rows.
    const QString rowKey = (row.isExchangeRow ? QStringLiteral("ex:") : QStringLiteral("sym:")) + row.id;
    if (RowWidgets* existing = m_rows.value(rowKey))
        return existing;
    auto* r = new RowWidgets;
    r->row = new QWidget(m_list);
    r->row->setObjectName(QStringLiteral("margin_row_") + row.id);
    r->row->setFixedHeight(52);
    auto* line = new QHBoxLayout(r->row);
    line->setContentsMargins(4, 0, 4, 0);
    r->check = new QCheckBox(r->row);
    r->check->setObjectName(QStringLiteral("margin_check_") + row.id);
    // Copied because `row` refers to an entry of a list that lives only as long as the current
    // render, while the handlers below live as long as the widgets.
    const QString id = row.id;
    connect(r->check, &QCheckBox::clicked, this, [this, id](bool on) {
        m_bloc->add(ToggleUserTradeMarginRowSelection{id, on});
    });
    line->addWidget(r->check);
    auto* nameBox = new QVBoxLayout;
    nameBox->setSpacing(0);
    if (row.isExchangeRow && !state.isInExchangeDetail) {
        r->link = settingsLinkButton(row.exchange, r->row);
        r->link->setObjectName(QStringLiteral("margin_exchange_") + row.id);
        const QString name = row.exchange;
        connect(r->link, &QPushButton::clicked, this, [this, name] { openExchange(name); });
        nameBox->addWidget(r->link);
    } else {
        r->name = settingsTabText(row.symbol, r->row);
        nameBox->addWidget(r->name);
    }
    r->applied = settingsTabText(QStringLiteral("Applied"), r->row);
    r->applied->setStyleSheet(QStringLiteral("color:%1;font-size:10pt;font-weight:600;")
                                  .arg(ThemePalette::of(this).role(VisualRole::accentText).name()));
    nameBox->addWidget(r->applied);
    auto* nameHolder = new QWidget(r->row);
    nameHolder->setFixedWidth(180);
    nameHolder->setLayout(nameBox);
    nameBox->setContentsMargins(0, 0, 0, 0);
    line->addWidget(nameHolder);
    r->type = settingsTabText(QString(), r->row);
    r->type->setFixedWidth(180);
    line->addWidget(r->type);
    // The level is part of the editor's key for the same reason as in the row's key, so the cells
    // of an exchange and of a symbol never share an editor.
    const QString prefix =
        row.isExchangeRow && !state.isInExchangeDetail ? QStringLiteral("ex_") : QStringLiteral("sym_");
    const QString keys[4] = {prefix + QStringLiteral("pct_"), prefix + QStringLiteral("amt_"),
                             prefix + QStringLiteral("cf_pct_"), prefix + QStringLiteral("cf_amt_")};
    for (int k = 0; k < 4; ++k) {
        // The order of `keys` is the order of RowWidgets::cells, and the handler below uses the
        // same index to choose the field it reports.
        QLineEdit* cell = m_editors.editor(keys[k] + row.id, r->row);
        const bool percent = k % 2 == 0;
        cell->setValidator(settingsNumberValidator(percent, cell));
        cell->setFixedWidth(140);
        // textEdited() is emitted for typing but not for setText(), so values written by a render
        // do not return as edits.
        connect(cell, &QLineEdit::textEdited, this, [this, id, k, percent](const QString& text) {
            UpdateUserTradeMarginRowValue event;
            event.rowId = id;
            bool ok = false;
            // An emptied cell does not parse and counts as 0, which userTradeMarginCellText()
            // shows as blank again. Amounts are read as 64-bit integers; a number too large for
            // that does not parse and also becomes 0.
            const double value = percent ? text.trimmed().toDouble(&ok) : double(text.trimmed().toLongLong(&ok));
            const double v = ok ? value : 0;
            (k == 0   ? event.intradayMarginPercentage
             : k == 1 ? event.intradayMarginAmount
             : k == 2 ? event.carryForwardMarginPercentage
                      : event.carryForwardMarginAmount) = v;
            // Only the column that was edited is set in the event, so the other three reach the
            // bloc unset and not as zeros.
            m_bloc->add(std::move(event));
        });
        r->cells[k] = cell;
        line->addWidget(cell);
    }
    line->addStretch();
    m_rows.insert(rowKey, r);
    return r;
}

// Draws the shown rows in order, reusing their widgets. The value columns follow the view mode, in
// the header and in each row alike.
void UserTradeMarginTab::renderRows(const UserTradeMarginLoaded& state) {
    const QList<UserTradeMargin> shown = shownRows();
    const bool pct = TradeMarginTypeLabels::usesPercentage(state.marginViewMode);
    const bool amt = TradeMarginTypeLabels::usesAmount(state.marginViewMode);
    const bool client = state.isClientUserDetailsFlow();
    const bool symbols = state.isInExchangeDetail;
    m_heads[0]->setText(symbols ? QStringLiteral("SYMBOL") : QStringLiteral("EXCHANGE"));
    m_heads[1]->setText(QStringLiteral("MARGIN TYPE"));
    m_heads[2]->setText(symbols ? QStringLiteral("INT MARGIN (%)") : QStringLiteral("MARGIN (%)"));
    m_heads[3]->setText(symbols ? QStringLiteral("INT MARGIN (Amt.)") : QStringLiteral("MARGIN (Amt.)"));
    m_heads[4]->setText(QStringLiteral("CF MARGIN (%)"));
    m_heads[5]->setText(QStringLiteral("CF MARGIN (Amt.)"));
    // Headings 2 to 5 belong to cells 0 to 3. The offset is even, so an even index means a
    // percentage in both.
    for (int k = 2; k < 6; ++k)
        m_heads[k]->setVisible(k % 2 == 0 ? pct : amt);
    m_count->setText(QStringLiteral("RECORD : %1").arg(shown.size()));
    // Starts from false for an empty list, so the select-all box is not ticked when there is
    // nothing to select.
    bool all = !shown.isEmpty();
    for (const UserTradeMargin& row : shown)
        all = all && state.isRowSelected(row.id);
    m_all->setChecked(all);
    // Every cached row is hidden first and only the shown ones are brought back below. Rows
    // dropped by a search stay in the cache and return without being rebuilt.
    for (RowWidgets* r : std::as_const(m_rows))
        r->row->hide();
    const ThemePalette palette = ThemePalette::of(this);
    // Index 0 is the header. Inserting a row the layout already holds moves it, so the rows end up
    // in the order of `shown`.
    int at = 1;
    for (const UserTradeMargin& row : shown) {
        RowWidgets* r = rowWidgets(row, state);
        const bool selected = state.isRowSelected(row.id);
        r->check->setChecked(selected);
        // The selection colour is painted only while the background fill is on. Turning the fill
        // off is enough for an unselected row, even if its palette still carries the colour.
        r->row->setAutoFillBackground(selected);
        if (selected) {
            QPalette p = r->row->palette();
            p.setColor(QPalette::Window, palette.color(ColorRole::selectedFill));
            r->row->setPalette(p);
        }
        r->applied->setVisible(state.isRowApplied(row));
        // For a client the label is worked out from the row's type, the view mode and the allowed
        // type together; for others it is the row's own type in normalized form.
        r->type->setText(client ? TradeMarginSettingsUtil::displayMarginType(row.marginTypeLabel, state.marginViewMode,
                                                                             row.allowedMarginTypeLabel)
                                : TradeMarginSettingsUtil::normalizeMarginTypeLabel(row.marginTypeLabel));
        // Both arrays follow the order of RowWidgets::cells; a changed order would put a value or
        // a hint under the wrong heading.
        const double values[4] = {row.intradayMarginPercentage, row.intradayMarginAmount,
                                  row.carryForwardMarginPercentage, row.carryForwardMarginAmount};
        const std::optional<QString> hints[4] = {row.parentMarginPctHint(), row.parentMarginAmtHint(),
                                                 row.parentCfMarginPctHint(), row.parentCfMarginAmtHint()};
        for (int k = 0; k < 4; ++k) {
            r->cells[k]->setVisible(k % 2 == 0 ? pct : amt);
            r->cells[k]->setPlaceholderText(hints[k].value_or(QString()));
            // A cell being typed into keeps its text: the holder's value follows it.
            UserSettingsCellEditors::show(r->cells[k], userTradeMarginCellText(values[k]));
        }
        m_listLayout->insertWidget(at++, r->row);
        r->row->show();
    }
    // The loading text is set after the empty texts and replaces them, so an exchange whose
    // symbols are still on their way is not reported as having none.
    if (shown.isEmpty())
        m_note->setText(state.isInExchangeDetail ? QStringLiteral("No symbols found for the selected exchange.")
                                                 : QStringLiteral("No data found"));
    m_note->setVisible(shown.isEmpty());
    if (shown.isEmpty() && state.isLoadingDetail)
        m_note->setText(QStringLiteral("Loading..."));
}

// ---------------------------------------------------------------------------------------------
// Brk

struct UserBrokerageTab::RowWidgets {
    // Parent of the other widgets in this struct, as in the margin tab: deleting it invalidates
    // them all.
    QWidget* row = nullptr;
    QCheckBox* check = nullptr;
    // Set for an exchange row and null for a symbol row; `name` is the other way round.
    QPushButton* link = nullptr;
    QLabel* name = nullptr;
    // Shows the applied status and is also the button that removes it. `notApplied` is the label
    // in its place, and renderRows() shows one of the two at most.
    QPushButton* applied = nullptr;
    QLabel* notApplied = nullptr;
    QLabel* type = nullptr;
    QLineEdit* turnover = nullptr;
    QLineEdit* lot = nullptr;
};

// Follows the margin tab's order: widgets first, then the connection, then the load and a first
// render.
UserBrokerageTab::UserBrokerageTab(std::shared_ptr<UserBrokerageBloc> bloc, const User& user, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_user(user) {
    setObjectName(QStringLiteral("user_brokerage_tab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_back = new QWidget(this);
    auto* back = new QHBoxLayout(m_back);
    back->setContentsMargins(0, 0, 0, 0);
    auto* backButton = settingsLinkButton(QStringLiteral("\u2190"), m_back);
    backButton->setObjectName(QStringLiteral("brk_back"));
    m_backLabel = settingsTabText(QString(), m_back);
    back->addWidget(backButton);
    back->addWidget(m_backLabel);
    back->addStretch();
    // The reset only queues work, so it makes no difference that it is called before the event is
    // sent; the rows are rebuilt after this handler.
    connect(backButton, &QPushButton::clicked, this, [this] {
        scheduleReset();
        m_bloc->add(CloseBrokerageExchangeDetail{});
    });
    m_layout->addWidget(m_back);

    m_toolbar = new QWidget(this);
    auto* rows = new QVBoxLayout(m_toolbar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    m_modes = new QWidget(m_toolbar);
    new QHBoxLayout(m_modes);
    m_modes->layout()->setContentsMargins(0, 0, 0, 0);
    first->addWidget(m_modes);
    first->addStretch();
    m_count = settingsTabText(QString(), m_toolbar);
    m_count->setObjectName(QStringLiteral("brk_count"));
    first->addWidget(m_count);
    m_search = new QLineEdit(m_toolbar);
    m_search->setObjectName(QStringLiteral("brk_search"));
    m_search->setFixedWidth(200);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text.trimmed().toLower();
        render();
    });
    first->addWidget(m_search);
    rows->addLayout(first);
    auto* second = new QHBoxLayout;
    second->addWidget(settingsTabText(QStringLiteral("Amount for selected"), m_toolbar));
    m_bulkTurnover = settingsBulkField(QStringLiteral("brk_bulk_turnover"), QStringLiteral("Turnover Rs"), m_toolbar);
    m_bulkLot = settingsBulkField(QStringLiteral("brk_bulk_lot"), QStringLiteral("Lot amount"), m_toolbar);
    second->addWidget(m_bulkTurnover);
    second->addWidget(m_bulkLot);
    m_undo = new CustomOutlinedActionButton({.text = QStringLiteral("Undo"), .width = 88, .height = 36}, m_toolbar);
    m_undo->setObjectName(QStringLiteral("brk_undo"));
    connect(m_undo, &QAbstractButton::clicked, this, &UserBrokerageTab::undo);
    m_apply = new CustomActionButton(
        {.text = QStringLiteral("Apply"), .width = 110, .height = 36, .loadingText = QStringLiteral("Applying...")},
        m_toolbar);
    m_apply->setObjectName(QStringLiteral("brk_apply"));
    connect(m_apply, &QAbstractButton::clicked, this, &UserBrokerageTab::apply);
    second->addWidget(m_undo);
    second->addWidget(m_apply);
    second->addStretch();
    rows->addLayout(second);
    m_layout->addWidget(m_toolbar);

    m_note = settingsTabText(QStringLiteral("Loading..."), this);
    m_note->setObjectName(QStringLiteral("brk_note"));
    m_note->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_note, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("brk_rows"));
    scroll->setMinimumHeight(360); // the dialog sizes its tab to what the tab asks for
    scroll->setWidgetResizable(true);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_all = new QCheckBox(m_list);
    m_all->setObjectName(QStringLiteral("brk_select_all"));
    // Rows that cannot be selected are left out of the list of ids, matching their disabled boxes.
    // Only the searched rows are covered.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) {
        const UserBrokerageLoaded* state = m_bloc->loaded();
        if (!state)
            return;
        QStringList ids;
        for (const UserBrokerageSetting& row : shownRows())
            if (state->canSelectRow(row))
                ids << row.id;
        m_bloc->add(ToggleAllBrokerageRows{ids, on});
    });
    // Five columns here, and their widths have to equal the fixed widths set in rowWidgets().
    m_listLayout->addWidget(settingsHeaderRow(m_all, m_heads, {160, 200, 120, 160, 160}, m_list));
    m_listLayout->addStretch();
    scroll->setWidget(m_list);
    m_layout->addWidget(scroll, 1);

    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserBrokerageTab::render);
    m_bloc->add(LoadUserBrokerage{user.id, user.type});
    render();
}

UserBrokerageTab::~UserBrokerageTab() {
    m_bloc->close();
    qDeleteAll(m_rows); // the row widgets themselves go with the list
}

// Same role as in the margin tab: the one source for what is drawn and for what select-all covers.
QList<UserBrokerageSetting> UserBrokerageTab::shownRows() const {
    const UserBrokerageLoaded* state = m_bloc->loaded();
    if (!state)
        return {};
    if (m_query.isEmpty())
        return state->filteredSettings;
    QList<UserBrokerageSetting> out;
    for (const UserBrokerageSetting& row : state->filteredSettings) {
        // A symbol row without a name is treated as an empty name, so it is listed while the
        // search is empty and is not found by any search text.
        const QString name = state->selectedExchangeDetail ? row.symbolName.value_or(QString()) : row.exchangeName;
        if (name.toLower().contains(m_query))
            out.append(row);
    }
    return out;
}

void UserBrokerageTab::clearBulk() {
    m_bulkTurnover->clear();
    m_bulkLot->clear();
}

// Works like the margin tab's reset: one rebuild per event loop pass, skipped while the tab is
// hidden, and deferred because buttons inside the rows ask for it.
void UserBrokerageTab::scheduleReset() {
    if (m_resetPending)
        return;
    m_resetPending = true;
    QPointer<UserBrokerageTab> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_resetPending = false;
        if (!self->isVisible())
            return;
        // Focus is taken from a cell while that cell still exists, so Qt does not have to move it
        // off a widget being deleted.
        settingsTabDropFocus(self);
        for (RowWidgets* r : std::as_const(self->m_rows)) {
            delete r->row;
            delete r;
        }
        self->m_rows.clear();
        self->m_editors.clear();
        self->render();
    });
}

// Unlike the margin tab it makes no check of the values or the parent's floors; it passes the bulk
// entries on as text and leaves their reading to the bloc.
void UserBrokerageTab::apply() {
    const UserBrokerageLoaded* state = m_bloc->loaded();
    if (!state || state->isUpdating)
        return;
    if (!state->hasTableSelection()) {
        AppToast::show(this, {.message = kSelectItemsMessage, .tone = SnackBarTone::warning});
        return;
    }
    settingsTabDropFocus(this);
    // The mode names are compared as exact text, here and in render() and renderRows(), so a
    // renamed mode has to change in all three.
    const bool turnover = state->viewMode == u"Turnover Wise" || state->viewMode == u"Both";
    const bool lot = state->viewMode == u"Lot Wise" || state->viewMode == u"Both";
    // A field the mode hides is read as empty. An empty text leaves the event's value unset, so
    // "no entry" stays distinct from "0".
    const QString turnoverText = turnover ? m_bulkTurnover->text().trimmed() : QString();
    const QString lotText = lot ? m_bulkLot->text().trimmed() : QString();
    ApplyBrokerageSettings event;
    if (!turnoverText.isEmpty())
        event.bulkTurnover = turnoverText;
    if (!lotText.isEmpty())
        event.bulkLot = lotText;
    if (state->isClientUserDetailsFlow()) {
        m_bloc->add(std::move(event));
        return;
    }
    // Weak for the same reason as in the margin tab: the answer may come after the tab has closed
    // the bloc or let it go.
    std::weak_ptr<UserBrokerageBloc> holder = m_bloc;
    ConfirmActionDialog::show(
        this, userBrokerageConfirmMessage(state->viewMode),
        [holder, event] {
            if (auto bloc = holder.lock(); bloc && !bloc->isClosed())
                bloc->add(event);
        },
        QStringLiteral("Apply brokerage?"));
}

// Needs pending edits and no running update. The bulk texts go as well, and the cells are refilled
// from the values the bloc restores.
void UserBrokerageTab::undo() {
    const UserBrokerageLoaded* state = m_bloc->loaded();
    if (!state || !state->hasPendingEdits || state->isUpdating)
        return;
    settingsTabDropFocus(this);
    clearBulk();
    m_bloc->add(CancelBrokerageChanges{});
    scheduleReset();
}

// Handles four outcomes in order: a new error, a new success reading "applied", another new
// success or an update that ended without news, and nothing. The first that fits is the only one
// acted on.
void UserBrokerageTab::reactToMessages(const UserBrokerageLoaded& state) {
    const bool newError = state.actionError && (!m_wasLoaded || m_lastError != state.actionError);
    const bool newSuccess = state.actionSuccessMessage && (!m_wasLoaded || m_lastSuccess != state.actionSuccessMessage);
    // True in the one render where an update has just stopped. It must be worked out before
    // m_wasUpdating is overwritten below.
    const bool ended = m_wasUpdating && !state.isUpdating;
    m_lastError = state.actionError;
    m_lastSuccess = state.actionSuccessMessage;
    m_wasUpdating = state.isUpdating;
    if (newError) {
        AppToast::show(this, {.message = *state.actionError, .tone = SnackBarTone::error});
        m_bloc->add(ClearBrokerageActionMessage{});
    } else if (newSuccess && *state.actionSuccessMessage == u"applied") {
        settingsTabDropFocus(this);
        clearBulk();
        scheduleReset();
        AppToast::show(this, {.message = QStringLiteral("Brokerage updated for ") + m_user.userName + u'.',
                              .tone = SnackBarTone::success});
        m_bloc->add(ClearBrokerageActionMessage{});
    } else if (newSuccess || ended) {
        // No toast here: the cells are just rebuilt so that they show the values the state now
        // holds. The bulk texts are kept.
        settingsTabDropFocus(this);
        scheduleReset();
    }
}

// Also runs for each letter typed into the search, so it must stay cheap and must not disturb the
// cells; the cached rows and the mode key take care of that.
void UserBrokerageTab::render() {
    const UserBrokerageLoaded* state = m_bloc->loaded();
    m_back->setVisible(state && state->selectedExchangeDetail);
    m_toolbar->setVisible(state != nullptr);
    m_list->parentWidget()->parentWidget()->setVisible(state != nullptr);
    if (!state) {
        m_wasLoaded = false;
        m_note->setText(QStringLiteral("Loading..."));
        m_note->show();
        return;
    }
    m_backLabel->setText(QStringLiteral("Brokerage Settings (") + state->selectedExchangeDetail.value_or(QString()) +
                         u')');
    m_search->setPlaceholderText(state->selectedExchangeDetail ? QStringLiteral("Search symbol")
                                                               : QStringLiteral("Search exchange"));
    const QStringList modes = state->availableViewModes();
    // Same scheme as in the margin tab: the radio group is rebuilt only when the list of modes or
    // the chosen mode differs from what is on screen.
    const QString modeKey = modes.join(u'|') + u'#' + state->viewMode;
    if (modeKey != m_modeShown) {
        m_modeShown = modeKey;
        QLayout* box = m_modes->layout();
        while (QLayoutItem* item = box->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (!modes.isEmpty()) {
            QList<RadioOption> options;
            for (const QString& mode : modes)
                options.append({mode, mode});
            auto* group = new AppRadioGroup(options, state->viewMode, {}, m_modes);
            group->setObjectName(QStringLiteral("brk_view_modes"));
            connect(group, &AppRadioGroup::chosen, this, [this](const QVariant& value) {
                const UserBrokerageLoaded* now = m_bloc->loaded();
                // The state is read again at the time of the click, since the one seen when the
                // group was built may be long gone.
                if (!now || value.toString() == now->viewMode)
                    return;
                clearBulk();
                scheduleReset();
                m_bloc->add(ToggleBrokerageViewMode{value.toString()});
            });
            box->addWidget(group);
        }
    }
    const bool turnover = state->viewMode == u"Turnover Wise" || state->viewMode == u"Both";
    const bool lot = state->viewMode == u"Lot Wise" || state->viewMode == u"Both";
    m_bulkTurnover->setVisible(turnover);
    if (!turnover && !m_bulkTurnover->text().isEmpty())
        m_bulkTurnover->clear();
    m_bulkLot->setVisible(lot);
    if (!lot && !m_bulkLot->text().isEmpty())
        m_bulkLot->clear();
    m_apply->setLoading(state->isUpdating);
    m_undo->setVisible(state->hasPendingEdits && !state->isUpdating);
    // The order matters: reactToMessages() compares with m_wasLoaded as the previous render left
    // it, so the flag is raised last.
    renderRows(*state);
    reactToMessages(*state);
    m_wasLoaded = true;
}

// Builds a row once per level and id and returns the cached one afterwards. The exchange rows get
// a link that opens their symbols, the symbol rows a plain name.
UserBrokerageTab::RowWidgets* UserBrokerageTab::rowWidgets(const UserBrokerageSetting& row,
                                                           const UserBrokerageLoaded& state) {
    const bool symbolLevel = state.selectedExchangeDetail.has_value();
    // The level comes from the state and not from the row, so the key changes together with
    // selectedExchangeDetail.
    const QString rowKey = (symbolLevel ? QStringLiteral("sym:") : QStringLiteral("ex:")) + row.id;
    if (RowWidgets* existing = m_rows.value(rowKey))
        return existing;
    auto* r = new RowWidgets;
    r->row = new QWidget(m_list);
    r->row->setObjectName(QStringLiteral("brk_row_") + row.id);
    r->row->setFixedHeight(52);
    auto* line = new QHBoxLayout(r->row);
    line->setContentsMargins(4, 0, 4, 0);
    const QString id = row.id;
    r->check = new QCheckBox(r->row);
    r->check->setObjectName(QStringLiteral("brk_check_") + row.id);
    connect(r->check, &QCheckBox::clicked, this, [this, id](bool on) {
        m_bloc->add(ToggleBrokerageRowSelection{id, on});
    });
    line->addWidget(r->check);
    if (!symbolLevel) {
        r->link = settingsLinkButton(row.exchangeName + QStringLiteral(" \u203A"), r->row);
        r->link->setObjectName(QStringLiteral("brk_exchange_") + row.id);
        // Name and id are copied for the click handler, because `row` does not outlive the current
        // render.
        const QString name = row.exchangeName;
        const qint64 exchangeId = row.exchangeId;
        connect(r->link, &QPushButton::clicked, this, [this, name, exchangeId] {
            scheduleReset();
            m_bloc->add(SelectBrokerageExchangeDetail{name, exchangeId});
        });
        r->link->setFixedWidth(160);
        line->addWidget(r->link);
    } else {
        const QString symbol = row.symbolName.value_or(QString());
        r->name = settingsTabText(symbol.isEmpty() ? QStringLiteral("-") : symbol, r->row);
        r->name->setStyleSheet(QStringLiteral("font-weight:600;"));
        r->name->setFixedWidth(160);
        line->addWidget(r->name);
    }
    r->applied = new QPushButton(r->row);
    r->applied->setObjectName(QStringLiteral("brk_applied_") + row.id);
    r->applied->setFlat(true);
    // This button sits in a row that the reset will delete, which is possible only because the
    // reset waits until the click has been handled.
    connect(r->applied, &QPushButton::clicked, this, [this, id] {
        m_bloc->add(RemoveAppliedBrokerageRow{id});
        scheduleReset();
    });
    r->notApplied = settingsTabText(QStringLiteral("Brokerage Not Applied"), r->row);
    r->notApplied->setStyleSheet(
        QStringLiteral("color:%1;").arg(ThemePalette::of(this).role(VisualRole::negativeText).name()));
    auto* status = new QWidget(r->row);
    status->setFixedWidth(200);
    auto* statusBox = new QHBoxLayout(status);
    statusBox->setContentsMargins(0, 0, 0, 0);
    statusBox->addWidget(r->applied);
    statusBox->addWidget(r->notApplied);
    statusBox->addStretch();
    line->addWidget(status);
    r->type = settingsTabText(QString(), r->row);
    r->type->setFixedWidth(120);
    line->addWidget(r->type);
    const QString prefix = symbolLevel ? QStringLiteral("sym_") : QStringLiteral("ex_");
    r->turnover = m_editors.editor(prefix + QStringLiteral("to_") + row.id, r->row);
    r->lot = m_editors.editor(prefix + QStringLiteral("lo_") + row.id, r->row);
    for (QLineEdit* cell : {r->turnover, r->lot}) {
        cell->setFixedWidth(160);
        cell->setValidator(settingsNumberValidator(false, cell));
        // Worked out now and captured as a flag, so the handler needs no access to the row struct,
        // which a reset may have freed.
        const bool isTurnover = cell == r->turnover;
        QPointer<UserBrokerageTab> self = this;
        connect(cell, &QLineEdit::textEdited, this, [self, id, isTurnover](const QString& text) {
            // An edit that arrives while the tab is hidden is dropped.
            if (!self || !self->isVisible())
                return;
            bool ok = false;
            const double value = text.trimmed().toDouble(&ok);
            // One of the two rates is set and the other stays unset. Text that does not parse,
            // such as an emptied cell, is sent as 0.
            UpdateBrokerageRowValue event;
            event.rowId = id;
            (isTurnover ? event.turnoverWiseBrk : event.symbolWiseBrk) = ok ? value : 0;
            self->m_bloc->add(std::move(event));
        });
        line->addWidget(cell);
    }
    line->addStretch();
    m_rows.insert(rowKey, r);
    return r;
}

// Draws the rows shown at the current level. Selection, status and type are asked of the state for
// each row, so the rules for them stay in one place.
void UserBrokerageTab::renderRows(const UserBrokerageLoaded& state) {
    const QList<UserBrokerageSetting> shown = shownRows();
    const bool turnover = state.viewMode == u"Turnover Wise" || state.viewMode == u"Both";
    const bool lot = state.viewMode == u"Lot Wise" || state.viewMode == u"Both";
    m_heads[0]->setText(state.selectedExchangeDetail ? QStringLiteral("Symbol") : QStringLiteral("Exchange"));
    m_heads[1]->setText(QStringLiteral("Status"));
    m_heads[2]->setText(QStringLiteral("Type"));
    m_heads[3]->setText(QStringLiteral("Amount (Rs)"));
    m_heads[4]->setText(QStringLiteral("Lot (Amt.)"));
    m_heads[3]->setVisible(turnover);
    m_heads[4]->setVisible(lot);
    m_count->setText(QString::number(shown.size()) +
                     (shown.size() == 1 ? QStringLiteral(" record") : QStringLiteral(" records")));
    // `all` starts true and looks only at selectable rows, so `anySelectable` is needed to keep a
    // list without any from reading as fully selected. With three rows, two selectable and both
    // selected, the box is ticked.
    bool anySelectable = false;
    bool all = true;
    for (const UserBrokerageSetting& row : shown)
        if (state.canSelectRow(row)) {
            anySelectable = true;
            all = all && state.isRowSelected(row.id);
        }
    m_all->setEnabled(anySelectable);
    m_all->setChecked(anySelectable && all);
    for (RowWidgets* r : std::as_const(m_rows))
        r->row->hide();
    const ThemePalette palette = ThemePalette::of(this);
    const bool client = state.isClientUserDetailsFlow();
    int at = 1;
    for (const UserBrokerageSetting& row : shown) {
        RowWidgets* r = rowWidgets(row, state);
        const bool selectable = state.canSelectRow(row);
        // A row that may not be selected is drawn unselected, even if its id is still in the
        // selection.
        const bool selected = selectable && state.isRowSelected(row.id);
        r->check->setEnabled(selectable);
        r->check->setChecked(selected);
        r->row->setAutoFillBackground(selected);
        if (selected) {
            QPalette p = r->row->palette();
            p.setColor(QPalette::Window, palette.color(ColorRole::selectedFill));
            r->row->setPalette(p);
        }
        // A row whose rate lies below the parent's minimum does not count as applied. The "not
        // applied" label has a condition of its own, so a row can show neither.
        const bool applied = state.isRowAppliedOnView(row) && !state.isRowBelowParentMin(row);
        r->applied->setVisible(applied);
        if (applied)
            r->applied->setText(state.appliedStatusTextForRow(row));
        r->notApplied->setVisible(!applied && state.isNotAppliedForCurrentView(row.id));
        // For a client the current view mode stands in for the type, and the row's own type is
        // used only while that mode is blank.
        r->type->setText(client ? (state.viewMode.trimmed().isEmpty() ? row.brokerageType : state.viewMode)
                                : state.brokerageTypeLabelForRow(row));
        const std::optional<qint64> turnoverFloor = state.parentTurnoverMinForRow(row);
        const std::optional<qint64> lotFloor = state.parentLotMinForRow(row);
        r->turnover->setVisible(turnover);
        r->lot->setVisible(lot);
        r->turnover->setPlaceholderText(turnoverFloor ? QString::number(*turnoverFloor) : QString());
        r->lot->setPlaceholderText(lotFloor ? QString::number(*lotFloor) : QString());
        // The cell shows the rounded rate, so a stored 2.4 appears as "2"; the state keeps the
        // exact value unless the user types a new one.
        UserSettingsCellEditors::show(r->turnover, brokerageRateText(row.turnoverWiseBrk));
        UserSettingsCellEditors::show(r->lot, brokerageRateText(row.symbolWiseBrk));
        m_listLayout->insertWidget(at++, r->row);
        r->row->show();
    }
    // Loading is reported only while an exchange is open, where the symbols are fetched
    // separately. Otherwise an empty list, including a search without a match, reads as nothing to
    // show.
    if (shown.isEmpty())
        m_note->setText(state.isLoadingDetail && state.selectedExchangeDetail ? QStringLiteral("Loading...")
                                                                              : QStringLiteral("Nothing to show yet"));
    m_note->setVisible(shown.isEmpty());
}

} // namespace brakenvale
