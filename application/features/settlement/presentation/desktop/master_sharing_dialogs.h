#pragma once

#include "core/network/acting_form.h"
#include "features/settlement/presentation/master_sharing_bloc.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brakenvale {

class AppDropdown;
class CommonDialog;

// What the two sharing dialogs send through.
struct MasterSharingWriters {
    std::shared_ptr<AssignRootMasterIntroducer> assign{};
    std::shared_ptr<UpdateRootMasterIntroducer> update{};
    std::shared_ptr<CreateRootIntroducer> create{};
};

// The root masters of one introducer and their shares. Every filled row is saved in order: PATCH
// for a row still on the master it was opened with, PUT for any other. A press while a save runs
// does nothing; a share outside 0–100 is refused before anything is sent; a save that fails part
// way refreshes the page (the rows before it were saved) and stays open. Pressed again after a row
// met an outcome not known, the same rows send only what the press before got no answer for.
class AssignMasterDialog : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString introducerId{};
        QString introducerName{};
        QList<AssignedMaster> existingMasters{};
        QList<MasterUser> users{};
        std::function<void()> onSaved;
        std::function<void()> onClose;
    };
    AssignMasterDialog(Fields fields, MasterSharingWriters writers, QWidget* parent = nullptr);

    // Opens the dialog titled "Assign master" over the window of `context`.
    static CommonDialog* show(QWidget* context, Fields fields, MasterSharingWriters writers);

    // The last toast's text, for the screen's tests.
    QString lastNotice() const { return m_lastNotice; }

private:
    struct Row {
        std::optional<QString> masterId{};
        std::optional<QString> selectedMasterName{};
        bool isExisting = false;
        // The master the row was opened with: only a row still on it changes a share in place.
        std::optional<QString> openedMasterId{};
        QCheckBox* check = nullptr;
        AppDropdown* master = nullptr;
        QLineEdit* percent = nullptr;
    };
    void addRow(std::optional<QString> masterId, std::optional<QString> name, bool existing,
                const DecimalAmount& share);
    void applyBulkShare();
    void notify(const QString& message, int tone);
    void setSaving(bool saving);
    QCoro::Task<> update();

    Fields m_fields;
    MasterSharingWriters m_writers;
    std::vector<Row> m_rows;
    QVBoxLayout* m_rowsLayout = nullptr;
    QCheckBox* m_all = nullptr;
    QLineEdit* m_bulk = nullptr;
    QPushButton* m_addRow = nullptr;
    QPushButton* m_update = nullptr;
    bool m_saving = false;
    QString m_lastNotice;
    // The rows a save had saved when a later row met an outcome not known: the same rows pressed
    // again in that form tell them as that press's instead of saving them again (their answers
    // settled their keys, so a second save would be a new one).
    struct SavedBeforeUnknown {
        ActingForm::Weak form{};
        QStringList batch{};
        QSet<int> rows{};
    };
    std::optional<SavedBeforeUnknown> m_savedBeforeUnknown{};
};

// A new third party with its own sign-in. A press while one is being created does nothing; the
// password goes only into the request and is cleared once sent.
class AddThirdPartyDialog : public QWidget {
    Q_OBJECT
public:
    AddThirdPartyDialog(QWidget* page, std::function<void(const RootIntroducer&)> onCreated,
                        std::function<void()> onClose, MasterSharingWriters writers, QWidget* parent = nullptr);

    // Opens the dialog titled "Add Third Party" over the window of `page`; its toasts show on `page`.
    static CommonDialog* show(QWidget* page, std::function<void(const RootIntroducer&)> onCreated,
                              MasterSharingWriters writers);

    QString lastNotice() const { return m_lastNotice; }

private:
    void notify(const QString& message, int tone);
    QCoro::Task<> submit();

    QPointer<QWidget> m_page;
    std::function<void(const RootIntroducer&)> m_onCreated;
    std::function<void()> m_onClose;
    MasterSharingWriters m_writers;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_displayName = nullptr;
    QPushButton* m_eye = nullptr;
    QPushButton* m_add = nullptr;
    bool m_submitting = false;
    QString m_lastNotice;
};

} // namespace brakenvale
