/*
 * Shows one user's triggers as a two-column grid of switches in a dialog and sends changes to an
 * UpdateAccessBloc. show() passes a builder that makes the bloc, adds the load event and hands the
 * bloc to the content widget, which shares its ownership. A toggle only adds an event; what the
 * grid displays comes back through stateChanged and render(), which chooses between loader, error
 * and grid. m_switches and m_spinners point into the cells that rebuild() replaces, so they are
 * refilled together with them.
 */
#include "features/user_wizard/presentation/desktop/update_access_dialog.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/app_loading_text.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/user_directory/user_busy_spinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// The trigger's letter tile in the accent tint, as on the trigger step.
QLabel* updateAccessTile(const TriggerSettingDefinition& definition, QWidget* parent) {
    auto* tile = new QLabel(definition.label.trimmed().left(1).toUpper(), parent);
    tile->setFixedSize(26, 26);
    tile->setAlignment(Qt::AlignCenter);
    // A label does not paint its Window colour by itself, so without this the tint set below would
    // not show.
    tile->setAutoFillBackground(true);
    const auto tint = [tile] {
        const ThemePalette palette = ThemePalette::of(tile);
        QPalette colours = tile->palette();
        colours.setColor(QPalette::Window, palette.color(ColorRole::selectedFill));
        colours.setColor(QPalette::WindowText, palette.role(VisualRole::accentText));
        tile->setPalette(colours);
    };
    tint();
    new ThemeFollower(tile, tint);
    return tile;
}

QLabel* updateAccessRowLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    label->setFont(font);
    // Two lines at most, the rest cut with an ellipsis.
    const QFontMetrics metrics(font);
    const int width = 220;
    QString first;
    QString rest = text;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString line;
    int used = 0;
    for (; used < words.size(); ++used) {
        const QString tried = line.isEmpty() ? words[used] : line + QLatin1Char(' ') + words[used];
        // A first word wider than the limit is still taken, otherwise the first line would be
        // empty. If "A B" measures 180 and "A B C" 260, the loop stops with `used` at 2: "A B"
        // stays and "C" goes to the second line.
        if (metrics.horizontalAdvance(tried) > width && !line.isEmpty())
            break;
        line = tried;
    }
    first = line;
    rest = words.mid(used).join(QLatin1Char(' '));
    label->setText(rest.isEmpty() ? first
                                  : first + QLatin1Char('\n') + metrics.elidedText(rest, Qt::ElideRight, width));
    label->setToolTip(text);
    setTextRole(label, VisualRole::title);
    return label;
}

} // namespace

UpdateAccessContent::UpdateAccessContent(std::shared_ptr<UpdateAccessBloc> bloc, std::function<void()> onUpdated,
                                         QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_onUpdated(std::move(onUpdated)) {
    setObjectName(QStringLiteral("updateAccessContent"));
    m_stack = new QStackedLayout(this);
    m_loader = new AppLoadingText(QStringLiteral("Loading..."), this);
    m_loader->setMinimumHeight(120);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("updateAccessError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setMinimumHeight(120);
    m_error->setWordWrap(true);
    setTextRole(m_error, VisualRole::negative);
    QFont small = m_error->font();
    small.setPointSizeF(12);
    m_error->setFont(small);
    m_grid = new QWidget(this);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(8);
    m_gridLayout->setVerticalSpacing(6);
    m_stack->addWidget(m_loader);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_grid);
    connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
    // The builder in show() adds the load event before this object exists, so a state change may
    // already have passed; the direct call draws the state as it is now.
    render();
}

void UpdateAccessContent::render() {
    const UpdateAccessState state = m_bloc->state();
    if (state.status == LoadStatus::initial || state.status == LoadStatus::loading) {
        m_stack->setCurrentWidget(m_loader);
        return;
    }
    if (state.status == LoadStatus::failure) {
        m_error->setText(state.errorMessage.value_or(QString()));
        m_stack->setCurrentWidget(m_error);
        return;
    }
    const UpdateAccessState& loaded = state;
    // Cells are replaced only when the definitions differ. Otherwise the existing switches are
    // just updated, so a render that follows a click does not delete the switch that is still
    // emitting.
    if (loaded.definitions != m_definitions)
        rebuild(loaded);
    for (const TriggerSettingDefinition& d : std::as_const(m_definitions)) {
        const bool saving = loaded.updatingKey == d.key;
        if (AppSwitch* toggle = m_switches.value(d.key)) {
            // The switch follows the value in the state, not the last click, and a key without a
            // stored setting uses the definition's default.
            toggle->setValue(loaded.settingsByKey.value(d.key, d.defaultValue));
            toggle->setVisible(!saving);
        }
        if (UserBusySpinner* spinner = m_spinners.value(d.key))
            spinner->setVisible(saving);
    }
    m_stack->setCurrentWidget(m_grid);
    // One toast for each finished save; a stored change tells the opener.
    if (loaded.feedbackSerial != m_toastedSerial && loaded.feedbackMessage) {
        // Stored before the toast and the callback, so a render they might cause does not announce
        // the same save again. With m_toastedSerial at 2, serial 3 toasts once; an equal message
        // under serial 4 toasts again.
        m_toastedSerial = loaded.feedbackSerial;
        // Feedback without a tone counts as success, so it also reaches m_onUpdated.
        const SnackBarTone tone = loaded.feedbackTone.value_or(SnackBarTone::success);
        AppToast::show(this, {*loaded.feedbackMessage, tone});
        if (tone == SnackBarTone::success && m_onUpdated)
            m_onUpdated();
    }
}

void UpdateAccessContent::rebuild(const UpdateAccessState& loaded) {
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Each deleted cell took its switch and spinner along, so the pointers in both maps are
    // dangling until they are cleared.
    m_switches.clear();
    m_spinners.clear();
    m_definitions = loaded.definitions;
    for (qsizetype i = 0; i < m_definitions.size(); ++i) {
        const TriggerSettingDefinition& d = m_definitions[i];
        auto* cell = new QWidget(m_grid);
        cell->setObjectName(QStringLiteral("update_access_row_") + d.key);
        cell->setFixedHeight(36);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(updateAccessTile(d, cell));
        row->addWidget(updateAccessRowLabel(d.label, cell), 1);
        row->addSpacing(2);
        auto* toggle = new AppSwitch(loaded.settingsByKey.value(d.key, d.defaultValue), {}, cell);
        toggle->setObjectName(QStringLiteral("update_access_switch_") + d.key);
        auto* spinner = new UserBusySpinner(16, cell);
        spinner->setVisible(false);
        row->addWidget(toggle);
        row->addWidget(spinner);
        // Copied for the handler, which outlives this loop: `d` refers into m_definitions, and
        // that list is replaced at the next rebuild.
        const QString key = d.key;
        connect(toggle, &AppSwitch::changed, this, [this, key](bool value) {
            m_bloc->add(UpdateAccessTriggerSetting{key, value});
        });
        m_switches.insert(key, toggle);
        m_spinners.insert(key, spinner);
        // Fills row by row: index 0 goes to (0, 0), 1 to (0, 1), 2 to (1, 0) and 5 to (2, 1).
        m_gridLayout->addWidget(cell, int(i / 2), int(i % 2));
    }
    m_gridLayout->setColumnStretch(0, 1);
    m_gridLayout->setColumnStretch(1, 1);
}

// isHidden() reflects the explicit setVisible() calls, whereas isVisible() would be false whenever
// a parent is not on screen. An unknown key gives a null pointer and so false.
bool UpdateAccessContent::spinnerShownFor(const QString& key) const {
    UserBusySpinner* spinner = m_spinners.value(key);
    return spinner && !spinner->isHidden();
}

// The label keeps its text after a failure, so the page check is what empties the result once
// another page shows.
QString UpdateAccessContent::shownError() const {
    return m_stack->currentWidget() == m_error ? m_error->text() : QString();
}

bool UpdateAccessContent::loaderShown() const {
    return m_stack->currentWidget() == m_loader;
}

QStringList UpdateAccessContent::rowKeys() const {
    QStringList keys;
    for (const TriggerSettingDefinition& d : m_definitions)
        keys.append(d.key);
    return keys;
}

// Does nothing without a context or a bloc factory; onUpdated may be empty, as it is tested before
// the call.
void UpdateAccessDialog::show(QWidget* context, const User& user, std::function<void()> onUpdated,
                              std::function<std::shared_ptr<UpdateAccessBloc>()> makeBloc) {
    if (!context || !makeBloc)
        return;
    CommonDialogOptions options;
    options.title = QStringLiteral("Update Access (") + user.userName + QLatin1Char(')');
    options.width = 640;
    options.showButtons = false;
    options.duplicateKey = duplicateKeyFor(user.id);
    options.preventDuplicate = true;
    // The builder captures copies, so it does not depend on the `user` reference still being valid
    // when it runs.
    const QString userId = user.id;
    const QString userType = user.type;
    options.contentBuilder = [makeBloc, onUpdated, userId, userType](std::function<void()>) -> QWidget* {
        std::shared_ptr<UpdateAccessBloc> bloc = makeBloc();
        bloc->add(LoadUpdateAccess{userId, userType});
        return new UpdateAccessContent(std::move(bloc), onUpdated, nullptr);
    };
    CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
