/*
 * Runs the settings screen: a tab bar over one live tab, which is replaced when another is chosen.
 * A tab loads the settings of one alert type, groups them by exchange, and shows either that list
 * or the settings of one exchange, with editors laid over the cells. What the user types goes into
 * rows kept by setting id, and a save builds its payloads from them. A successful save, delete or
 * import ends in a reload with the filters last applied. The coroutines hold the tab by QPointer
 * and check it after an await before touching it again, as the tab may be destroyed meanwhile.
 */
#include "features/surveillance/presentation/desktop/surveillance_settings_page.h"

#include "core/export/export_file_saver.h"
#include "core/network/acting_form.h"
#include "core/state/request_generation.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/surveillance/presentation/desktop/surveillance_alerts_page.h"
#include "features/surveillance/presentation/desktop/surveillance_setting_dialogs.h"
#include "features/surveillance/presentation/desktop/surveillance_settings_columns.h"
#include "features/surveillance/presentation/surveillance_setting_fields.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale::surveillance {

namespace {

// One tab: the settings of one alert type.
class SettingsTypeTab : public QWidget {
public:
    // Builds the widgets first, then the column callbacks, the tables and their editors, and
    // starts the first load last. The later steps use the pointers set by the earlier ones, so the
    // order matters.
    SettingsTypeTab(SurveillanceSettingsTabInfo info, SurveillanceSettingsServices services, QWidget* parent)
        : QWidget(parent), m_info(std::move(info)), m_services(std::move(services)), m_loads(this) {
        // The page finds the tab to replace by this name, so the two strings must stay the same.
        setObjectName(QStringLiteral("surveillance_settings_tab"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 0);
        // The way back from an exchange's detail: an arrow and "<Type> Settings (<exchange>)".
        m_back = new QWidget(this);
        auto* backRow = new QHBoxLayout(m_back);
        backRow->setContentsMargins(0, 0, 0, 0);
        auto* arrow = new QPushButton(AppFonts::iconText(IconGlyph(0xE5C4)), m_back); // arrow_back
        arrow->setFont(AppFonts::iconFont(18));
        arrow->setFlat(true);
        arrow->setAccessibleName(QStringLiteral("Back"));
        m_backText = new QPushButton(m_back);
        m_backText->setObjectName(QStringLiteral("surveillance_settings_back"));
        m_backText->setFlat(true);
        backRow->addWidget(arrow);
        backRow->addWidget(m_backText);
        backRow->addStretch();
        connect(arrow, &QPushButton::clicked, this, [this] { closeDetail(); });
        connect(m_backText, &QPushButton::clicked, this, [this] { closeDetail(); });
        // A tab opens on the exchange list, where there is nothing to go back to; openDetail()
        // shows this row.
        m_back->hide();
        column->addWidget(m_back);
        auto* toolbar = new QHBoxLayout;
        ScreenFilterBarOptions bar;
        bar.dateRange = false;
        bar.fields = exchangeSymbolFilterFields(180);
        m_bar = new ScreenFilterBar(bar, this);
        // The option feed is optional. Without it `m_feed` stays null, and openAdd() passes an
        // empty option list.
        if (m_services.screens.filterOptions)
            m_feed = m_services.screens.filterOptions->attach(m_bar, BookFilterUsers::own);
        connect(m_bar, &ScreenFilterBar::viewRequested, this, [this] { load(m_bar->filters()); });
        // Reset loads with empty filters at once instead of waiting for the user to press view.
        connect(m_bar, &ScreenFilterBar::resetRequested, this, [this] {
            m_bar->resetToDefaults();
            load(ScreenFilters{});
        });
        toolbar->addWidget(m_bar, 1);
        // Takes the bar's place, with the same stretch of 1, while a detail hides the bar. Without
        // it the buttons would lose the stretch that holds them to the right.
        m_barSpace = new QWidget(this);
        m_barSpace->hide();
        toolbar->addWidget(m_barSpace, 1);
        m_sample = new QPushButton(AppFonts::iconText(IconGlyph(0xE2C4)), this); // download
        m_sample->setObjectName(QStringLiteral("surveillance_download_sample"));
        m_sample->setFont(AppFonts::iconFont(20));
        m_sample->setToolTip(QStringLiteral("Download Sample"));
        m_sample->setAccessibleName(QStringLiteral("Download Sample"));
        m_sample->setFlat(true);
        // The returned task is dropped on purpose: a QCoro task runs on after its handle is gone.
        // That is why the coroutine is given a QPointer and not a bare `this`.
        connect(m_sample, &QPushButton::clicked, this, [this] { auto run = downloadSample(QPointer(this)); });
        toolbar->addWidget(m_sample);
        m_import = new CustomActionButton(
            {.text = QStringLiteral("Import Data"), .height = 36, .loadingText = QStringLiteral("Importing...")}, this);
        connect(m_import, &QAbstractButton::clicked, this, [this] { openImport(); });
        toolbar->addWidget(m_import);
        m_add = new CustomActionButton({.text = QStringLiteral("Add Setting"), .height = 36}, this);
        connect(m_add, &QAbstractButton::clicked, this, [this] { openAdd(); });
        toolbar->addWidget(m_add);
        m_save = new CustomActionButton(
            {.text = QStringLiteral("Save Settings"), .height = 36, .loadingText = QStringLiteral("Saving...")}, this);
        connect(m_save, &QAbstractButton::clicked, this, [this] { auto run = save(QPointer(this)); });
        toolbar->addWidget(m_save);
        m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
        toolbar->addWidget(m_count);
        column->addLayout(toolbar);

        // The pages are chosen by number elsewhere, so the order of the addWidget calls below is
        // fixed: 0 is the exchange list, 1 the error with its retry button, 2 the detail of one
        // exchange.
        m_body = new QStackedWidget(this);
        // The callbacks below are stored in column descriptions that the tables' rows also share,
        // so they may be called when the tab is gone. The QPointer then reads null and they answer
        // with a blank cell or no editor.
        QPointer<SettingsTypeTab> self(this);
        const SurveillanceSettingActions actions = [self](const SurveillanceSetting& edited, QList<qint64> ids) {
            return self ? self->actionsCell(edited, std::move(ids)) : CellContent::textCell(QString());
        };
        // An exchange's row edits the group's primary setting; a detail row, its own. The active
        // boxes are off while a save runs.
        const CellEditorRefresh activeRefresh = [self](const QString&, QWidget* editor) {
            if (self)
                editor->setEnabled(!self->m_saving);
        };
        // An exchange row is keyed by the exchange's name, so its editors first look up the group
        // and then work on the primary setting's id. The lookup happens when an editor is made, so
        // it follows the groups of the latest load.
        const SurveillanceSettingEditors groupEditors{
            .value = [self](const QString& exchange, const SurveillanceSettingValueColumn& c, QWidget* p) -> QWidget* {
                const SurveillanceExchangeGroup* group = self ? self->groupOf(exchange) : nullptr;
                return group ? self->makeValueEditor(group->primary.id, exchange, c, p) : nullptr;
            },
            .active = {.make = [self](const QString& exchange, QWidget* p) -> QWidget* {
                           const SurveillanceExchangeGroup* group = self ? self->groupOf(exchange) : nullptr;
                           return group ? self->makeActiveEditor(group->primary.id, exchange, p) : nullptr;
                       },
                       .refresh = activeRefresh}};
        // A detail row's key is its setting id as text, "17" for id 17, so it is turned back into
        // a number here. An id without an entry in `m_rows` yields no editor.
        const SurveillanceSettingEditors detailEditors{
            .value = [self](const QString& key, const SurveillanceSettingValueColumn& c, QWidget* p) -> QWidget* {
                return self ? self->makeValueEditor(key.toLongLong(), key, c, p) : nullptr;
            },
            .active = {.make = [self](const QString& key, QWidget* p) -> QWidget* {
                           return self ? self->makeActiveEditor(key.toLongLong(), key, p) : nullptr;
                       },
                       .refresh = activeRefresh}};
        // Held by shared pointer because the row functions made in showSettings() and showDetail()
        // keep a copy, which keeps the descriptions alive for as long as the rows are.
        m_groupColumns =
            std::make_shared<const TableColumnDescriptions<SurveillanceExchangeGroup>>(surveillanceSettingGroupColumns(
                m_info.columns,
                [self](const QString& exchange) {
                    if (self)
                        self->openDetail(exchange);
                },
                actions, groupEditors));
        m_detailColumns = std::make_shared<const TableColumnDescriptions<SurveillanceSetting>>(
            surveillanceSettingDetailColumns(m_info.columns, actions, detailEditors));
        ViewDataTableOptions table;
        table.columns = m_groupColumns->columns();
        table.emptyMessage = QStringLiteral("Nothing to show yet");
        m_table = new ViewDataTable(table, m_body);
        m_body->addWidget(m_table);
        auto* error = new QWidget(m_body);
        auto* errorColumn = new QVBoxLayout(error);
        m_error = makePlainLabel(QString(), {.role = VisualRole::negative, .alignment = Qt::AlignCenter}, error);
        errorColumn->addStretch();
        errorColumn->addWidget(m_error);
        auto* retry = new QPushButton(QStringLiteral("Retry"), error);
        // Retries the filters of the read that failed, not what the bar shows now: `m_applied` is
        // set just before each read.
        connect(retry, &QPushButton::clicked, this, [this] { load(m_applied); });
        errorColumn->addWidget(retry, 0, Qt::AlignCenter);
        errorColumn->addStretch();
        m_body->addWidget(error);
        ViewDataTableOptions detail;
        detail.columns = m_detailColumns->columns();
        detail.emptyMessage = QStringLiteral("Nothing to show yet");
        m_detailTable = new ViewDataTable(detail, m_body);
        m_body->addWidget(m_detailTable);
        column->addWidget(m_body, 1);

        // Each editor layer is bound to one table, so both tables must exist by now.
        m_editors = new TableCellEditors(*m_table);
        m_detailEditors = new TableCellEditors(*m_detailTable);
        // Comes last because a QCoro task starts running at once, up to its first suspension, and
        // may already use the members set above.
        load(ScreenFilters{});
    }

private:
    // `m_detail` alone decides which of the two views is open; there is no separate flag to keep
    // in step with it.
    bool inDetail() const { return !m_detail.trimmed().isEmpty(); }

    // The settings of the detail exchange, in list order.
    QList<SurveillanceSetting> detailSettings() const {
        QList<SurveillanceSetting> out;
        for (const SurveillanceSetting& s : m_settings)
            if (s.exchangeLabel() == m_detail)
                out.append(s);
        return out;
    }

    // Makes no request: the detail is cut from the settings already loaded, so it also stays
    // within the filters those were loaded with.
    void openDetail(const QString& exchange) {
        m_detail = exchange;
        m_backText->setText(surveillanceTypeLabel(m_info.type) + QStringLiteral(" Settings (") + exchange + u')');
        m_back->show();
        m_bar->hide();
        m_barSpace->show();
        showDetail();
    }

    // Returns to the list from the groups in memory, without a request. showDetail() also calls
    // this when nothing is left to show, so it must not call back into showDetail().
    void closeDetail() {
        m_detail.clear();
        m_back->hide();
        m_barSpace->hide();
        m_bar->show();
        // Drops the editors of the exchange being left; the values typed in them stay in `m_rows`
        // and are shown again when it is reopened.
        m_detailEditors->clear();
        m_body->setCurrentIndex(0);
        m_count->setCount(int(m_groups.size()));
        m_editors->place();
    }

    // "Edit   Delete" in one cell: the left half edits, the right half deletes. A busy row shows
    // its wait instead.
    CellContent actionsCell(const SurveillanceSetting& edited, QList<qint64> ids) {
        QPointer<SettingsTypeTab> self(this);
        // A row is busy when any one of its ids is being deleted. Deleting setting 7 from a detail
        // therefore also marks the row of its exchange, if that row's ids include 7.
        const bool busy = m_deleting && std::any_of(ids.cbegin(), ids.cend(),
                                                    [this](qint64 id) { return m_deletingIds.contains(id); });
        if (busy)
            return CellContent::textCell(QStringLiteral("Deleting..."));
        CellContent cell =
            CellContent::textCell(ids.isEmpty() ? QStringLiteral("Edit") : QStringLiteral("Edit   Delete"));
        // The tap is judged when it happens, not when the cell was made, so a delete or save begun
        // since then still blocks it. In a cell 120 wide, a tap at x = 59 edits and one at x = 60
        // deletes; without ids the whole cell edits.
        cell.onTapAt = [self, edited, ids](QPointF at, QSizeF size) {
            if (!self || self->m_deleting || self->m_saving)
                return;
            if (at.x() < size.width() / 2 || ids.isEmpty())
                self->openEdit(edited);
            else
                auto run = self->remove(self, ids);
        };
        // The two rectangles repeat the split used by the tap, so a part reached by key must match
        // the half a tap would hit. A cell with "Edit" alone needs no parts.
        if (!ids.isEmpty())
            cell.keyParts = [](QSizeF size) {
                return QList<QRectF>{QRectF(0, 0, size.width() / 2, size.height()),
                                     QRectF(size.width() / 2, 0, size.width() / 2, size.height())};
            };
        return cell;
    }

    // Fills the detail table from the current settings and turns to it. It runs when a detail is
    // opened and again after each reload while one is open.
    void showDetail() {
        const QList<SurveillanceSetting> shown = detailSettings();
        // Happens when the last setting of the exchange was deleted, or a reload no longer returns
        // any; the user is then taken back to the list.
        if (shown.isEmpty()) {
            closeDetail();
            return;
        }
        TableRows<SurveillanceSetting>::Functions fn;
        fn.rowKey = [](const SurveillanceSetting& s) { return QString::number(s.id); };
        // Captures the shared descriptions and not the tab, so the rows can still draw and sort
        // without it.
        fn.cellBuilder = [columns = m_detailColumns](const SurveillanceSetting& s, const ViewTableColumn& c) {
            return columns->cell(s, c);
        };
        fn.sortValue = [columns = m_detailColumns](const SurveillanceSetting& s, const QString& id) {
            return columns->sortKey(s, id);
        };
        // The rows are copied out of `m_settings`, so a later reload can replace that list without
        // touching what the table holds. The raised generation marks them as a new set.
        m_detailTable->setRows(std::make_shared<TableRows<SurveillanceSetting>>(
                                   std::vector<SurveillanceSetting>(shown.cbegin(), shown.cend()), fn),
                               ++m_generation);
        // The editors take their text from `m_rows` when made, so they are dropped and made anew
        // for these rows rather than left over the ones before.
        m_detailEditors->clear();
        m_detailEditors->place();
        m_count->setCount(int(shown.size()));
        m_body->setCurrentIndex(2);
    }

    // Gives a dialog copies of the type, columns and services, so it keeps no reference into the
    // tab.
    SurveillanceSettingDialogHost dialogHost() {
        SurveillanceSettingDialogHost host;
        host.type = m_info.type;
        host.columns = m_info.columns;
        host.exchanges = m_services.exchanges;
        host.symbolOptions = m_services.symbolOptions;
        host.exchangeId = m_services.screens.exchangeId;
        host.pickTime = m_services.pickTime;
        QPointer<SettingsTypeTab> self(this);
        // A dialog may still be open when its tab is gone. The save then answers false, as it does
        // for a failed save.
        host.save = [self](QJsonObject payload) { return saveOne(self, std::move(payload)); };
        return host;
    }

    void openAdd() {
        if (m_saving || m_deleting)
            return;
        const ScreenFilters chosen = m_bar->filters();
        // Options come from the live feed; a null feed gives an empty list.
        const QList<SymbolFilterOption> options = m_feed ? m_feed->symbolOptions() : QList<SymbolFilterOption>();
        showAddSurveillanceSettingDialog(
            this, dialogHost(),
            surveillanceAddDialogStart(m_detail, chosen.value(QString::fromLatin1(book_filter::kExchange)),
                                       chosen.value(QString::fromLatin1(book_filter::kSymbol)), options));
    }

    void openEdit(const SurveillanceSetting& setting) {
        if (m_saving || m_deleting)
            return;
        // The dialog works on the setting as last loaded, not on text typed in the row's editors.
        showEditSurveillanceSettingDialog(this, dialogHost(), setting);
    }

    // What a save tells of its answer: saved again after an outcome not known, the answer (and
    // its count) is the earlier press's.
    static QString savedText(const ActingForm::Weak& form, qint64 updated) {
        return ActingForm::toldOfAnswer(form, QStringLiteral("Surveillance settings saved (%1 updated).").arg(updated),
                                        QStringLiteral("saved these settings (%1 updated)").arg(updated));
    }

    // Stores one payload from a dialog and reloads. It answers true only after the server accepted
    // it, and false when the tab is gone, another save is running or the save failed.
    static QCoro::Task<bool> saveOne(QPointer<SettingsTypeTab> self, QJsonObject payload) {
        if (!self || self->m_saving)
            co_return false;
        self->setSaving(true);
        QList<QJsonObject> rows;
        rows.append(payload);
        // Taken before the await, so that it belongs to this press and not to whatever is current
        // when the answer arrives.
        const ActingForm::Weak form = ActingForm::current();
        auto saving = self->m_services.settings->saveSettings(rows);
        const Result<qint64> saved = co_await saving;
        if (!self)
            co_return false;
        self->setSaving(false);
        if (saved.isFailure()) {
            self->toast(saved.failure().message(), false);
            co_return false;
        }
        self->toast(savedText(form, saved.value()), true);
        // A missing "id" reads as 0, which is how an added setting is told from an edited one. An
        // edit of id 42 passes {42}, so that row takes the server's values; an add passes an empty
        // list and leaves all typed values alone.
        const qint64 id = payload.value(QLatin1String("id")).toInteger();
        QList<qint64> own;
        if (id > 0)
            own.append(id);
        auto reloading = loadNow(self, self->m_applied, own);
        // The dialog hears of the success after the reload has ended, so the table is dealt with
        // before the dialog goes on.
        co_await reloading;
        co_return true;
    }

    // The pointer leads into `m_groups` and is good only until the next showSettings() replaces
    // that list, so use it at once and do not store it. An unknown name gives null.
    const SurveillanceExchangeGroup* groupOf(const QString& exchange) const {
        for (const SurveillanceExchangeGroup& g : m_groups)
            if (g.exchange == exchange)
                return &g;
        return nullptr;
    }

    // The active flag of the row of setting `id`; `suffix` names it.
    QWidget* makeActiveEditor(qint64 id, const QString& suffix, QWidget* parent) {
        // The row must have been synced first; without it there is no value to show and no place
        // to keep a change.
        if (!m_rows.contains(id))
            return nullptr;
        auto* box = new QCheckBox(parent);
        box->setObjectName(QStringLiteral("setting_active_") + suffix);
        // Set before the signal is connected; the other way round, showing a stored "on" would
        // count as a user's change and mark the row dirty.
        box->setChecked(m_rows.value(id).isActive);
        box->setEnabled(!m_saving);
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            // A reload may have removed the row while the box was still there. Indexing a QHash
            // with a missing key inserts an empty row, so the check has to come before the write.
            if (!m_rows.contains(id))
                return;
            m_rows[id].isActive = on;
            m_rows[id].dirty = true;
        });
        return box;
    }

    // The value of column `c` of the row of setting `id`; `suffix` names it.
    QWidget* makeValueEditor(qint64 id, const QString& suffix, const SurveillanceSettingValueColumn& c,
                             QWidget* parent) {
        if (!m_rows.contains(id))
            return nullptr;
        // For exchange "X" the name is "setting_", the field's key, "_" and "X"; in a detail the
        // suffix is the setting's id.
        const QString name = QStringLiteral("setting_") + surveillanceFieldKey(c.field) + u'_' + suffix;
        const SurveillanceValueKind kind = surveillanceFieldKind(c.field);
        // The handlers below run long after this call, so they capture the field by value and not
        // the column reference `c`.
        const SurveillanceSettingValueField field = c.field;
        // Time values are picked, not typed, so they skip the text rule below. The chosen text
        // goes into the row just like typed text does.
        if (kind == SurveillanceValueKind::time) {
            return makeSurveillanceTimeField(m_rows.value(id).values.value(c.field), name, parent, m_services.pickTime,
                                             [this, id, field](const QString& text) {
                                                 if (!m_rows.contains(id))
                                                     return;
                                                 m_rows[id].values[field] = text;
                                                 m_rows[id].dirty = true;
                                             });
        }
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        edit->setAccessibleName(c.title);
        edit->setText(m_rows.value(id).values.value(c.field));
        // textEdited fires for the user's input and not for setText(), so putting the old text
        // back inside this handler neither calls it again nor marks the row dirty.
        connect(edit, &QLineEdit::textEdited, this, [this, id, field, kind, edit](const QString& text) {
            if (!surveillanceFieldAccepts(kind, text)) {
                // What the field's rule refuses is dropped; the last accepted text stays.
                edit->setText(m_rows.value(id).values.value(field));
                return;
            }
            if (!m_rows.contains(id))
                return;
            // Each accepted keystroke is stored at once, so a save needs no editor to lose focus
            // first, and rebuilt editors can show the same text.
            m_rows[id].values[field] = text;
            m_rows[id].dirty = true;
        });
        return edit;
    }

    // Takes over a loaded list: rows, groups, table and editors, in that order. `saved` names the
    // rows just stored, whose typed values give way to the loaded ones.
    void showSettings(const QList<SurveillanceSetting>& settings, const QList<qint64>& saved = {}) {
        m_settings = settings;
        // Must come before the editors are placed: their makers look up `m_rows` and give no
        // editor for an id that is missing.
        surveillanceSyncRows(m_rows, m_settings, m_info.columns, saved);
        // Needed before the table and its editors, as groupOf() searches this list, and before
        // showDetail(), which may fall back to the list and count it.
        m_groups = surveillanceExchangeGroups(m_settings);
        TableRows<SurveillanceExchangeGroup>::Functions fn;
        fn.rowKey = [](const SurveillanceExchangeGroup& g) { return g.exchange; };
        fn.cellBuilder = [columns = m_groupColumns](const SurveillanceExchangeGroup& g, const ViewTableColumn& c) {
            return columns->cell(g, c);
        };
        fn.sortValue = [columns = m_groupColumns](const SurveillanceExchangeGroup& g, const QString& id) {
            return columns->sortKey(g, id);
        };
        // Both tables draw from the one counter, so a generation number is not reused within the
        // tab.
        m_table->setRows(std::make_shared<TableRows<SurveillanceExchangeGroup>>(
                             std::vector<SurveillanceExchangeGroup>(m_groups.cbegin(), m_groups.cend()), fn),
                         ++m_generation);
        // The list's editors go even when a detail is open, since they were made for the rows just
        // replaced.
        m_editors->clear();
        if (inDetail()) {
            // Returning here leaves the page and the count as showDetail(), or the closeDetail()
            // it calls, has set them.
            showDetail(); // closes the detail when its exchange has no settings left
            return;
        }
        m_editors->place();
        m_count->setCount(int(m_groups.size()));
        m_body->setCurrentIndex(0);
    }

    void toast(const QString& message, bool ok) {
        AppToast::show(this, {.message = message, .tone = ok ? SnackBarTone::success : SnackBarTone::error});
    }

    // For callers that do not wait for the result; the coroutines below await loadNow() instead.
    void load(ScreenFilters filters) { auto run = loadNow(QPointer(this), std::move(filters)); }

    // Resolves the filters to ids, reads the settings and shows them. Callers must pass a live
    // tab, because it is used before the first await.
    static QCoro::Task<void> loadNow(QPointer<SettingsTypeTab> self, ScreenFilters filters, QList<qint64> saved = {}) {
        // Beginning a load outdates the one before. If the user views A and then B, and A's answer
        // comes last, A's ticket is no longer current and its answer is dropped.
        RequestTicket ticket = self->m_loads.begin();
        // The feed is fetched through a function because resolving may take time, in which the tab
        // or the feed can go away; either case gives null.
        auto resolving = resolveSurveillanceFilterIds(self->m_services.screens, filters, [self]() -> BookFilterFeed* {
            return self ? self->m_feed.data() : nullptr;
        });
        const Result<SurveillanceFilterIds> ids = co_await resolving;
        if (!self || !ticket.isCurrent())
            co_return;
        if (ids.isFailure()) {
            // The list shown stays; the exchange is not dropped in silence.
            AppToast::show(self, {.message = ids.failure().message(), .tone = SnackBarTone::error});
            co_return;
        }
        // Recorded only once the ids are known, so filters that could not be resolved are not
        // reused by a retry or by the reload after a save.
        self->m_applied = filters;
        auto reading = self->m_services.settings->getSettingsByType(self->m_info.type, ids.value().exchangeId,
                                                                    ids.value().symbolId);
        const Result<SurveillanceSettingList> read = co_await reading;
        if (!self || !ticket.isCurrent())
            co_return;
        if (read.isFailure()) {
            // The settings are emptied along with the count, so a detail opened from here finds
            // nothing of the earlier load.
            self->m_settings.clear();
            self->m_error->setText(read.failure().message());
            self->m_body->setCurrentIndex(1);
            self->m_count->setCount(0);
            co_return;
        }
        // Runs only for the newest load, and carries the saved ids on to the syncing of the rows.
        self->showSettings(read.value().settings, saved);
    }

    // Saves what is listed in the open view in one request. No row is skipped for being unedited:
    // the dirty flag is not asked here.
    static QCoro::Task<void> save(QPointer<SettingsTypeTab> self) {
        if (!self || self->m_saving || self->m_groups.isEmpty())
            co_return;
        QList<QJsonObject> rows;
        QList<qint64> ids;
        // The exchange list saves each group's primary setting; a detail every setting it shows.
        QList<qint64> sent;
        // With primaries 4 and 9 in the list, 4 and 9 are sent, and their groups' other settings
        // are not. Within a detail of settings 4 and 5, both are.
        if (self->inDetail()) {
            for (const SurveillanceSetting& s : self->detailSettings())
                sent.append(s.id);
        } else {
            for (const SurveillanceExchangeGroup& g : self->m_groups)
                sent.append(g.primary.id);
        }
        for (const qint64 rowId : sent) {
            if (!self->m_rows.contains(rowId))
                continue;
            const SurveillanceRowPayload built =
                surveillanceRowPayload(self->m_rows.value(rowId), self->m_info.type, self->m_info.columns);
            // One blank integer stops the whole save before anything is sent, so rows built
            // earlier in this loop are not stored by themselves. The message names the column to
            // fill.
            if (built.emptyIntegerColumn) {
                AppToast::show(self, {.message = QStringLiteral("Enter a value for %1.").arg(*built.emptyIntegerColumn),
                                      .tone = SnackBarTone::warning});
                co_return;
            }
            rows.append(built.payload);
            // Kept in step with `rows`, so that the reload knows exactly which rows were sent.
            ids.append(rowId);
        }
        if (rows.isEmpty())
            co_return;
        // Switched on only after the checks above, whose early returns would otherwise leave the
        // tab locked. From here each path with a live tab switches it off again.
        self->setSaving(true);
        const ActingForm::Weak form = ActingForm::current();
        auto saving = self->m_services.settings->saveSettings(rows);
        const Result<qint64> saved = co_await saving;
        if (!self)
            co_return;
        self->setSaving(false);
        if (saved.isFailure()) {
            self->toast(saved.failure().message(), false);
            co_return;
        }
        self->toast(savedText(form, saved.value()), true);
        // The rows this save sent take the server's values; other edits stay.
        auto reloading = loadNow(self, self->m_applied, ids);
        // Awaiting keeps the reload inside this coroutine; the saving state has already ended by
        // then.
        co_await reloading;
    }

    // The actions cells follow the running delete.
    void redrawActions() {
        // Both tables are redrawn, since the hidden one may hold a row with the same ids. A table
        // of three rows is asked to update rows 0, 1 and 2.
        for (ViewDataTable* table : {m_table, m_detailTable}) {
            QList<int> rows;
            for (int row = 0; row < table->model().rowCount(QModelIndex()); ++row)
                rows.append(row);
            table->updateRows(rows);
        }
    }

    void setSaving(bool saving) {
        // The flag is set before the refresh because the "ACTIVE" boxes read it there to decide
        // whether they are enabled.
        m_saving = saving;
        m_save->setLoading(saving);
        for (TableCellEditors* editors : {m_editors, m_detailEditors})
            editors->refresh();
    }

    // Deletes the given settings in one request: one id from a detail row, the group's ids from an
    // exchange row. The flags are tested again here, though the cell's tap tests them too.
    static QCoro::Task<void> remove(QPointer<SettingsTypeTab> self, QList<qint64> ids) {
        if (!self || self->m_deleting || self->m_saving)
            co_return;
        // Flag and ids are set before the redraw, because the cells read both while being redrawn
        // to decide on "Deleting...".
        self->m_deleting = true;
        self->m_deletingIds = ids;
        self->redrawActions();
        const ActingForm::Weak form = ActingForm::current();
        auto deleting = self->m_services.settings->deleteSettings(ids);
        const Result<qint64> deleted = co_await deleting;
        if (!self)
            co_return;
        // Cleared before looking at the result, so a failed delete also gives the rows their "Edit
        // Delete" back.
        self->m_deleting = false;
        self->m_deletingIds.clear();
        self->redrawActions();
        if (deleted.isFailure()) {
            self->toast(deleted.failure().message(), false);
            co_return;
        }
        // Deleted again after an outcome not known, the answer (and its count) is the earlier press's.
        const bool one = ids.size() == 1;
        // The number shown is the server's count, while singular or plural follows the number of
        // ids asked for.
        self->toast(
            ActingForm::toldOfAnswer(
                form,
                one ? QStringLiteral("Surveillance setting deleted (%1).").arg(deleted.value())
                    : QStringLiteral("Surveillance settings deleted (%1).").arg(deleted.value()),
                (one ? QStringLiteral("deleted this setting (%1)") : QStringLiteral("deleted these settings (%1)"))
                    .arg(deleted.value())),
            true);
        // The rows leave the tables through this reload. If it empties an open detail, that detail
        // closes itself.
        auto reloading = loadNow(self, self->m_applied);
        co_await reloading;
    }

    // Fetches the sample file for this tab's type, then offers it for saving. The flag makes a
    // second press during the fetch do nothing.
    static QCoro::Task<void> downloadSample(QPointer<SettingsTypeTab> self) {
        if (!self || self->m_downloading)
            co_return;
        self->m_downloading = true;
        auto downloading = self->m_services.settings->downloadSampleCsv(self->m_info.type);
        const Result<QByteArray> bytes = co_await downloading;
        if (!self)
            co_return;
        self->m_downloading = false;
        if (bytes.isFailure()) {
            self->toast(bytes.failure().message(), false);
            co_return;
        }
        self->toast(QStringLiteral("Sample downloaded."), true);
        // The saver is optional; without one the fetched bytes are dropped here.
        if (!self->m_services.saver)
            co_return;
        // The suggested name is the type in lower case, so a type ABC_DEF gives
        // "abc_def_sample.csv".
        auto saving = self->m_services.saver->saveAndOpen(bytes.value(), QStringLiteral("Save sample CSV"),
                                                          self->m_info.type.toLower() + QStringLiteral("_sample.csv"));
        const Result<bool> saved = co_await saving;
        // The tab is checked again because the user may have left it while choosing where to save.
        // Success needs no further message.
        if (self && saved.isFailure())
            self->toast(saved.failure().message(), false);
    }

    void openImport() {
        // The picker is checked up front because the dialog's file field takes it by reference and
        // so cannot do without one.
        if (m_importing || !m_services.picker)
            return;
        QPointer<SettingsTypeTab> self(this);
        CommonDialogOptions options;
        options.title = QStringLiteral("Import Data");
        options.width = 520;
        // The dialog's own buttons are off; the Import button in the content does the work and
        // closes the dialog after a success.
        options.showButtons = false;
        options.duplicateKey = QStringLiteral("surveillance_import_data");
        options.contentBuilder = [self](std::function<void()> close) -> QWidget* {
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            column->addWidget(makePlainLabel(QStringLiteral("Upload a CSV file for ") +
                                                 QString(self->m_info.type).replace(u'_', u' ') +
                                                 QStringLiteral(" settings."),
                                             {.wordWrap = true}, body));
            auto* file = new AppFilePicker(
                *self->m_services.picker,
                {.extensions = {QStringLiteral("csv")}, .placeholder = QStringLiteral("Browse File")}, body);
            file->setObjectName(QStringLiteral("surveillance_import_file"));
            column->addWidget(file);
            auto* import = new CustomActionButton(
                {.text = QStringLiteral("Import"), .loadingText = QStringLiteral("Importing...")}, body);
            column->addWidget(import, 0, Qt::AlignRight);
            // Connected with `body` as context, so the handler ends with the dialog's content. The
            // picked file is tested before it is dereferenced; pressing Import with none does
            // nothing.
            QObject::connect(import, &QAbstractButton::clicked, body, [self, file, import, close] {
                if (!self || self->m_importing || !file->pickedFile())
                    return;
                // The button goes along as a QPointer because the dialog can be closed while the
                // import runs.
                auto run = self->importFile(self, *file->pickedFile(), QPointer<CustomActionButton>(import), close);
            });
            return body;
        };
        CommonDialog::show(this, std::move(options));
    }

    // Sends the file and reloads on success. The caller has checked that the tab is alive and that
    // no import is running; this sets the flag without testing it.
    static QCoro::Task<void> importFile(QPointer<SettingsTypeTab> self, PickedFile file,
                                        QPointer<CustomActionButton> button, std::function<void()> close) {
        self->m_importing = true;
        self->m_import->setLoading(true);
        if (button)
            button->setLoading(true);
        // A picked file may have no path; that is passed on as "no path" rather than as an empty
        // string, with the file's bytes beside it.
        ImportSurveillanceSettingsParams params{self->m_info.type, file.name,
                                                file.path.isEmpty() ? std::nullopt : std::optional<QString>(file.path),
                                                file.bytes};
        const ActingForm::Weak form = ActingForm::current();
        auto importing = self->m_services.settings->importSettings(params);
        const Result<QString> imported = co_await importing;
        if (!self)
            co_return;
        // State and both buttons are reset before the result is looked at. A failure then leaves
        // the dialog open with a working button, ready for another try.
        self->m_importing = false;
        self->m_import->setLoading(false);
        if (button)
            button->setLoading(false);
        if (imported.isFailure()) {
            self->toast(imported.failure().message(), false);
            co_return;
        }
        // Imported again after an outcome not known, the server's words are the earlier press's.
        self->toast(ActingForm::toldOfAnswer(form, imported.value(), QStringLiteral("imported this file")), true);
        // The button stands for the dialog: if it is gone, so is the content it sat in, and
        // nothing is left to close.
        if (button && close)
            close();
        auto reloading = loadNow(self, self->m_applied);
        co_await reloading;
    }

    SurveillanceSettingsTabInfo m_info;
    SurveillanceSettingsServices m_services;
    // Hands out the tickets by which loadNow() tells the newest load from older ones.
    RequestGeneration m_loads;
    // Not owned through this pointer; it turns null if the feed is destroyed first.
    QPointer<BookFilterFeed> m_feed;
    QWidget* m_back = nullptr;
    QPushButton* m_backText = nullptr;
    QWidget* m_barSpace = nullptr;
    CustomActionButton* m_add = nullptr;
    ViewDataTable* m_detailTable = nullptr;
    // The two tables' column descriptions, shared with the rows handed to each.
    std::shared_ptr<const TableColumnDescriptions<SurveillanceExchangeGroup>> m_groupColumns;
    std::shared_ptr<const TableColumnDescriptions<SurveillanceSetting>> m_detailColumns;
    TableCellEditors* m_detailEditors = nullptr;
    // The exchange whose detail is open; empty means the exchange list. It survives a reload, so
    // saving or deleting within a detail stays there while settings remain.
    QString m_detail;
    // Meaningful only while `m_deleting` is set; remove() fills and clears both together.
    QList<qint64> m_deletingIds;
    ScreenFilterBar* m_bar = nullptr;
    QPushButton* m_sample = nullptr;
    CustomActionButton* m_import = nullptr;
    CustomActionButton* m_save = nullptr;
    ViewRecordCount* m_count = nullptr;
    QStackedWidget* m_body = nullptr;
    ViewDataTable* m_table = nullptr;
    QLabel* m_error = nullptr;
    TableCellEditors* m_editors = nullptr;
    // The filters of the latest read, not the bar's current state, so a reload after a save does
    // not apply choices the user has not yet viewed.
    ScreenFilters m_applied;
    QList<SurveillanceSetting> m_settings;
    // Derived from `m_settings` in showSettings() and used by the list, its editors and save().
    QList<SurveillanceExchangeGroup> m_groups;
    // The edited values by setting id, shared by the list and the detail: a change to a primary
    // setting in the list and one in its detail go to the same entry.
    QHash<qint64, SurveillanceEditableRow> m_rows;
    quint64 m_generation = 0;
    // These flags are set before the request they stand for and cleared once it returns, whether
    // or not it succeeded.
    bool m_saving = false;
    bool m_deleting = false;
    bool m_importing = false;
    bool m_downloading = false;
};

} // namespace

// Builds the page with its first tab open. The services are copied into the function that makes
// tabs, so later tabs do not depend on the caller's object.
QWidget* makeSurveillanceSettingsPage(SurveillanceSettingsServices services, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("surveillance_settings_page"));
    auto* column = new QVBoxLayout(page);
    QStringList labels;
    // The labels are added in the order of the tab list, so the bar's index can be used directly
    // to find the tab's info below.
    for (const SurveillanceSettingsTabInfo& tab : surveillanceSettingsTabs())
        labels.append(tab.label);
    auto* tabs = new AppTabBar(labels, 0, {.style = AppTabBarStyle::underline, .enableKeyboard = true}, page);
    tabs->setObjectName(QStringLiteral("surveillance_settings_tabs"));
    column->addWidget(tabs);
    auto* holder = new QWidget(page);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder, 1);
    auto show = [holder, holderLayout, services](int index) {
        // A new tab starts afresh: its own rows, requests and filter.
        for (QWidget* old :
             holder->findChildren<QWidget*>(QStringLiteral("surveillance_settings_tab"), Qt::FindDirectChildrenOnly)) {
            // deleteLater() removes the old tab only when control is back in the event loop, so it
            // is hidden now to leave the space to the new one. Edits not saved go with it, and its
            // running coroutines then find their QPointer null.
            old->hide();
            old->deleteLater();
        }
        holderLayout->addWidget(new SettingsTypeTab(surveillanceSettingsTabs().at(index), services, holder));
    };
    QObject::connect(tabs, &AppTabBar::tabChanged, page, [tabs, show](int index) {
        tabs->setSelectedIndex(index);
        show(index);
    });
    // Opens the tab at index 0, the same index the bar was created with; the two must agree.
    show(0);
    return page;
}

} // namespace brakenvale::surveillance
