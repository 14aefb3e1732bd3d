#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_wizard/presentation/update_access_bloc.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QStackedLayout;

namespace brakenvale {

class AppSwitch;
class UserBusySpinner;

// The content of the "Update Access" dialog: one row per switch of the user, two columns read
// left to right, a spinner in place of the switch whose save runs. Every finished save shows one
// toast; after a stored change `onUpdated` runs so that the opening screen reloads.
class UpdateAccessContent : public QWidget {
    Q_OBJECT
public:
    UpdateAccessContent(std::shared_ptr<UpdateAccessBloc> bloc, std::function<void()> onUpdated, QWidget* parent);
    UpdateAccessBloc& bloc() const { return *m_bloc; }
    AppSwitch* switchFor(const QString& key) const { return m_switches.value(key); }
    bool spinnerShownFor(const QString& key) const;
    // The red text of a failed load, empty otherwise.
    QString shownError() const;
    bool loaderShown() const;
    QStringList rowKeys() const;

private:
    void render();
    void rebuild(const UpdateAccessState& loaded);

    std::shared_ptr<UpdateAccessBloc> m_bloc;
    std::function<void()> m_onUpdated;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loader = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<TriggerSettingDefinition> m_definitions;
    QHash<QString, AppSwitch*> m_switches;
    QHash<QString, UserBusySpinner*> m_spinners;
    int m_toastedSerial = 0;
};

class UpdateAccessDialog {
public:
    // Opens the dialog of `user` over `context` (brings an open one of the same user to the
    // front). `makeBloc` gives a fresh state holder for each opening.
    static void show(QWidget* context, const User& user, std::function<void()> onUpdated,
                     std::function<std::shared_ptr<UpdateAccessBloc>()> makeBloc);
    static QString duplicateKeyFor(const QString& userId) { return QStringLiteral("update_access_") + userId; }
};

} // namespace brakenvale
