/*
 * Holds two dialog bodies that collect input, check it and send it in a coroutine: one ties
 * masters and their shares to an introducer, the other creates an introducer. Each is built by its
 * show() inside a CommonDialog, which supplies the function that closes it. Both keep one order:
 * check before sending, lock the inputs, await the writer, see whether the widget still lives,
 * unlock, then report and call back. The assign dialog saves row by row, so it can end partly
 * saved, and it remembers the finished rows when an outcome stays unknown.
 */
#include "features/settlement/presentation/desktop/master_sharing_dialogs.h"

#include "core/network/acting_form.h"
#include "core/utils/lost_answer_words.h"
#include "core/utils/number_readers.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// A missing, empty or non-numeric id gives 0: " 42 " reads as 42, "4x" as 0. A negative number
// passes through, so the caller must test for less than 1 and not just for 0.
qint64 sharingIdOf(const std::optional<QString>& id) {
    bool ok = false;
    const qint64 parsed = id ? id->trimmed().toLongLong(&ok) : 0;
    return ok ? parsed : 0;
}

// The tone travels as an int and is cast back here, so callers must pass the value of a
// SnackBarTone. Without a context no toast is shown.
void sharingToast(QWidget* context, const QString& message, int tone) {
    if (context)
        AppToast::showNow(context, ToastOptions{.message = message, .tone = SnackBarTone(tone)});
}

QLabel* sharingHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

// The rows are added last, because addRow() puts them into m_rowsLayout and their tick handler
// writes to m_all; both must exist by then.
AssignMasterDialog::AssignMasterDialog(Fields fields, MasterSharingWriters writers, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_writers(std::move(writers)) {
    setObjectName(QStringLiteral("assignMasterDialog"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(sharingHeading(m_fields.introducerName, this));
    auto* bulkRow = new QHBoxLayout;
    m_bulk = new QLineEdit(this);
    m_bulk->setObjectName(QStringLiteral("assignMasterBulkShare"));
    m_bulk->setPlaceholderText(QStringLiteral("% Sharing"));
    m_bulk->setFixedWidth(160);
    bulkRow->addWidget(m_bulk);
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("assignMasterApply"));
    connect(apply, &QPushButton::clicked, this, [this] { applyBulkShare(); });
    bulkRow->addWidget(apply);
    bulkRow->addStretch(1);
    m_addRow = new QPushButton(QStringLiteral("+ Add Row"), this);
    m_addRow->setObjectName(QStringLiteral("assignMasterAddRow"));
    // The new row starts unticked, so "select all" can no longer hold. Creating an unticked box
    // emits no toggled signal, so m_all has to be cleared by hand.
    connect(m_addRow, &QPushButton::clicked, this, [this] {
        addRow(std::nullopt, std::nullopt, false, DecimalAmount::fromInteger(10));
        m_all->setChecked(false);
    });
    bulkRow->addWidget(m_addRow);
    column->addLayout(bulkRow);
    auto* header = new QHBoxLayout;
    m_all = new QCheckBox(this);
    m_all->setObjectName(QStringLiteral("assignMasterSelectAll"));
    // Uses clicked and not toggled, since the rows' handler changes m_all through setChecked(),
    // which emits toggled but not clicked; otherwise the two would set each other off. Ticking
    // three unticked rows turns m_all off after the first and second and on again after the third.
    // The loop reads `on` and not the box, so this does not disturb it.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) {
        for (Row& row : m_rows)
            row.check->setChecked(on);
    });
    header->addWidget(m_all);
    header->addWidget(new QLabel(QStringLiteral("ASSIGNED MASTERS"), this), 1);
    header->addWidget(new QLabel(QStringLiteral("% SHARING"), this));
    column->addLayout(header);
    m_rowsLayout = new QVBoxLayout;
    column->addLayout(m_rowsLayout);
    m_update = new QPushButton(QStringLiteral("Update"), this);
    m_update->setObjectName(QStringLiteral("assignMasterUpdate"));
    m_update->setFixedWidth(120);
    connect(m_update, &QPushButton::clicked, this, [this] { update(); });
    column->addWidget(m_update, 0, Qt::AlignHCenter);

    // The first user that matches by id, or by name without regard to case, supplies the label, so
    // the dropdown shows one of its own items. With no match the stored name is shown. The row
    // keeps the stored master id either way.
    for (const AssignedMaster& existing : m_fields.existingMasters) {
        std::optional<QString> label;
        for (const MasterUser& user : m_fields.users) {
            if (user.id == existing.masterId || user.label.toLower() == existing.masterName.toLower()) {
                label = user.label;
                break;
            }
        }
        addRow(existing.masterId, label.value_or(existing.masterName), true, existing.sharePct);
    }
    // With no master assigned yet, the dialog opens with one blank row at 10 percent.
    if (m_rows.empty())
        addRow(std::nullopt, std::nullopt, false, DecimalAmount::fromInteger(10));
}

CommonDialog* AssignMasterDialog::show(QWidget* context, Fields fields, MasterSharingWriters writers) {
    CommonDialogOptions options;
    options.title = QStringLiteral("Assign master");
    options.width = 560;
    options.showButtons = false;
    // The builder moves its captures into the dialog, so it is good for a single call.
    options.contentBuilder = [fields = std::move(fields),
                              writers = std::move(writers)](std::function<void()> close) mutable -> QWidget* {
        // Replaces any onClose the caller had put into the fields.
        fields.onClose = close;
        return new AssignMasterDialog(std::move(fields), std::move(writers));
    };
    return CommonDialog::show(context, std::move(options));
}

void AssignMasterDialog::addRow(std::optional<QString> masterId, std::optional<QString> name, bool existing,
                                const DecimalAmount& share) {
    // The dropdown's handler captures this index and not the row, which is still a local here and
    // enters m_rows only at the end. The index stays right as long as rows are only appended.
    const int position = int(m_rows.size());
    // The last value is the master the row was opened with, and it is set only for an existing
    // assignment. It stays as it is when another master is chosen, so update() can tell a changed
    // share from a changed master.
    Row row{masterId, name, existing, existing ? masterId : std::nullopt};
    auto* line = new QHBoxLayout;
    row.check = new QCheckBox(this);
    row.check->setObjectName(QStringLiteral("assignMasterCheck%1").arg(position));
    // Runs for the user's ticks and for those set by "select all", and recounts every row, so
    // m_all ends up on exactly when all rows are ticked.
    connect(row.check, &QCheckBox::toggled, this, [this] {
        int ticked = 0;
        for (const Row& r : m_rows)
            ticked += r.check->isChecked() ? 1 : 0;
        m_all->setChecked(ticked == int(m_rows.size()));
    });
    line->addWidget(row.check);
    QStringList labels;
    for (const MasterUser& user : m_fields.users)
        labels.append(user.label);
    row.master = new AppDropdown({.type = AppDropdownType::search,
                                  .hint = QStringLiteral("Select"),
                                  .value = name,
                                  .items = labels,
                                  .width = 250},
                                 this);
    row.master->setObjectName(QStringLiteral("assignMasterRow%1").arg(position));
    connect(row.master, &AppDropdown::changed, this, [this, position](const QString& chosen) {
        if (m_saving || position >= int(m_rows.size()))
            return;
        Row& r = m_rows[size_t(position)];
        r.selectedMasterName = chosen;
        // Cleared before the search, so the old master's id cannot stay beside a new name. If the
        // chosen user has an empty id, the row holds a name only and update() looks it up again.
        r.masterId.reset();
        for (const MasterUser& user : m_fields.users) {
            if (user.label == chosen) {
                if (!user.id.isEmpty())
                    r.masterId = user.id;
                break;
            }
        }
    });
    line->addWidget(row.master, 1);
    row.percent = new QLineEdit(masterSharePctText(share), this);
    row.percent->setObjectName(QStringLiteral("assignMasterShare%1").arg(position));
    row.percent->setPlaceholderText(QStringLiteral("0"));
    row.percent->setFixedWidth(110);
    line->addWidget(row.percent);
    m_rowsLayout->addLayout(line);
    m_rows.push_back(std::move(row));
}

void AssignMasterDialog::notify(const QString& message, int tone) {
    m_lastNotice = message;
    sharingToast(this, message, tone);
}

// Fills in the ticked rows and sends nothing. The range is not tested here: 150 is written to the
// rows and refused later by update(). A text that is no number changes no row.
void AssignMasterDialog::applyBulkShare() {
    const std::optional<DecimalAmount> share = amountFromText(m_bulk->text());
    if (!share) {
        notify(QStringLiteral("Enter a valid % sharing value."), int(SnackBarTone::warning));
        return;
    }
    bool any = false;
    for (Row& row : m_rows) {
        if (row.check->isChecked()) {
            row.percent->setText(masterSharePctText(*share));
            any = true;
        }
    }
    if (!any)
        notify(QStringLiteral("Select at least one row."), int(SnackBarTone::warning));
}

// The Update button changes only its text; a second press is stopped by the m_saving test at the
// start of update().
void AssignMasterDialog::setSaving(bool saving) {
    m_saving = saving;
    m_update->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Update"));
    m_bulk->setEnabled(!saving);
    m_addRow->setEnabled(!saving);
    for (Row& row : m_rows)
        row.percent->setEnabled(!saving);
}

// Works in three stages: gather and check the rows, send them one at a time, report. One bad share
// ends it before anything is sent. A row with no master chosen is skipped, so a spare blank row is
// no error.
QCoro::Task<> AssignMasterDialog::update() {
    if (m_saving)
        co_return;
    bool ok = false;
    const qint64 introducerId = m_fields.introducerId.toLongLong(&ok);
    if (!ok || introducerId < 1) {
        notify(QStringLiteral("Invalid introducer."), int(SnackBarTone::error));
        co_return;
    }
    // Holds copies of what each save needs, because the dialog and its m_rows may be gone after
    // the first wait.
    struct Save {
        QString name;
        std::optional<QString> masterId;
        std::optional<QString> openedMasterId;
        DecimalAmount share;
    };
    QList<Save> saves;
    for (const Row& row : m_rows) {
        const QString name = row.selectedMasterName.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const std::optional<DecimalAmount> share = amountFromText(row.percent->text());
        if (!share) {
            notify(QStringLiteral("Enter a valid % sharing for %1.").arg(name), int(SnackBarTone::warning));
            co_return;
        }
        // The server judges totals; a single share outside 0–100 is never sent.
        if (*share < DecimalAmount() || DecimalAmount::fromInteger(100) < *share) {
            notify(QStringLiteral("Enter a % sharing between 0 and 100 for %1.").arg(name), int(SnackBarTone::warning));
            co_return;
        }
        saves.append({name, row.masterId, row.openedMasterId, *share});
    }
    if (saves.isEmpty()) {
        notify(QStringLiteral("Select at least one master."), int(SnackBarTone::warning));
        co_return;
    }
    setSaving(true);
    // From the first co_await until `self` is tested, the code may use only locals. The loop keeps
    // to that, so closing the dialog does not stop the remaining saves.
    QPointer<AssignMasterDialog> self(this);
    const QList<MasterUser> users = m_fields.users;
    MasterSharingWriters writers = m_writers;
    // Every row's save is a press of this dialog, after the saves before it: pressed again after an
    // outcome not known, each asks again under its own first key.
    const ActingForm::Weak form = ActingForm::current();
    // One text per row, with its parts joined by the ASCII unit separator so that "a" + "bc" and
    // "ab" + "c" stay different. An equal list means the same masters, shares and order as before.
    QStringList batch;
    for (const Save& save : saves)
        batch.append(QStringList{save.name, save.masterId.value_or(QString()), save.openedMasterId.value_or(QString()),
                                 save.share.toText()}
                         .join(QChar(0x1f)));
    // Finished rows are skipped only for the same live form and an unchanged batch. Two weak
    // pointers share an owner when neither comes before the other by owner_before; the expired()
    // tests are needed because two empty ones would pass that check too.
    const bool sameForm = m_savedBeforeUnknown && !form.expired() && !m_savedBeforeUnknown->form.expired() &&
                          !form.owner_before(m_savedBeforeUnknown->form) &&
                          !m_savedBeforeUnknown->form.owner_before(form) && m_savedBeforeUnknown->batch == batch;
    // These are positions in `saves`, which mean the same rows only while the batch is equal. The
    // record is dropped right after it is read, so it serves one press and must be earned again.
    QSet<int> savedRows = sameForm ? m_savedBeforeUnknown->rows : QSet<int>();
    m_savedBeforeUnknown.reset();
    int saved = 0;
    QStringList byEarlierPress; // the masters whose save the server had made for an earlier press
    QString failedName;
    QString failure;
    for (int at = 0; at < saves.size(); ++at) {
        const Save& save = saves[at];
        // Counted as saved but not sent again. If row 0 was saved and the outcome of row 1 stayed
        // unknown, the next press skips row 0 and goes on with row 1.
        if (savedRows.contains(at)) {
            byEarlierPress.append(save.name);
            ++saved;
            continue;
        }
        // The row's own id is the fallback, so an existing master missing from the user list can
        // still be saved. A row with only a name gets its id from the user with that label.
        std::optional<QString> found = save.masterId;
        for (const MasterUser& user : users) {
            if (user.label == save.name || (save.masterId && user.id == *save.masterId)) {
                found = user.id;
                break;
            }
        }
        const qint64 rootId = sharingIdOf(found);
        if (rootId < 1) {
            failedName = save.name;
            failure = QStringLiteral("Could not resolve master \"%1\".").arg(save.name);
            break;
        }
        Result<QString> outcome = QString();
        // A row moved to another master ties that one; only a row still on the master it was
        // opened with changes its share in place.
        if (save.openedMasterId == QString::number(rootId)) {
            // A new row never comes here: its openedMasterId is empty, and an empty optional
            // equals no string.
            const UpdateRootMasterIntroducerParams params{rootId, save.share};
            auto pending = ActingForm::sendFrom(form, [&] { return (*writers.update)(params); });
            outcome = co_await pending;
        } else {
            const AssignRootMasterIntroducerParams params{rootId, introducerId, save.share};
            auto pending = ActingForm::sendFrom(form, [&] { return (*writers.assign)(params); });
            outcome = co_await pending;
        }
        // The first failure ends the loop, so the rows after it are not sent.
        if (!outcome) {
            failedName = save.name;
            failure = outcome.failure().message();
            break;
        }
        if (ActingForm::answeredEarlierPress(form))
            byEarlierPress.append(save.name);
        savedRows.insert(at);
        ++saved;
    }
    if (!self)
        co_return; // closed meanwhile: nothing more on screen
    // Touches widgets, so it must stay behind the test of `self`.
    setSaving(false);
    // Only the unknown-outcome message with at least one saved row leaves a record. After any
    // other failure the next press sends every row again. savedRows includes rows carried over
    // from the press before, so progress adds up over several tries.
    if (failure == lost_answer::kOutcomeUnknown && !savedRows.isEmpty())
        m_savedBeforeUnknown = SavedBeforeUnknown{form, batch, savedRows};
    // Saved again after an outcome not known, the server gives the earlier press's answer for the
    // masters that press saved: told as that press's.
    const QString someEarlier = byEarlierPress.isEmpty()
                                    ? QString()
                                    : u' ' + ActingForm::toldOfAnswer(true, QString(),
                                                                      QStringLiteral("saved the assignment of ") +
                                                                          byEarlierPress.join(QStringLiteral(", ")));
    // With nothing saved, only the failure is told and onSaved is not called. A stop at the last
    // of three rows reads "2 of 3 master assignments saved", then the master's name and the
    // reason.
    if (!failure.isEmpty()) {
        if (saved == 0) {
            notify(failure, int(SnackBarTone::error));
            co_return;
        }
        // The rows before the failure are saved on the server: the page shows them; the dialog
        // stays for the rest.
        notify(QStringLiteral("%1 of %2 master assignments saved; %3: %4")
                       .arg(saved)
                       .arg(saves.size())
                       .arg(failedName, failure) +
                   someEarlier,
               int(SnackBarTone::error));
        if (m_fields.onSaved)
            m_fields.onSaved();
        co_return;
    }
    const QString done = saved == 1 ? QStringLiteral("Master assignment saved.")
                                    : QStringLiteral("%1 master assignments saved.").arg(saved);
    // If every counted save was answered for an earlier press, the whole notice is told as that
    // press's. In a mixture the names of the earlier ones follow the count; with none, someEarlier
    // is empty and adds nothing.
    if (byEarlierPress.size() == saved)
        notify(ActingForm::toldOfAnswer(true, done,
                                        saved == 1 ? QStringLiteral("saved this master assignment")
                                                   : QStringLiteral("saved these master assignments")),
               int(SnackBarTone::success));
    else
        notify(done + someEarlier, int(SnackBarTone::success));
    // Copied to locals because either callback may destroy the dialog, and m_fields with it, while
    // the function is still running.
    const std::function<void()> onSaved = m_fields.onSaved;
    const std::function<void()> onClose = m_fields.onClose;
    if (onSaved)
        onSaved();
    if (onClose)
        onClose();
}

AddThirdPartyDialog::AddThirdPartyDialog(QWidget* page, std::function<void(const RootIntroducer&)> onCreated,
                                         std::function<void()> onClose, MasterSharingWriters writers, QWidget* parent)
    : QWidget(parent), m_page(page), m_onCreated(std::move(onCreated)), m_onClose(std::move(onClose)),
      m_writers(std::move(writers)) {
    setObjectName(QStringLiteral("addThirdPartyDialog"));
    auto* column = new QVBoxLayout(this);
    // Places the label but hands back the edit unplaced, so that the password can share a row with
    // its "Show" button.
    const auto field = [&](const char* label, const char* hint, const char* name) {
        column->addWidget(new QLabel(QString::fromLatin1(label), this));
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(QString::fromLatin1(hint));
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_username = field("Username", "Enter username", "thirdPartyUsername");
    column->addWidget(m_username);
    m_password = field("Password", "Enter password", "thirdPartyPassword");
    m_password->setEchoMode(QLineEdit::Password);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password, 1);
    m_eye = new QPushButton(QStringLiteral("Show"), this);
    m_eye->setObjectName(QStringLiteral("thirdPartyPasswordEye"));
    // The echo mode is the only record of whether the password is shown; the button's text names
    // what the next press will do.
    connect(m_eye, &QPushButton::clicked, this, [this] {
        const bool hidden = m_password->echoMode() == QLineEdit::Password;
        m_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        m_eye->setText(hidden ? QStringLiteral("Hide") : QStringLiteral("Show"));
    });
    passwordRow->addWidget(m_eye);
    column->addLayout(passwordRow);
    m_displayName = field("Display Name", "Enter display name", "thirdPartyDisplayName");
    column->addWidget(m_displayName);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("thirdPartyAdd"));
    m_add->setFixedWidth(120);
    connect(m_add, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_add, 0, Qt::AlignHCenter);
}

CommonDialog* AddThirdPartyDialog::show(QWidget* page, std::function<void(const RootIntroducer&)> onCreated,
                                        MasterSharingWriters writers) {
    CommonDialogOptions options;
    options.title = QStringLiteral("Add Third Party");
    options.width = 420;
    options.showButtons = false;
    // If the page is gone by the time the content is built, the dialog gets a null page and its
    // notices show no toast.
    QPointer<QWidget> context(page);
    options.contentBuilder = [context, onCreated = std::move(onCreated),
                              writers = std::move(writers)](std::function<void()> close) mutable -> QWidget* {
        return new AddThirdPartyDialog(context, std::move(onCreated), std::move(close), std::move(writers));
    };
    return CommonDialog::show(page, std::move(options));
}

// The toast belongs to the page and not to this widget, which submit() closes right after its
// success notice.
void AddThirdPartyDialog::notify(const QString& message, int tone) {
    m_lastNotice = message;
    sharingToast(m_page, message, tone);
}

// The Add button stays enabled and changes only its text, so m_submitting is what keeps a second
// press from sending twice.
QCoro::Task<> AddThirdPartyDialog::submit() {
    if (m_submitting)
        co_return;
    CreateRootIntroducerParams params{m_username->text(), m_password->text(), m_displayName->text()};
    // An empty text means the input is accepted; otherwise it is the message to show, and the
    // fields stay open for correction.
    const QString refused = createRootIntroducerInputError(params);
    if (!refused.isEmpty()) {
        notify(refused, int(SnackBarTone::warning));
        co_return;
    }
    m_submitting = true;
    m_add->setText(QStringLiteral("Adding..."));
    for (QLineEdit* edit : {m_username, m_password, m_displayName})
        edit->setEnabled(false);
    QPointer<AddThirdPartyDialog> self(this);
    // Copied into the coroutine, so the writer outlives a dialog that is closed during the wait.
    std::shared_ptr<CreateRootIntroducer> create = m_writers.create;
    // Taken before the wait and used after it, so the answer is judged against the form that was
    // current when Add was pressed.
    const ActingForm::Weak form = ActingForm::current();
    auto pending = (*create)(std::move(params));
    const Result<RootIntroducer> created = co_await pending;
    // Once the dialog is closed there is neither a notice nor a callback, even if the introducer
    // was created.
    if (!self)
        co_return;
    // Unlocked for success and failure alike. After a failure all three texts are still there, so
    // Add can be pressed again as it is; the password is cleared only once the introducer exists.
    m_submitting = false;
    m_add->setText(QStringLiteral("Add"));
    for (QLineEdit* edit : {m_username, m_password, m_displayName})
        edit->setEnabled(true);
    if (!created) {
        const QString message = created.failure().message();
        notify(message.isEmpty() ? QStringLiteral("Failed to create third party.") : message, int(SnackBarTone::error));
        co_return;
    }
    m_password->clear();
    // Added again after an outcome not known, the answer is the introducer the earlier press made.
    notify(ActingForm::toldOfAnswer(form, QStringLiteral("Root introducer created."),
                                    QStringLiteral("created this root introducer")),
           int(SnackBarTone::success));
    // Local copies for the same reason as in AssignMasterDialog::update(): a callback may destroy
    // the dialog that holds the originals.
    const std::function<void(const RootIntroducer&)> onCreated = m_onCreated;
    const std::function<void()> onClose = m_onClose;
    if (onCreated)
        onCreated(created.value());
    if (onClose)
        onClose();
}

} // namespace brakenvale
