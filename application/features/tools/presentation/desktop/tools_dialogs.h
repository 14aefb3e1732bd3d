#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {
class NotificationSettingsStore;
}

namespace brakenvale::tools {

class ShortcutsBloc;
class TotalVolumeBloc;

// The dialogs of the top bar's Tools menu. Each title is its dialog's duplicate key: opening a
// dialog again while it is open replaces the open one.
struct NotificationSettingsDialog {
    static void show(QWidget* context, std::shared_ptr<NotificationSettingsStore> store);
};

struct AboutDialogBox {
    // `versionText` is "<version>+<build>", empty when the package information is unreadable.
    static void show(QWidget* context, QString versionText);
    // What the dialog shows for the version: the text, or "—" without one.
    static QString shownVersion(const QString& versionText);
};

struct ShortcutsDialog {
    static void show(QWidget* context, std::function<std::shared_ptr<ShortcutsBloc>()> bloc);
};

struct TotalVolumeDialog {
    static void show(QWidget* context, std::function<std::shared_ptr<TotalVolumeBloc>()> bloc);
};

// The centred placeholder text of a tools route page ("About Page - Coming Soon").
QWidget* makeToolsPlaceholderPage(const QString& text, QWidget* parent);

} // namespace brakenvale::tools
