/*
 * Draws a user dropdown, a count, a message and a table from the bloc's current state, and turns
 * what the user does into events added to that bloc. Control runs in a circle: an event changes
 * the state, the bloc's signal calls `render`, and `render` rebuilds what is on screen from the
 * whole state. The two dialogs are opened with callbacks that add a refresh event, so their
 * results also come back through the bloc. The chosen label is held by the page as well as by the
 * state, and `render` decides which of the two is shown.
 */
#include "features/settlement/presentation/desktop/master_sharing_page.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/settlement/presentation/desktop/master_sharing_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale {

// `bloc` must not be null: it is connected, rendered and given an event here without a check.
// `writers` is kept because it is handed on each time a dialog is opened.
SettlementMasterSharingPage::SettlementMasterSharingPage(std::shared_ptr<SettlementMasterSharingBloc> bloc,
                                                         MasterSharingWriters writers, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_writers(std::move(writers)) {
    setObjectName(QStringLiteral("settlementMasterSharingPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    auto* header = new QHBoxLayout;
    m_user = new AppDropdown({.type = AppDropdownType::search, .hint = QStringLiteral("User"), .width = 220}, this);
    m_user->setObjectName(QStringLiteral("masterSharingUser"));
    connect(m_user, &AppDropdown::changed, this, [this](const QString& label) { onUserSelected(label); });
    header->addWidget(m_user, 0, Qt::AlignBottom);
    m_addThirdParty =
        new CustomActionButton({.text = QStringLiteral("Add Third Party"), .width = 150, .height = 35}, this);
    m_addThirdParty->setObjectName(QStringLiteral("masterSharingAddThirdParty"));
    // The dialog's callback holds this guarded pointer, so if it runs after the page is destroyed
    // it finds null and does nothing.
    QPointer<SettlementMasterSharingPage> self(this);
    connect(m_addThirdParty, &QAbstractButton::clicked, this, [this, self] {
        AddThirdPartyDialog::show(
            this,
            [self](const RootIntroducer& created) {
                if (!self)
                    return;
                // The label is remembered before the refreshed list arrives. Until the loaded
                // users contain it, `render` finds it unknown and leaves the dropdown without a
                // value.
                self->m_selectedLabel = created.listLabel();
                self->m_bloc->add(RefreshRootIntroducersEvent{created});
            },
            m_writers);
    });
    header->addWidget(m_addThirdParty, 0, Qt::AlignBottom);
    header->addStretch(1);
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
    m_count->setObjectName(QStringLiteral("masterSharingCount"));
    header->addWidget(m_count, 0, Qt::AlignBottom);
    column->addLayout(header);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("masterSharingMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message, 1);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("masterSharingTable"));
    m_table->setColumns(masterSharingColumns().columns());
    column->addWidget(m_table, 1);
    // Connected before the load event is added, so that no state change of the load is missed. The
    // direct `render` call below draws the starting state, for which no signal comes.
    connect(m_bloc.get(), &SettlementMasterSharingBloc::stateChanged, this, [this] { render(); });
    render();
    m_bloc->add(LoadMasterSharingDataEvent{});
}

// Closes the bloc even if another owner still shares it, so a bloc serves one page and must not be
// reused for a second.
SettlementMasterSharingPage::~SettlementMasterSharingPage() {
    if (m_bloc)
        m_bloc->close();
}

void SettlementMasterSharingPage::onUserSelected(const QString& label) {
    // An empty label keeps both the remembered selection and the list as they are.
    if (label.isEmpty())
        return;
    m_selectedLabel = label;
    // The dropdown gives back only text, so the user is found again by the same `listLabel` that
    // filled it. The event needs the id as a string.
    for (const RootIntroducer& user : m_bloc->state().users) {
        if (user.listLabel() == label) {
            m_bloc->add(SelectMasterEvent{QString::number(user.id), user.listLabel()});
            return;
        }
    }
}

// Builds the dialog's input from the state at this moment; later state changes do not reach a
// dialog already open.
void SettlementMasterSharingPage::openAssignDialog(const MasterSharingEntry& entry) {
    const QList<RootIntroducer> users = m_bloc->state().users;
    AssignMasterDialog::Fields fields;
    fields.introducerId = entry.id;
    fields.introducerName = entry.name;
    for (const RootIntroducer& user : users) {
        // The introducer is left out of the choices, so it cannot be picked as its own root
        // master.
        if (QString::number(user.id) != entry.id)
            fields.users.append({QString::number(user.id), user.listLabel()});
    }
    // Each assigned master is matched to a user by id or, regardless of case, by username, and
    // then takes that user's id and label with its own share. Its name thus reads exactly like the
    // matching choice in the list above. For example, a master named "ABC" with an unfamiliar id
    // matches the user "abc". One that matches nobody is passed on unchanged rather than dropped.
    for (const AssignedMaster& master : entry.masters) {
        AssignedMaster shown = master;
        for (const RootIntroducer& user : users) {
            if (QString::number(user.id) == master.masterId || user.username.toLower() == master.masterName.toLower()) {
                shown = {QString::number(user.id), user.listLabel(), master.sharePct};
                break;
            }
        }
        fields.existingMasters.append(shown);
    }
    QPointer<SettlementMasterSharingPage> self(this);
    // The refresh carries no user here, unlike the one after a third party is created, since no
    // new user has to be selected.
    fields.onSaved = [self] {
        if (self)
            self->m_bloc->add(RefreshRootIntroducersEvent{});
    };
    AssignMasterDialog::show(this, std::move(fields), m_writers);
}

void SettlementMasterSharingPage::render() {
    const SettlementMasterSharingState& s = m_bloc->state();
    // The state holder's selection wins when it changed (a refresh narrowing to a new user).
    if (s.isLoaded() && s.selectedMasterName &&
        (!m_previous.isLoaded() || m_previous.selectedMasterName != s.selectedMasterName ||
         m_previous.users != s.users))
        m_selectedLabel = s.selectedMasterName;
    // Stored only after the comparison above. Stored earlier, a loaded state would be compared
    // with itself and its selection would never be adopted. Because of the comparison, a label
    // just picked survives a state that changes neither the users nor the selected name.
    m_previous = s;
    QStringList labels;
    if (s.isLoaded()) {
        for (const RootIntroducer& user : s.users)
            labels.append(user.listLabel());
    }
    m_user->setItems(labels);
    // Outside the loaded phase `labels` is empty, so nothing is known and the dropdown is blank.
    // `m_selectedLabel` itself is kept, and shows again once a loaded list contains it.
    const bool known = m_selectedLabel && labels.contains(*m_selectedLabel);
    m_user->setValue(known ? m_selectedLabel : std::nullopt);
    m_count->setVisible(s.isLoaded());
    m_count->setCount(int(s.entries.size()));
    setTextRole(m_message, s.phase == LoadStatus::failure ? VisualRole::negative : VisualRole::mutedText);
    // The message and the table share the same space, and exactly one of them is visible.
    const bool table = s.phase != LoadStatus::loading && s.phase != LoadStatus::failure && !s.entries.isEmpty();
    if (s.phase == LoadStatus::loading)
        m_message->setText(QStringLiteral("Loading..."));
    else if (s.phase == LoadStatus::failure)
        m_message->setText(s.message);
    else
        m_message->setText(known ? QStringLiteral("No master assignments found")
                                 : QStringLiteral("No third parties found"));
    m_message->setVisible(!table);
    m_table->setVisible(table);
    QPointer<SettlementMasterSharingPage> self(this);
    TableRows<MasterSharingEntry>::Functions f;
    f.rowKey = [](const MasterSharingEntry& e) { return e.id; };
    // Built again with the edit action, which the constructor's call left out because it needed
    // only the column list. The lambdas below copy the descriptions, as the row source is used
    // after this method returns.
    const TableColumnDescriptions<MasterSharingEntry> columns =
        masterSharingColumns([self](const MasterSharingEntry& e) {
            if (self)
                self->openAssignDialog(e);
        });
    f.cellBuilder = [columns](const MasterSharingEntry& e, const ViewTableColumn& c) { return columns.cell(e, c); };
    f.sortValue = [columns](const MasterSharingEntry& e, const QString& id) { return columns.sortKey(e, id); };
    // Raised on every render, so each row set reaches the table as a new list, never as an
    // extension of the last.
    m_table->setRows(std::make_shared<TableRows<MasterSharingEntry>>(
                         std::vector<MasterSharingEntry>(s.entries.cbegin(), s.entries.cend()), std::move(f)),
                     ++m_generation);
}

} // namespace brakenvale
