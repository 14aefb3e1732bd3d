/*
 * Lets the user attach a CSV file to each allowed exchange and import its spread settings, or skip
 * the step altogether. Whether the section is open is a choice held in this view, while files,
 * running import and finished imports come from the bloc's state. redraw combines the two and is
 * called both by render and by the switch. Picking a file and importing it are separate events,
 * and while an import is running neither a new pick nor a second import is started.
 */
#include "features/user_wizard/presentation/desktop/user_form_spread_step_view.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// The file cell: the whole box takes the tap, and Space or Enter while Tab has brought the
// keyboard to it; the field inside only shows the name.
class SpreadFileCell final : public QFrame {
public:
    // The callback is stored first and the stored copy is handed to the key handler, since the
    // parameter has been moved from by then.
    SpreadFileCell(std::function<void()> onTap, QWidget* parent) : QFrame(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        PressedByKeys::install(this, m_onTap);
    }

protected:
    // Acts on release, and only with the pointer still inside the box, so a press can be cancelled
    // by dragging away. An empty callback is skipped because calling an empty std::function
    // throws.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QLabel* spreadStepText(const QString& text, QWidget* parent, VisualRole role) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(10);
    label->setFont(font);
    setTextRole(label, role);
    return label;
}

// Tells whether the user has spread work to come back to: an imported exchange, or a file path
// that is not blank. An entry holding just spaces does not count.
bool spreadWorkExists(const UserFormState& state) {
    if (!state.importedSpreadExchanges.isEmpty())
        return true;
    for (const QString& key : state.spreadSettingFiles.keys())
        if (!state.spreadSettingFiles.value(key).trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

SpreadSettingStepView::SpreadSettingStepView(UserFormBloc& bloc, QWidget* parent) : UserFormStepView(bloc, parent) {
    setObjectName(QStringLiteral("spreadSettingStep"));
    // Read from the state once, so returning to the step with files attached finds the section
    // open. After that the switch decides, and a later state does not open or close it.
    m_wanted = spreadWorkExists(bloc.state());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel = makeUserFormPanel(this);
    outer->addWidget(panel);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Need Spread Setting?"), panel);
    QFont bold = title->font();
    bold.setPointSizeF(13);
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    m_switch = new AppSwitch(m_wanted, {}, panel);
    m_switch->setObjectName(QStringLiteral("spreadWantedSwitch"));
    connect(m_switch, &AppSwitch::changed, this, [this](bool value) {
        // redraw disables the switch during an import; this check also keeps a change that still
        // arrives from hiding the running row.
        if (lastState().importingSpreadExchange)
            return;
        // The choice is not sent to the bloc, so no render will follow and the view has to redraw
        // itself.
        m_wanted = value;
        redraw();
    });
    titleRow->addWidget(m_switch);
    column->addLayout(titleRow);
    column->addWidget(spreadStepText(
        QStringLiteral("Spread settings are optional. Import CSV files for exchanges you need, or tap Next to skip."),
        panel, VisualRole::mutedText));
    // Everything that depends on the switch sits in this one widget, so closing the section is a
    // single setVisible call.
    m_body = new QWidget(panel);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_draftMissing =
        spreadStepText(QStringLiteral("User draft is not ready. Please try again."), m_body, VisualRole::negative);
    body->addWidget(m_draftMissing);
    m_empty = spreadStepText(QStringLiteral("Select exchanges in Exchange Allow to import spread settings."), m_body,
                             VisualRole::mutedText);
    body->addWidget(m_empty);
    m_table = new QWidget(m_body);
    m_grid = new QGridLayout(m_table);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(6);
    body->addWidget(m_table);
    m_count = spreadStepText(QString(), m_body, VisualRole::accentText);
    body->addWidget(m_count);
    column->addWidget(m_body);
    // Asks for the allowed exchanges once the event loop runs again, after the constructor has
    // finished. The bloc may have gone by then.
    QTimer::singleShot(0, this, [this] {
        if (blocAlive())
            send(RestoreAllowedExchangesEvent{});
    });
    start();
}

// Redraws on every state without comparing. The toast needs the comparison, because the success
// message can stay in the state across later changes and would otherwise pop up again with each of
// them.
void SpreadSettingStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    redraw();
    if (next.spreadImportSuccessMessage &&
        (!previous || previous->spreadImportSuccessMessage != next.spreadImportSuccessMessage)) {
        ++m_toasts;
        AppToast::show(this, {*next.spreadImportSuccessMessage, SnackBarTone::success});
    }
}

// Safe to repeat: it derives the visibility and text of each widget from the last state and
// m_wanted, and rebuilds the rows just when the list of names differs.
void SpreadSettingStepView::redraw() {
    const UserFormState& state = lastState();
    const bool importing = state.importingSpreadExchange.has_value();
    m_switch->setValue(m_wanted);
    m_switch->setSwitchEnabled(!importing);
    m_body->setVisible(m_wanted);
    // Applies to a new user alone: when editing, a missing draft id is no problem and gives no
    // message.
    m_draftMissing->setVisible(!state.isEditMode && !state.draftId);
    const QStringList names = UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state);
    m_empty->setVisible(names.isEmpty());
    m_table->setVisible(!names.isEmpty());
    // The comparison covers order as well as content. Once past it, m_names equals the current
    // names and the lookups below find a widget for each of them.
    if (names != m_names)
        rebuildRows(names);
    for (const QString& name : std::as_const(m_names)) {
        // An empty optional equals no name, so with no import running this is false for each row.
        // During an import it is true for the importing row, which shows "Loading..." in place of
        // its button, while the other buttons take the disabled look.
        const bool mine = state.importingSpreadExchange == name;
        m_loading.value(name)->setVisible(mine);
        m_imports.value(name)->setVisible(!mine);
        m_imports.value(name)->setDisabledLook(importing && !mine);
        m_checks.value(name)->setVisible(state.importedSpreadExchanges.contains(name));
        // Shows the file name without its folder, so "/data/rates.csv" appears as "rates.csv". An
        // exchange without a file gives an empty text.
        setUserFormFieldText(m_fileFields.value(name)->lineEdit(),
                             QFileInfo(state.spreadSettingFiles.value(name)).fileName());
    }
    m_count->setVisible(!state.importedSpreadExchanges.isEmpty());
    m_count->setText(QString::number(state.importedSpreadExchanges.size()) + QStringLiteral(" exchange(s) imported"));
}

// Deletes the old grid content and builds a header line and one line per exchange. The lookup
// tables are emptied because their pointers refer to widgets that have just been deleted.
void SpreadSettingStepView::rebuildRows(const QStringList& names) {
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_fileCells.clear();
    m_fileFields.clear();
    m_imports.clear();
    m_loading.clear();
    m_checks.clear();
    m_names = names;
    int c = 0;
    for (const char* title : {"EXCHANGE", "FILE ATTACHMENT", "ACTION"}) {
        auto* header = new QLabel(QLatin1String(title), m_table);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        m_grid->addWidget(header, 0, c++, Qt::AlignCenter);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        const int row = int(i) + 1;
        auto* exchange = new QWidget(m_table);
        auto* exchangeRow = new QHBoxLayout(exchange);
        exchangeRow->setContentsMargins(0, 0, 0, 0);
        exchangeRow->setSpacing(4);
        auto* label = new QLabel(name, exchange);
        QFont semi = label->font();
        semi.setPointSizeF(12);
        semi.setWeight(QFont::DemiBold);
        label->setFont(semi);
        exchangeRow->addWidget(label);
        // Each row gets its tick mark up front; redraw then shows it for the imported exchanges.
        auto* check = spreadStepText(QStringLiteral("\u2714"), exchange, VisualRole::accentText);
        check->setObjectName(QStringLiteral("spread_imported_") + name);
        exchangeRow->addWidget(check);
        m_checks.insert(name, check);
        m_grid->addWidget(exchange, row, 0, Qt::AlignCenter);

        auto* cell = new SpreadFileCell([this, name] { pickFor(name); }, m_table);
        cell->setObjectName(QStringLiteral("spread_file_") + name);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(8, 6, 8, 6);
        CustomInputFieldOptions options;
        options.hint = QStringLiteral("Browse File");
        options.height = 32;
        options.fillWidth = true;
        options.readOnly = true;
        auto* field = new CustomInputField(options, cell);
        // Clicks pass through the field to the cell around it, so the whole box reacts as one
        // target.
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The cell is the Tab stop: its field, where no key does anything, is passed over.
        field->lineEdit()->setFocusPolicy(Qt::NoFocus);
        cellLayout->addWidget(field);
        m_fileCells.insert(name, cell);
        m_fileFields.insert(name, field);
        m_grid->addWidget(cell, row, 1);

        auto* action = new QWidget(m_table);
        auto* actionRow = new QHBoxLayout(action);
        actionRow->setContentsMargins(0, 0, 0, 0);
        auto* loading = spreadStepText(QStringLiteral("Loading..."), action, VisualRole::text);
        auto* import = new CustomActionButton(
            {.text = QStringLiteral("Import"), .width = 80, .height = 28, .borderRadius = 8}, action);
        import->setObjectName(QStringLiteral("spread_import_") + name);
        connect(import, &QAbstractButton::clicked, this, [this, name] {
            // The button may still be clickable while another row is importing, so the check is
            // made here and does not rest on its look.
            if (!lastState().importingSpreadExchange)
                send(ImportSpreadSettingsEvent{name});
        });
        actionRow->addWidget(loading);
        actionRow->addWidget(import);
        m_loading.insert(name, loading);
        m_imports.insert(name, import);
        m_grid->addWidget(action, row, 2, Qt::AlignCenter);
    }
    m_grid->setColumnMinimumWidth(0, 120);
    m_grid->setColumnMinimumWidth(1, 200);
    m_grid->setColumnMinimumWidth(2, 100);
    m_grid->setColumnStretch(1, 1);
}

// Opens the file dialog for one exchange and stores the chosen path in the state; the import
// itself waits for the Import button. Without a picker in the context nothing happens.
void SpreadSettingStepView::pickFor(const QString& exchange) {
    if (lastState().importingSpreadExchange)
        return;
    std::shared_ptr<FilePickerDialog> picker = UserFormStepContextSource::of(bloc())->context().filePicker;
    if (!picker)
        return;
    // The lambda captures nothing on purpose. Its closure is destroyed when pickFor returns, while
    // the coroutine may still be waiting for the dialog; parameters are copied into the
    // coroutine's frame and stay valid.
    auto run = [](std::shared_ptr<FilePickerDialog> dialog, QPointer<SpreadSettingStepView> self,
                  QString name) -> QCoro::Task<> {
        QStringList extensions{QStringLiteral("csv")};
        const Result<std::optional<PickedFile>> picked =
            co_await dialog->pickOne(self.data(), std::move(extensions), false, true);
        // The view or the bloc can disappear while the dialog is open, so the guarded pointer is
        // tested first, before it is used. A failed result is tested before value() is read.
        if (!self || !self->blocAlive() || picked.isFailure() || !picked.value() || picked.value()->path.isEmpty())
            co_return; // cancelled, gone or no path: nothing changes
        self->send(UpdateSpreadFileEvent{name, picked.value()->path});
    };
    // A QCoro task starts at once and runs on after its task object is dropped, so nobody has to
    // wait for it here.
    [[maybe_unused]] auto picking = run(std::move(picker), QPointer<SpreadSettingStepView>(this), exchange);
}

// Uses isHidden, not isVisible: it reports the label's own setting, even while the page itself is
// not on the screen. An unknown exchange has no label and gives false.
bool SpreadSettingStepView::loadingShownFor(const QString& exchange) const {
    QLabel* label = m_loading.value(exchange);
    return label && !label->isHidden();
}

bool SpreadSettingStepView::checkShownFor(const QString& exchange) const {
    QLabel* check = m_checks.value(exchange);
    return check && !check->isHidden();
}

// Hiding m_body does not mark its children as hidden, so m_wanted has to be checked separately.
// The two text getters below and tableShown do the same.
QString SpreadSettingStepView::importedCountText() const {
    return m_count->isHidden() || !m_wanted ? QString() : m_count->text();
}

QString SpreadSettingStepView::draftMissingText() const {
    return m_draftMissing->isHidden() || !m_wanted ? QString() : m_draftMissing->text();
}

QString SpreadSettingStepView::emptyText() const {
    return m_empty->isHidden() || !m_wanted ? QString() : m_empty->text();
}

bool SpreadSettingStepView::tableShown() const {
    return m_wanted && !m_table->isHidden();
}

} // namespace brakenvale
