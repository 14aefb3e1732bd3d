/*
 * Builds the add and edit dialogs for one type of surveillance setting, and the time field they
 * use. Both openers boil down to the same content widget with different starting values. What the
 * user enters is kept in the widget's members rather than read back from the inputs; submitting
 * resolves the exchange id, turns the members into a payload and hands that to the host, and the
 * dialog closes only once the host reports it stored. The work runs in coroutines that nobody
 * awaits, so after a wait they check that their widget still exists, and the saving flag holds off
 * changes meanwhile.
 */
#include "features/surveillance/presentation/desktop/surveillance_setting_dialogs.h"

#include "core/state/request_generation.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale::surveillance {

// The detail exchange wins over the one in the filter bar. The bar's symbol and options are taken
// over only when both name the same exchange, ignoring case and outer spaces: detail "Alpha" with
// bar "Beta" and symbol "X" starts on "Alpha" with no symbol, while detail "alpha" with bar "Alpha
// " keeps "X".
SurveillanceAddDialogStart surveillanceAddDialogStart(const QString& detailExchange, const QString& barExchange,
                                                      const QString& barSymbol,
                                                      const QList<SymbolFilterOption>& barOptions) {
    SurveillanceAddDialogStart start;
    const QString detail = detailExchange.trimmed();
    const bool otherExchange = !detail.isEmpty() && detail.compare(barExchange.trimmed(), Qt::CaseInsensitive) != 0;
    start.exchange = detail.isEmpty() ? barExchange.trimmed() : detail;
    if (!otherExchange) {
        start.symbol = barSymbol.trimmed();
        start.options = barOptions;
    }
    // Symbols are loaded only for a known exchange whose list did not come along from the bar.
    start.loadSymbols = !start.exchange.isEmpty() && start.options.isEmpty();
    return start;
}

// The result can also carry the name of an integer column left empty; the caller has to check for
// that before it saves the payload.
SurveillanceRowPayload surveillanceDialogPayload(std::optional<qint64> editId, const QString& type, bool isActive,
                                                 const QString& exchange, std::optional<qint64> exchangeId,
                                                 const QString& symbol,
                                                 const QHash<SurveillanceSettingValueField, QString>& values,
                                                 const QList<SurveillanceSettingValueColumn>& columns) {
    SurveillanceEditableRow row;
    // A new setting has no id yet; the 0 only fills the row, and the "id" key is taken out again
    // below.
    row.id = editId.value_or(0);
    row.isActive = isActive;
    row.values = values;
    SurveillanceRowPayload out = surveillanceRowPayload(row, type, columns);
    if (!editId)
        out.payload.remove(QStringLiteral("id"));
    // Adds either the id or the name of the exchange, not both. An id below 1 counts as
    // unresolved, so 0 sends the trimmed name.
    if (exchangeId && *exchangeId >= 1)
        out.payload.insert(QStringLiteral("exchangeId"), *exchangeId);
    else
        out.payload.insert(QStringLiteral("exchangeName"), exchange.trimmed());
    // A blank symbol leaves the key out instead of sending an empty text.
    if (!symbol.trimmed().isEmpty())
        out.payload.insert(QStringLiteral("symbolName"), symbol.trimmed());
    return out;
}

namespace {

// Opens the picker on a tap of the text.
class TimeFieldTap : public QObject {
public:
    TimeFieldTap(QObject* parent, std::function<void()> tap) : QObject(parent), m_tap(std::move(tap)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The release of any mouse button counts as a tap. Returning true keeps the event from the
        // field itself.
        if (event->type() == QEvent::MouseButtonRelease && m_tap) {
            m_tap();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_tap;
};

// The arguments are taken by value because the coroutine outlives the click that started it;
// references would dangle after the first wait. The field is held weakly, as its dialog may close
// while the picker is open.
QCoro::Task<void> pickInto(QPointer<QLineEdit> edit,
                           std::function<QCoro::Task<std::optional<QTime>>(QWidget*, QTime)> pick,
                           std::function<void(QString)> edited) {
    if (!edit || !pick)
        co_return;
    // A text that does not parse as a time, such as that of a new setting, starts the picker at
    // the current time.
    const std::optional<QTime> parsed = surveillanceParseTime(edit->text());
    auto picking = pick(edit, parsed.value_or(QTime::currentTime()));
    const std::optional<QTime> picked = co_await picking;
    if (!picked || !edit)
        co_return; // dismissed: the field keeps its time
    // Twelve hour text: 14:05:09 becomes "2:05:09 PM", and five past midnight "12:05:00 AM". The
    // next tap parses this same text again.
    const QString text = picked->toString(QStringLiteral("h:mm:ss AP"));
    edit->setText(text);
    // setText() does not emit textEdited, so this callback is how the owner learns of the new
    // time.
    if (edited)
        edited(text);
}

} // namespace

QWidget* makeSurveillanceTimeField(const QString& text, const QString& name, QWidget* parent,
                                   std::function<QCoro::Task<std::optional<QTime>>(QWidget*, QTime)> pick,
                                   std::function<void(QString)> edited) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* edit = new QLineEdit(text, box);
    edit->setObjectName(name);
    // Typing is shut off, so the text changes through the picker and no malformed time can be
    // entered.
    edit->setReadOnly(true);
    row->addWidget(edit, 1);
    auto* clock = new QPushButton(AppFonts::iconText(IconGlyph(0xE8B5)), box); // schedule
    clock->setObjectName(name + QStringLiteral("_clock"));
    clock->setFont(AppFonts::iconFont(18));
    clock->setFlat(true);
    clock->setAccessibleName(QStringLiteral("Pick time"));
    row->addWidget(clock);
    QPointer<QLineEdit> field(edit);
    // The task is dropped at once and the coroutine carries on by itself; the lambda holds the
    // field weakly so that it does not rely on the field's lifetime.
    const auto open = [field, pick, edited] { auto run = pickInto(field, pick, edited); };
    QObject::connect(clock, &QPushButton::clicked, box, open);
    // The filter is a child of the field it watches and goes with it.
    edit->installEventFilter(new TimeFieldTap(edit, open));
    return box;
}

namespace {

// The content of the add and edit dialogs.
class SettingDialogContent : public QWidget {
public:
    // Whether `edited` is set decides between the two dialogs: it fills m_editId, which picks the
    // texts, the "id" in the payload and what happens to an unlisted symbol.
    SettingDialogContent(SurveillanceSettingDialogHost host, std::optional<SurveillanceSetting> edited,
                         SurveillanceAddDialogStart start, std::function<void()> close)
        : m_host(std::move(host)), m_editId(edited ? std::optional<qint64>(edited->id) : std::nullopt),
          m_close(std::move(close)), m_symbolLoads(this) {
        setObjectName(QStringLiteral("surveillance_setting_dialog"));
        m_exchange = start.exchange;
        m_symbol = start.symbol;
        m_options = start.options;
        m_active = edited ? edited->isActive : true;
        auto* column = new QVBoxLayout(this);
        column->setSpacing(6);
        // Underscores in the type become spaces for reading, so "some_type" shows as "some type";
        // m_host.type itself stays as it is for the payload.
        const QString typeText = QString(m_host.type).replace(u'_', u' ');
        column->addWidget(makePlainLabel((m_editId ? QStringLiteral("Update ") : QStringLiteral("Create a new ")) +
                                             typeText + QStringLiteral(" setting."),
                                         {.wordWrap = true}, this));
        column->addWidget(makePlainLabel(QStringLiteral("Exchange"), {.weight = QFont::DemiBold}, this));
        AppDropdownOptions exchange;
        exchange.hint = QStringLiteral("Exchange");
        // The starting exchange is shown right away, before the list of exchanges has arrived.
        if (!m_exchange.isEmpty())
            exchange.value = m_exchange;
        m_exchangeBox = new AppDropdown(exchange, this);
        m_exchangeBox->setObjectName(QStringLiteral("surveillance_setting_exchange"));
        column->addWidget(m_exchangeBox);
        column->addWidget(makePlainLabel(QStringLiteral("Symbol (optional)"), {.weight = QFont::DemiBold}, this));
        AppDropdownOptions symbol;
        symbol.type = AppDropdownType::search;
        symbol.hint = QStringLiteral("Symbol");
        m_symbolBox = new AppDropdown(symbol, this);
        m_symbolBox->setObjectName(QStringLiteral("surveillance_setting_symbol"));
        column->addWidget(m_symbolBox);
        for (const SurveillanceSettingValueColumn& c : m_host.columns) {
            column->addWidget(makePlainLabel(c.title, {.weight = QFont::DemiBold}, this));
            const QString text = edited ? surveillanceInitialFieldText(*edited, c.field) : QString();
            // Every column gets an entry, empty or not: it is what submitting reads and what a
            // refused edit falls back to.
            m_values.insert(c.field, text);
            const QString name = QStringLiteral("surveillance_setting_") + surveillanceFieldKey(c.field);
            // The handlers below run long after the loop, so they capture this copy and not the
            // loop's reference.
            const SurveillanceSettingValueField field = c.field;
            if (surveillanceFieldKind(c.field) == SurveillanceValueKind::time) {
                // A time column writes its value through the callback, with no typing rule to
                // apply, and is done at the `continue`.
                QWidget* box = makeSurveillanceTimeField(text, name, this, m_host.pickTime,
                                                         [this, field](const QString& t) { m_values[field] = t; });
                m_inputs.append(box);
                column->addWidget(box);
                continue;
            }
            auto* edit = new QLineEdit(text, this);
            edit->setObjectName(name);
            edit->setPlaceholderText(c.title);
            edit->setAccessibleName(c.title);
            const SurveillanceValueKind kind = surveillanceFieldKind(c.field);
            // textEdited reports typing only, so the setText() that puts the old value back does
            // not come round here again. If the rule refuses "12x" after "12", the field returns
            // to "12" and m_values never sees the rest.
            connect(edit, &QLineEdit::textEdited, this, [this, edit, field, kind](const QString& typed) {
                if (!surveillanceFieldAccepts(kind, typed)) {
                    edit->setText(m_values.value(field)); // the rule drops what it refuses
                    return;
                }
                m_values[field] = typed;
            });
            m_inputs.append(edit);
            column->addWidget(edit);
        }
        column->addWidget(makePlainLabel(QStringLiteral("Active"), {.weight = QFont::DemiBold}, this));
        m_switch = new AppSwitch(m_active, {}, this);
        m_switch->setObjectName(QStringLiteral("surveillance_setting_active"));
        // A change during a save is dropped, so m_active keeps the value that is being sent.
        connect(m_switch, &AppSwitch::changed, this, [this](bool on) {
            if (m_saving)
                return;
            m_active = on;
            m_switch->setValue(on);
        });
        column->addWidget(m_switch, 0, Qt::AlignLeft);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        m_cancel = new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"), .width = 110}, this);
        // Cancel is not disabled during a save, its click is simply ignored; the dialog stays
        // until the answer is there.
        connect(m_cancel, &QAbstractButton::clicked, this, [this] {
            if (!m_saving && m_close)
                m_close();
        });
        buttons->addWidget(m_cancel);
        m_submit = new CustomActionButton(
            {.text = m_editId ? QStringLiteral("Update") : QStringLiteral("Add Setting"),
             .width = 130,
             .loadingText = m_editId ? QStringLiteral("Updating...") : QStringLiteral("Adding...")},
            this);
        connect(m_submit, &QAbstractButton::clicked, this, [this] { auto run = submit(QPointer(this)); });
        buttons->addWidget(m_submit);
        column->addLayout(buttons);

        connect(m_exchangeBox, &AppDropdown::changed, this, [this](const QString& value) {
            // Choosing the same exchange again does nothing, so the chosen symbol survives it.
            if (m_saving || value == m_exchange)
                return;
            m_exchange = value;
            m_exchangeBox->setValue(value);
            // The symbol and the options belong to the exchange just left; both go before the new
            // list is asked for.
            m_symbol.clear();
            m_options.clear();
            showSymbols();
            if (!value.trimmed().isEmpty())
                auto run = loadSymbols(QPointer(this), value);
            else
                m_symbolLoads.voidAll();
        });
        connect(m_symbolBox, &AppDropdown::changed, this, [this](const QString& label) {
            if (m_saving || m_loadingSymbols)
                return;
            m_symbol.clear();
            // The box reports a label, the payload needs a symbol name. A label that matches none
            // of the options is taken as the symbol itself, so a name outside the list can still
            // be used.
            for (const auto& [shown, symbolName] : SymbolFilterDisplay::labelToSymbol(m_options))
                if (shown == label)
                    m_symbol = symbolName;
            if (m_symbol.isEmpty())
                m_symbol = label;
            showSymbols();
        });
        // Puts the starting symbol into the box before any load begins.
        showSymbols();
        auto exchanges = loadExchanges(QPointer(this));
        if (start.loadSymbols && !m_exchange.trimmed().isEmpty())
            auto run = loadSymbols(QPointer(this), m_exchange);
    }

private:
    // Brings the symbol box in line with the members. Its items, hint, value and enabled state are
    // set here alone, so call this after changing m_symbol, m_options, m_loadingSymbols or
    // m_saving.
    void showSymbols() {
        const QStringList labels = SymbolFilterDisplay::sortedLabels(SymbolFilterDisplay::labelToSymbol(m_options));
        // The items are replaced only when the labels differ from those shown last, so a mere
        // change of state leaves the list alone.
        if (labels != m_shownLabels) {
            m_shownLabels = labels;
            m_symbolBox->setItems(labels);
        }
        m_symbolBox->setHint(m_loadingSymbols ? QStringLiteral("Loading symbols...") : QStringLiteral("Symbol"));
        // A symbol without a label is shown by its bare name; this keeps the symbol of an edited
        // setting visible when its exchange does not list it.
        const std::optional<QString> label =
            m_symbol.isEmpty()
                ? std::nullopt
                : std::optional<QString>(SymbolFilterDisplay::labelForSymbol(m_options, m_symbol).value_or(m_symbol));
        m_symbolBox->setValue(label);
        m_symbolBox->setEnabled(!m_saving && !m_loadingSymbols);
    }

    // The flag is set first because showSymbols() reads it to enable or disable the symbol box.
    void setSaving(bool saving) {
        m_saving = saving;
        m_submit->setLoading(saving);
        m_exchangeBox->setEnabled(!saving);
        m_switch->setSwitchEnabled(!saving);
        // For a time column the input is the box around the field, and disabling it also disables
        // the field and the clock button inside.
        for (QWidget* input : m_inputs)
            input->setEnabled(!saving);
        showSymbols();
    }

    static QCoro::Task<void> loadExchanges(QPointer<SettingDialogContent> self) {
        if (!self->m_host.exchanges)
            co_return;
        auto reading = self->m_host.exchanges();
        const Result<QStringList> read = co_await reading;
        // A failed read leaves the list as it was; an exchange set at the start remains chosen and
        // can still be submitted.
        if (!self || read.isFailure())
            co_return;
        self->m_exchangeBox->setItems(read.value());
    }

    // Only the load of the exchange chosen last lands.
    static QCoro::Task<void> loadSymbols(QPointer<SettingDialogContent> self, QString exchange) {
        const RequestTicket ticket = self->m_symbolLoads.begin();
        self->m_loadingSymbols = true;
        self->showSymbols();
        QList<SymbolFilterOption> options;
        if (self->m_host.symbolOptions) {
            auto reading = self->m_host.symbolOptions(exchange);
            const Result<QList<SymbolFilterOption>> read = co_await reading;
            // An overtaken answer has to leave before the lines below: with "Beta" chosen while
            // "Alpha" loads, the loading flag by then belongs to the load for "Beta", and clearing
            // it would unlock the box too early.
            if (!self || !ticket.isCurrent())
                co_return;
            // A failed read counts as an empty list, so the box is usable again afterwards.
            if (read.isOk())
                options = read.value();
        }
        self->m_loadingSymbols = false;
        self->m_options = options;
        // The add dialog drops a symbol its exchange does not list; the edit dialog keeps it.
        if (!self->m_editId) {
            // The comparison is exact, including case. After a failed read nothing is listed, so
            // the add dialog clears its symbol then too.
            const bool listed = std::any_of(options.cbegin(), options.cend(),
                                            [&](const SymbolFilterOption& o) { return o.symbol == self->m_symbol; });
            if (!listed)
                self->m_symbol.clear();
        }
        self->showSymbols();
    }

    static QCoro::Task<void> submit(QPointer<SettingDialogContent> self) {
        if (!self || self->m_saving)
            co_return;
        const QString exchange = self->m_exchange.trimmed();
        if (exchange.isEmpty()) {
            AppToast::show(self,
                           {.message = QStringLiteral("Please select an exchange."), .tone = SnackBarTone::error});
            co_return;
        }
        // Set before the first wait, so that a second click finds m_saving and returns, and the
        // members cannot change before the payload is built.
        self->setSaving(true);
        std::optional<qint64> id;
        if (self->m_host.exchangeId) {
            auto resolving = self->m_host.exchangeId(exchange);
            const Result<std::optional<qint64>> resolved = co_await resolving;
            if (!self)
                co_return;
            // A failed or empty lookup does not stop the save: without an id the payload carries
            // the exchange name.
            if (resolved.isOk())
                id = resolved.value();
        }
        const SurveillanceRowPayload built =
            surveillanceDialogPayload(self->m_editId, self->m_host.type, self->m_active, exchange, id, self->m_symbol,
                                      self->m_values, self->m_host.columns);
        // Nothing has been sent yet. The inputs are unlocked first so that the user can fill in
        // the column the message names.
        if (built.emptyIntegerColumn) {
            self->setSaving(false);
            AppToast::show(self, {.message = QStringLiteral("Enter a value for %1.").arg(*built.emptyIntegerColumn),
                                  .tone = SnackBarTone::warning});
            co_return;
        }
        // Without a save function this stays false and the dialog remains open, just as after a
        // save that failed.
        bool stored = false;
        if (self->m_host.save) {
            auto saving = self->m_host.save(built.payload);
            stored = co_await saving;
        }
        if (!self)
            co_return;
        self->setSaving(false);
        // After a failed save the entries are still in place and can be submitted again.
        if (stored && self->m_close) {
            const std::function<void()> close = self->m_close; // closing deletes this content
            close();
        }
    }

    SurveillanceSettingDialogHost m_host;
    // Empty in the add dialog, the id of the setting in the edit dialog.
    std::optional<qint64> m_editId;
    std::function<void()> m_close;
    // Numbers the symbol loads so that one overtaken by a later choice can tell that it is stale.
    RequestGeneration m_symbolLoads;
    QString m_exchange;
    // The symbol's name as it goes into the payload, not the label in the box; empty means none.
    QString m_symbol;
    QList<SymbolFilterOption> m_options;
    // The labels last given to the symbol box, compared in showSymbols().
    QStringList m_shownLabels;
    bool m_active = true;
    bool m_loadingSymbols = false;
    bool m_saving = false;
    QHash<SurveillanceSettingValueField, QString> m_values;
    // The value inputs to lock during a save; as their parent, this widget owns them.
    QList<QWidget*> m_inputs;
    AppDropdown* m_exchangeBox = nullptr;
    AppDropdown* m_symbolBox = nullptr;
    AppSwitch* m_switch = nullptr;
    CustomOutlinedActionButton* m_cancel = nullptr;
    CustomActionButton* m_submit = nullptr;
};

void showSettingDialog(QWidget* context, const QString& title, SurveillanceSettingDialogHost host,
                       std::optional<SurveillanceSetting> edited, SurveillanceAddDialogStart start) {
    CommonDialogOptions options;
    options.title = title;
    options.width = 520;
    // The content brings its own Cancel and submit buttons, as they depend on the saving state.
    options.showButtons = false;
    // The builder holds copies, so it does not depend on this call's arguments when it runs.
    options.contentBuilder = [host, edited, start](std::function<void()> close) -> QWidget* {
        return new SettingDialogContent(host, edited, start, std::move(close));
    };
    CommonDialog::show(context, std::move(options));
}

} // namespace

void showAddSurveillanceSettingDialog(QWidget* context, SurveillanceSettingDialogHost host,
                                      SurveillanceAddDialogStart start) {
    showSettingDialog(context, QStringLiteral("Add Setting"), std::move(host), std::nullopt, std::move(start));
}

void showEditSurveillanceSettingDialog(QWidget* context, SurveillanceSettingDialogHost host,
                                       SurveillanceSetting setting) {
    SurveillanceAddDialogStart start;
    const QString label = setting.exchangeLabel();
    // "ALL" is a label and not an exchange to load symbols for, so the box starts empty and
    // submit() asks for a choice.
    start.exchange = label == u"ALL" ? QString() : label;
    start.symbol = setting.symbolName.trimmed();
    // No options come along here, so a named exchange has its symbols loaded when the dialog
    // opens.
    start.loadSymbols = !start.exchange.isEmpty();
    showSettingDialog(context, QStringLiteral("Edit Setting"), std::move(host), setting, std::move(start));
}

} // namespace brakenvale::surveillance
