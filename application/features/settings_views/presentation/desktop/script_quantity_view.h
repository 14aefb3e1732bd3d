#pragma once

#include "features/settings_views/presentation/desktop/dialog_holder.h"
#include "features/settings_views/presentation/script_quantity_bloc.h"

#include <QObject>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace brakenvale {
class AppDropdown;
class ViewResetButtons;
} // namespace brakenvale

namespace brakenvale::settings_views {

struct ScriptQuantityDialogData {
    QList<ScriptQuantity> rows{};
    QString exchange{};
    QString group{};
    int totalRecords = 0;
    bool isClient = false;
    // The content is rebuilt when this changes, so a new pair starts unsorted and unscrolled.
    QString identity() const { return exchange + QStringLiteral("_") + group; }
    bool operator==(const ScriptQuantityDialogData&) const = default;
};

// The engine's one script quantity dialog: its data and whether it is open. Rows delivered
// while it is open update it in place; closing it forgets the data.
class ScriptQuantityDialogHolder : public DialogHolder<ScriptQuantityDialogData> {
public:
    void showOrUpdate(QWidget* context, ScriptQuantityDialogData data);
};

// The columns of the rows: "TYPE" only when quantity and lot rows are mixed, else the lot or
// the quantity titles.
QList<QString> scriptQuantityColumnTitles(const QList<ScriptQuantity>& rows);

// The script quantity page: its filter bar and a hint; the rows open in the shared dialog.
class ScriptQuantityView : public QWidget {
    Q_OBJECT
public:
    ScriptQuantityView(std::shared_ptr<ScriptQuantityBloc> bloc, std::shared_ptr<ScriptQuantityDialogHolder> dialog,
                       ScriptQuantityFilterContext context, bool isClient, QWidget* parent = nullptr);

private:
    void render();
    void react();
    void view();
    const ScriptQuantityFilters* shownFilters() const;

    std::shared_ptr<ScriptQuantityBloc> m_bloc;
    std::shared_ptr<ScriptQuantityDialogHolder> m_dialog;
    ScriptQuantityFilterContext m_context;
    bool m_client;
    std::optional<ScriptQuantityFilters> m_lastFilters;
    std::optional<QString> m_localGroup;
    bool m_rendering = false;

    AppDropdown* m_exchange = nullptr;
    AppDropdown* m_group = nullptr;
    ViewResetButtons* m_buttons = nullptr;
    QLabel* m_hint = nullptr;
};

} // namespace brakenvale::settings_views
