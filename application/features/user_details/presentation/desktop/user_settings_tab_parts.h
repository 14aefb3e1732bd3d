#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QValidator;
class QWidget;

namespace brakenvale {

class ViewDataTable;
enum class SnackBarTone;

// The toast of a settings tab's last save. A save that starts takes it off the screen, so what
// shows next is that save's own outcome and no earlier success stands beside a save still running.
class SaveOutcomeToast {
public:
    // Called as a save starts: dismisses the tab's toast while it still shows the last outcome.
    void saveStarted(QWidget* tab);
    void show(QWidget* tab, const QString& message, SnackBarTone tone);

private:
    QString m_shown; // the last outcome this tab put on screen
};

// One persistent line editor per cell key (a prefix and the row id), so a redraw never takes
// the text or the cursor from the person typing: `show` sets the text only when it differs
// from the row's value, and a reset drops every editor so each starts again from its row.
class UserSettingsCellEditors {
public:
    // The editor of `key`, created under `parent` on first use.
    QLineEdit* editor(const QString& key, QWidget* parent);
    // Puts `text` into the editor unless it already reads so.
    static void show(QLineEdit* editor, const QString& text);
    void clear();
    qsizetype size() const { return m_editors.size(); }

private:
    QHash<QString, QPointer<QLineEdit>> m_editors;
};

// The small parts the settings tabs of the user details dialog share.
namespace user_settings_tab {

// Takes the focus from whatever inside `tab` holds it, so a reset can drop the cell editors.
void dropFocus(QWidget* tab);
QLineEdit* bulkField(const QString& name, const QString& hint, QWidget* parent);
// Digits only, no leading zero; `percent` also caps at 100.
QValidator* numberValidator(bool percent, QObject* parent);
QLabel* plainText(const QString& text, QWidget* parent);
QPushButton* linkButton(const QString& text, QWidget* parent);
// A line editor of a table cell named `key`, in a holder that centres it in the row.
QWidget* cellField(const QString& key, bool percent, QWidget* parent, QLineEdit** field);
// The table of a tab's editable rows: rows 52 high that a tap does not select, filling the width,
// and at least 360 high, as the dialog sizes its tab to what the tab asks for.
ViewDataTable* editableRowsTable(const QString& name, QWidget* parent);

} // namespace user_settings_tab

} // namespace brakenvale
