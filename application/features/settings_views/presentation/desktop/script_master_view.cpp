/*
 * Shows the script master list with its filters, and for a master session also ticks and ban
 * switches, as a page or inside a dialog. The view changes no data itself: taps, typing and header
 * clicks become events for the bloc, and each new state comes back through stateChanged to render
 * and then react. Render sets the filter bar, placeholder and counter and passes the rows to
 * renderRows, which patches the table where the order is unchanged and rebuilds it otherwise.
 * React turns messages in the state into toasts. The cells share one flags object with the view,
 * which is updated in place.
 */
#include "features/settings_views/presentation/desktop/script_master_view.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/search_input_field.h"
#include "core/widgets/desktop/common/sideways_strip.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "core/widgets/desktop/table/view_table_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

namespace brakenvale::settings_views {

namespace {

constexpr double kSmvSwitchWidth = 44;
constexpr double kSmvSwitchHeight = 24;
// Sized against the switch height: (24 - 20) / 2 leaves an inset of 2 around the thumb.
constexpr double kSmvThumb = 20;

// The key becomes the column's id, which the cell builder compares to choose a cell's look and
// which the sort event carries to the bloc.
ViewTableColumn smvColumn(QLatin1StringView key, const char* title, double width, bool left = false) {
    ViewTableColumn c{.id = QString(key), .label = QLatin1String(title), .width = width};
    c.alignment = left ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
    return c;
}

// A text in a theme role's colour.
CellContent smvRoleText(const QString& text, VisualRole role) {
    // The colour is looked up while painting, from the dark flag passed in, so the cell does not
    // tie itself to one theme.
    CellContent cell = CellContent::customCell(
        [text, role](QPainter& p, const QRectF& r, bool dark) {
            p.save();
            p.setPen(ThemePalette(dark).role(role));
            p.drawText(r.adjusted(8, 0, -8, 0), int(Qt::AlignCenter), text);
            p.restore();
        },
        text);
    // Apart from the text, the role is all that shapes the drawing, so it is recorded as the
    // cell's look.
    cell.look = quint64(role);
    return cell;
}

// Used both for painting and for testing a tap, so the area that reacts is the area drawn. A cell
// 150 wide and 40 high gives a switch from x 53 to 97 and y 8 to 32.
QRectF smvSwitchRect(const QRectF& cell) {
    return QRectF(cell.center().x() - kSmvSwitchWidth / 2, cell.center().y() - kSmvSwitchHeight / 2, kSmvSwitchWidth,
                  kSmvSwitchHeight);
}

// The row's ban switch as the table paints it: accent when on, the divider's tone when off,
// faded while it takes no taps.
void smvPaintSwitch(QPainter& p, const QRectF& cell, bool on, bool enabled, bool dark) {
    const QRectF track = smvSwitchRect(cell);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(enabled ? 1.0 : 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(on ? ColorRole::accent : ColorRole::divider, dark));
    p.drawRoundedRect(track, kSmvSwitchHeight / 2, kSmvSwitchHeight / 2);
    const double inset = (kSmvSwitchHeight - kSmvThumb) / 2;
    // On a track from 0 to 44 the thumb starts at 44 - 2 - 20 = 22 when on and at 2 when off. This
    // relies on QRectF, whose right edge is exactly left plus width.
    const double x = on ? track.right() - inset - kSmvThumb : track.left() + inset;
    p.setBrush(themeColor(ColorRole::cardSurface, dark));
    p.drawEllipse(QRectF(x, track.top() + inset, kSmvThumb, kSmvThumb));
    p.restore();
}

// Gives the state itself or null, not a copy, so the pointer is good only as long as the state
// passed in.
const ScriptMasterState* smvLoaded(const ScriptMasterState& state) {
    return state.showsRows() ? &state : nullptr;
}

} // namespace

// Widgets and table come first, then the connections, then a first render, and the load event
// last, so that any state it brings finds everything in place.
ScriptMasterView::ScriptMasterView(std::shared_ptr<ScriptMasterBloc> bloc, bool masterSession, Place place,
                                   QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_master(masterSession), m_place(place) {
    setObjectName(QStringLiteral("scriptMasterView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(10);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("scriptMasterFilterBar"));
    auto* outer = new QHBoxLayout(m_bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    // The fields scroll sideways when the window is narrower than they are; "Reset" and "View"
    // after them stay whole, as on the list screens' filter bars.
    SidewaysStrip strip(m_bar, QStringLiteral("scriptMasterFilterScroller"));
    QHBoxLayout* bar = strip.row;
    m_exchange = new AppDropdown({.hint = QStringLiteral("Exchange"),
                                  .width = 200,
                                  .height = 35,
                                  .searchHint = QStringLiteral("Search & Add"),
                                  .label = QStringLiteral("Exchange"),
                                  .labelRole = ColorRole::secondaryText},
                                 m_bar);
    m_exchange->setObjectName(QStringLiteral("scriptMasterExchange"));
    bar->addWidget(m_exchange, 0, Qt::AlignBottom);
    CustomInputField* searchField = makeSearchInputField(200, m_bar);
    m_search = searchField->lineEdit();
    m_search->setObjectName(QStringLiteral("scriptMasterSearch"));
    bar->addWidget(searchField, 0, Qt::AlignBottom);
    // The bulk switch and the update button are made together or not at all, so render tests only
    // the switch before using either.
    if (m_master) {
        auto* label = new QLabel(QStringLiteral("Ban By Master - Bulk"), m_bar);
        bar->addWidget(label, 0, Qt::AlignBottom);
        m_bulkSwitch = new AppSwitch(false, {}, m_bar);
        m_bulkSwitch->setObjectName(QStringLiteral("scriptMasterBulkSwitch"));
        bar->addWidget(m_bulkSwitch, 0, Qt::AlignBottom);
        m_update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 35}, m_bar);
        m_update->setObjectName(QStringLiteral("scriptMasterUpdate"));
        bar->addWidget(m_update, 0, Qt::AlignBottom);
        // Flipping the switch only remembers the choice in m_bulkBan; nothing is sent until the
        // update is confirmed.
        connect(m_bulkSwitch, &AppSwitch::changed, this, [this](bool value) {
            m_bulkBan = value;
            m_bulkSwitch->setValue(value);
        });
        connect(m_update, &QAbstractButton::clicked, this, [this] { bulkUpdate(); });
    }
    bar->addStretch(1);
    strip.finish();
    outer->addWidget(strip.scroller, 1, Qt::AlignTop);
    QPointer<ScriptMasterView> self(this);
    m_viewReset = new ViewResetButtons(
        {.onReset =
             [self] {
                 if (!self)
                     return;
                 // Clearing the field sends a draft filter event through textChanged, so the reset
                 // is added after it and has the last word.
                 self->m_search->clear();
                 self->m_bloc->add(ResetScriptMasterFiltersEvent{});
             },
         .onView =
             [self] {
                 // The filters applied are the drafts held in the state, which the dropdown and
                 // the search field have already sent there; the widgets are not read here.
                 if (const ScriptMasterState* s = self ? self->m_bloc->loaded() : nullptr)
                     self->m_bloc->add(ApplyScriptMasterFiltersEvent{s->selectedExchange, s->selectedSymbol});
             }},
        m_bar);
    outer->addWidget(m_viewReset, 0, Qt::AlignTop);
    column->addWidget(m_bar);

    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
    m_count->setObjectName(QStringLiteral("scriptMasterRecordCount"));
    column->addWidget(m_count, 0, Qt::AlignLeft);
    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("scriptMasterPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setTextFormat(Qt::PlainText);
    column->addWidget(m_placeholder, 1);

    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No script masters found");
    options.stretchColumns = true;
    options.showRowDividers = true;
    // The view does not sort: the order comes back with the next state, and renderRows then sets
    // the header's sort mark from it.
    options.onSort = [self](const QString& columnId, bool ascending) {
        if (self)
            self->m_bloc->add(SortScriptsByColumnEvent{columnId, ascending});
    };
    // A click, or the arrow keys reaching a row: a master ticks or unticks it, then it is chosen.
    options.onRowTap = [self](int index) {
        // The index counts the rows last given to the table, so it is checked against m_shownStore
        // and not against a newer state.
        if (!self || !self->m_shownStore || index < 0 || index >= self->m_shownStore->shown().size())
            return;
        // The id is copied out first, because an event added below may lead to a new state that
        // replaces the stored rows.
        const QString id = self->m_shownStore->shown().at(index).id;
        const ScriptMasterState* s = self->m_bloc->loaded();
        // While a ban update is running the tap still chooses the row but leaves the ticks alone.
        if (self->m_master && s && self->ticksEnabled(*s))
            self->toggleTick(id);
        self->m_bloc->add(SelectScriptEvent{id});
    };
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("scriptMasterTable"));
    m_table->setColumns(columns());
    column->addWidget(m_table, 1);

    connect(m_exchange, &AppDropdown::changed, this, [this](const QString& value) {
        const ScriptMasterState* s = m_bloc->loaded();
        const QString chosen = value.trimmed();
        // A blank choice sends neither exchange nor symbol and sets the third field to mark the
        // clearing; another choice carries the symbol draft along so that it is not lost.
        if (chosen.isEmpty())
            m_bloc->add(UpdateScriptMasterDraftFiltersEvent{std::nullopt, std::nullopt, true, false});
        else
            m_bloc->add(
                UpdateScriptMasterDraftFiltersEvent{chosen, s ? s->selectedSymbol : std::nullopt, false, false});
    });
    // Runs at each change of the text. The trimmed text goes out with the current exchange, and
    // the last field marks a search that has become empty.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        const ScriptMasterState* s = m_bloc->loaded();
        const QString trimmed = text.trimmed();
        m_bloc->add(UpdateScriptMasterDraftFiltersEvent{s ? s->selectedExchange : std::nullopt, trimmed, false,
                                                        trimmed.isEmpty()});
    });
    connect(m_bloc.get(), &ScriptMasterBloc::stateChanged, this, [this] {
        // The old state is copied and m_previous moved on before anything is drawn, so if react
        // adds an event that signals again at once, that inner call already compares with this
        // state.
        const ScriptMasterState previous = m_previous;
        m_previous = m_bloc->state();
        render();
        react(previous);
    });
    // The bloc may hold rows already, so its present state is drawn at once instead of waiting for
    // the first signal.
    m_previous = m_bloc->state();
    render();
    m_bloc->add(LoadScriptMastersEvent{});
}

void ScriptMasterView::showDialog(QWidget* context, std::shared_ptr<ScriptMasterBloc> bloc, bool masterSession) {
    CommonDialogOptions options;
    options.title = QStringLiteral("Script Master");
    options.width = 960;
    options.height = 750;
    options.showButtons = false;
    options.scrollable = false;
    options.duplicateKey = QStringLiteral("script_master");
    options.preventDuplicate = true;
    options.contentBuilder = [bloc, masterSession](std::function<void()>) -> QWidget* {
        // The bloc is closed when this view is destroyed, so the one passed in should belong to
        // this dialog alone. The connection's copy of the pointer keeps it alive until then.
        auto* view = new ScriptMasterView(bloc, masterSession, Place::dialog);
        // The holder lives as long as the dialog's content.
        QObject::connect(view, &QObject::destroyed, bloc.get(), [bloc] { bloc->close(); });
        return view;
    };
    CommonDialog::show(context, std::move(options));
}

// False while a bulk update or the update of a single row is running. Ticking rows, ticking all
// and starting a bulk update ask this first, so the selection stays put under a running update.
bool ScriptMasterView::ticksEnabled(const ScriptMasterState& s) const {
    return !s.isBulkMasterBanUpdating && !s.masterBanUpdatingId;
}

void ScriptMasterView::toggleTick(const QString& id) {
    const ScriptMasterState* s = m_bloc->loaded();
    if (!s)
        return;
    QSet<QString> ids = s->selectedScriptIds;
    // Works on a copy of the set, where remove tells whether the id was there: with a and b
    // ticked, b leaves only a, while c gives a, b and c.
    if (!ids.remove(id))
        ids.insert(id);
    m_bloc->add(UpdateScriptMasterSelectionEvent{ids});
}

void ScriptMasterView::bulkUpdate() {
    const ScriptMasterState* s = m_bloc->loaded();
    if (!s || !ticksEnabled(*s))
        return;
    // With nothing ticked a toast says what to do, and the confirmation is not opened.
    if (s->selectedScriptIds.isEmpty()) {
        AppToast::show(
            this, {.message = QStringLiteral("Select one or more symbols in the table"), .tone = SnackBarTone::error});
        return;
    }
    QPointer<ScriptMasterView> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self] {
        // Sent only after confirmation, with the switch's value at that moment. The event names no
        // rows; the ticks were already sent to the bloc as its selection.
        if (self)
            self->m_bloc->add(BulkToggleScriptMasterBanEvent{self->m_bulkBan});
    });
}

QList<ViewTableColumn> ScriptMasterView::columns() const {
    QList<ViewTableColumn> out;
    ViewTableColumn symbol = smvColumn(ScriptMasterColumn::symbol, "SYMBOL", m_master ? 200 : 160, true);
    if (m_master) {
        // The header's functions live on in the table after this method returns, so they reach the
        // view through a guarded pointer and read the state anew at each paint or tap.
        QPointer<const ScriptMasterView> self(this);
        auto allTicked = [self] {
            const ScriptMasterState* s = self ? self->m_bloc->loaded() : nullptr;
            // Comparing the counts first avoids the scan in most cases. The scan is still needed,
            // as ticks on a and b match rows a and c in number but not in content. An empty list
            // does not count as all ticked.
            if (!s || s->filteredScripts().isEmpty() || s->selectedScriptIds.size() != s->filteredScripts().size())
                return false;
            for (const ScriptMaster& row : s->filteredScripts())
                if (!s->selectedScriptIds.contains(row.id))
                    return false;
            return true;
        };
        HeaderContent header;
        // Painting reads the ticks itself, so a changed selection shows only after the header is
        // repainted; renderRows asks for that.
        header.paint = [allTicked](QPainter& p, const QRectF& cell, bool dark) {
            const QRectF box(cell.left() + 8, cell.center().y() - TableSelectionCheckbox::kSize / 2,
                             TableSelectionCheckbox::kSize, TableSelectionCheckbox::kSize);
            TableSelectionCheckbox::paintOnHeader(p, box, allTicked() ? 1.0 : 0.0, dark);
            p.save();
            p.setPen(themeColor(ColorRole::onAccent, dark));
            // Starts the title after the box: 8 of margin, the box, then 8 of gap, the same
            // offsets as in the symbol cells below it.
            p.drawText(cell.adjusted(8 + TableSelectionCheckbox::kSize + 8, 0, 0, 0),
                       int(Qt::AlignLeft | Qt::AlignVCenter), QStringLiteral("SYMBOL"));
            p.restore();
        };
        // This method is const, but a tap on the header has to add an event, hence the writable
        // pointer.
        ScriptMasterView* mutableSelf = const_cast<ScriptMasterView*>(this);
        QPointer<ScriptMasterView> writable(mutableSelf);
        header.onTap = [writable, allTicked] {
            const ScriptMasterState* s = writable ? writable->m_bloc->loaded() : nullptr;
            if (!s || !writable->ticksEnabled(*s))
                return;
            // Starts from an empty set: when all rows are ticked it is sent empty and unticks
            // them, otherwise it is filled with the rows on show, which also drops ticks on rows
            // no longer among them.
            QSet<QString> ids;
            if (!allTicked())
                for (const ScriptMaster& row : s->filteredScripts())
                    ids.insert(row.id);
            writable->m_bloc->add(UpdateScriptMasterSelectionEvent{ids});
        };
        symbol.headerContent = header;
    }
    out << symbol << smvColumn(ScriptMasterColumn::exchange, "EXCH", 100)
        << smvColumn(ScriptMasterColumn::expiryDate, "EXPIRY DATE", 120)
        << smvColumn(ScriptMasterColumn::tradeAttribute, "TRADE ATTR.", 120)
        << smvColumn(ScriptMasterColumn::allowTrade, "ALLOW TRADE", 120);
    if (m_master)
        out << smvColumn(ScriptMasterColumn::bannedByMaster, "BANNED BY MASTER", 150);
    return out;
}

// Puts the whole state on the widgets. Without a loaded state the bar, counter and table are
// hidden and the method ends early, leaving the rows last given to the table untouched.
void ScriptMasterView::render() {
    const ScriptMasterState& state = m_bloc->state();
    const ScriptMasterState* s = smvLoaded(state);
    m_bar->setVisible(s != nullptr);
    QString placeholder;
    // The order decides which text wins: a running load comes before a failure, and the hint to
    // choose an exchange appears only when neither applies.
    if (state.status == LoadStatus::initial || state.status == LoadStatus::loading || (s && s->isLoading))
        placeholder = QStringLiteral("Loading...");
    else if (state.status == LoadStatus::failure)
        placeholder = QStringLiteral("Nothing to show yet");
    else if (s && !s->showTable)
        // No rows are read before an exchange is applied: say how to get them, not that there are none.
        placeholder = QStringLiteral("Select Exchange, then click View to see script masters");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    // The table needs both loaded rows and an empty placeholder, so the two never share the space.
    m_table->setVisible(s && placeholder.isEmpty());
    m_count->setVisible(s != nullptr);
    if (!s)
        return;
    m_exchange->setItems(s->exchanges);
    m_exchange->setValue(s->selectedExchange);
    // The search field takes the state's text once; later it only follows a clearing.
    const QString symbol = s->selectedSymbol.value_or(QString());
    // Writing the state's text back at each render would disturb typing: the draft is trimmed, so
    // a space typed after a word would vanish before the next word.
    if (!m_searchTaken) {
        m_searchTaken = true;
        if (!symbol.isEmpty() && symbol != m_search->text()) {
            // The text comes from the state, so the field is kept from sending it back as a new
            // draft.
            const QSignalBlocker quiet(m_search);
            m_search->setText(symbol);
        }
    } else if (symbol.isEmpty() && !m_search->text().isEmpty()) {
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    const bool busy = !ticksEnabled(*s);
    if (m_bulkSwitch) {
        m_bulkSwitch->setSwitchEnabled(!busy);
        m_update->setLoading(s->isBulkMasterBanUpdating);
    }
    m_viewReset->setLoading(s->isLoading);
    m_count->setCount(s->totalRecords);
    renderRows(*s);
}

// Brings the table to the state's rows by one of two ways: replacing single rows, which keeps the
// table's row source, or building a new source with new cell functions.
void ScriptMasterView::renderRows(const ScriptMasterState& s) {
    ScriptMasterCellFlags flags{s.selectedScriptIds, ticksEnabled(s), s.isBulkMasterBanUpdating, s.masterBanUpdatingId};
    // The rows on show in the same order: only changed rows are replaced and repainted, and a
    // change of the tick or in-flight flags repaints what is on screen. Patches of the rows on
    // show name their positions (a ban toggle costs the same at any length); other rows in the
    // same order are compared row by row.
    const QList<ScriptMaster>& shown = s.filteredScripts();
    // No value means that the changed positions are not known; an empty list means that the order
    // is the same and no row differs.
    std::optional<QList<int>> patched;
    // A revision has meaning only within its own store, so the positions are asked for only when
    // the state still holds the store last shown.
    if (m_rows && s.rows == m_shownStore)
        patched = s.rows->shownPatchedSince(m_shownRevision);
    bool sameOrder = patched.has_value();
    if (!sameOrder && m_rows && m_shownStore) {
        const QList<ScriptMaster>& before = m_shownStore->shown();
        // Rows a, b, c with a change in b give the single position 1, while a, c, b differs in
        // order and leads to a rebuild. An empty table is not taken as unchanged, so the first
        // rows get a full build.
        sameOrder = shown.size() == before.size() && !before.isEmpty();
        for (qsizetype i = 0; sameOrder && i < before.size(); ++i)
            sameOrder = shown.at(i).id == before.at(i).id;
        if (sameOrder) {
            patched = QList<int>();
            for (qsizetype i = 0; i < before.size(); ++i)
                if (!(shown.at(i) == before.at(i)))
                    patched->append(int(i));
        }
    }
    if (sameOrder) {
        QList<int> changed;
        for (const int i : *patched) {
            m_rows->replaceRow(i, shown.at(i));
            changed.append(i);
        }
        // Store and revision move on together, as the next patches are counted from this pair.
        m_shownStore = s.rows;
        m_shownRevision = s.rows->revision();
        // Compared before the flags are overwritten. They are then replaced inside the shared
        // object and not by a new pointer, since the cell builder holds that same object and would
        // otherwise go on reading old ticks.
        const bool flagsChanged = !(flags == *m_flags);
        *m_flags = std::move(flags);
        if (!changed.isEmpty())
            m_table->updateRows(changed);
        if (flagsChanged) {
            // A tick or a running update can change cells in rows whose data is the same, so the
            // visible area is repainted as a whole, and the header for its own box.
            m_table->view().viewport()->update();
            m_table->header().update();
        }
        m_table->setExternalSort(s.sortColumn, s.sortAscending);
        return;
    }
    // Each rebuild gets a new number, which goes to the table with the rows; the patching way
    // above leaves it as it is.
    ++m_generation;
    m_shownStore = s.rows;
    m_shownRevision = s.rows->revision();
    *m_flags = std::move(flags);
    QPointer<ScriptMasterView> self(this);
    const bool master = m_master;
    // Shares the view's flags object, read-only, so later changes made in place reach cells built
    // afterwards.
    const std::shared_ptr<const ScriptMasterCellFlags> look = m_flags;
    TableRows<ScriptMaster>::Functions f;
    f.rowKey = [](const ScriptMaster& r) { return r.id; };
    f.cellBuilder = [self, master, look](const ScriptMaster& r, const ViewTableColumn& c) -> CellContent {
        const QString& k = c.id;
        const QString text = scriptMasterCellText(r, k);
        if (k == ScriptMasterColumn::symbol) {
            if (!master) {
                CellContent cell = CellContent::textCell(text);
                cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                return cell;
            }
            // Both flags are read when the cell is built and copied into its paint function, so a
            // finished cell keeps its look until it is built again.
            const bool on = look->ticked.contains(r.id);
            const bool ticksOn = look->ticksOn;
            CellContent cell = CellContent::customCell(
                [text, on, ticksOn](QPainter& p, const QRectF& cell, bool dark) {
                    const QRectF box(cell.left() + 8, cell.center().y() - TableSelectionCheckbox::kSize / 2,
                                     TableSelectionCheckbox::kSize, TableSelectionCheckbox::kSize);
                    // Only the box fades while ticks are off; the painter is restored before the
                    // name is drawn at full strength.
                    p.save();
                    p.setOpacity(ticksOn ? 1.0 : 0.45);
                    TableSelectionCheckbox::paint(p, box, on ? 1.0 : 0.0, dark);
                    p.restore();
                    p.save();
                    p.setPen(themeColor(ColorRole::cellText, dark));
                    p.drawText(cell.adjusted(8 + TableSelectionCheckbox::kSize + 8, 0, -8, 0),
                               int(Qt::AlignLeft | Qt::AlignVCenter), text);
                    p.restore();
                },
                text);
            // Packs both flags into one number: ticked and enabled gives 3, ticked during an
            // update gives 1, and neither gives 0.
            cell.look = (on ? 1 : 0) | (ticksOn ? 2 : 0);
            return cell;
        }
        // Case and outer spaces do not matter, so " Full " takes the accent colour; any other
        // text, an empty one included, takes the negative colour.
        if (k == ScriptMasterColumn::tradeAttribute)
            return smvRoleText(text, r.tradeAttribute.trimmed().toLower() == u"full" ? VisualRole::accentText
                                                                                     : VisualRole::negative);
        if (k == ScriptMasterColumn::allowTrade)
            return smvRoleText(text, r.allowTrade ? VisualRole::accentText : VisualRole::negative);
        if (k == ScriptMasterColumn::bannedByMaster) {
            const bool on = r.isMasterBanned();
            // A bulk update disables the switch of each row, a single update only that of the row
            // concerned, whereas the ticks are off during both.
            const bool enabled = !look->bulkBusy && look->updating != r.id;
            CellContent cell =
                CellContent::customCell([on, enabled](QPainter& p, const QRectF& cell,
                                                      bool dark) { smvPaintSwitch(p, cell, on, enabled, dark); },
                                        on ? QStringLiteral("Yes") : QStringLiteral("No"));
            cell.look = (on ? 1 : 0) | (enabled ? 2 : 0);
            // The switch's area swallows the tap: it never chooses the row.
            const QString id = r.id;
            // The tap comes relative to the cell's corner, so the switch's place is worked out
            // from the origin and the size. The event asks for the opposite of the value the cell
            // was built with; while disabled it sends nothing.
            cell.onTapAt = [self, id, on, enabled](QPointF at, QSizeF size) {
                if (self && enabled && smvSwitchRect(QRectF(QPointF(0, 0), size)).contains(at))
                    self->m_bloc->add(ToggleScriptMasterBanEvent{id, !on});
            };
            cell.keyParts = [](QSizeF size) { return QList<QRectF>{smvSwitchRect(QRectF(QPointF(0, 0), size))}; };
            return cell;
        }
        CellContent cell = CellContent::textCell(text);
        cell.alignment = Qt::AlignCenter;
        return cell;
    };
    // The rows are copied into the table's own source, so replaceRow can later change one of them
    // without touching the state's list.
    m_rows =
        std::make_shared<TableRows<ScriptMaster>>(std::vector<ScriptMaster>(shown.begin(), shown.end()), std::move(f));
    m_table->setRows(m_rows, m_generation);
    m_table->setExternalSort(s.sortColumn, s.sortAscending);
    m_table->header().update();
}

// Turns what the new state reports into toasts, after render has drawn it. The previous state is
// needed only by the dialog, to notice a feedback it has already shown.
void ScriptMasterView::react(const ScriptMasterState& previous) {
    const ScriptMasterState& state = m_bloc->state();
    const ScriptMasterState* s = smvLoaded(state);
    // Export and load failure toasts belong to the page alone; in the dialog a failure shows only
    // as the placeholder text.
    if (m_place == Place::page) {
        if (state.exportSuccess)
            AppToast::show(this, {.message = state.exportSuccess->message, .tone = SnackBarTone::success});
        else if (state.status == LoadStatus::failure)
            AppToast::show(this, {.message = state.errorMessage.value_or(QString()), .tone = SnackBarTone::error});
    }
    if (!s || !s->feedbackMessage || s->feedbackMessage->isEmpty())
        return;
    // The dialog shows a feedback once; the page shows every loaded state's feedback and clears it.
    if (m_place == Place::dialog) {
        const ScriptMasterState* before = smvLoaded(previous);
        // The same feedback as in the state before is neither shown nor cleared again.
        if (before && before->feedbackMessage == s->feedbackMessage)
            return;
    }
    AppToast::show(this, {.message = *s->feedbackMessage,
                          .tone = s->feedbackIsSuccess ? SnackBarTone::success : SnackBarTone::error});
    // Clearing it after the toast keeps the next state, such as one after a tick, from bringing
    // the same message up again.
    m_bloc->add(ClearScriptMasterFeedbackEvent{});
}

} // namespace brakenvale::settings_views
