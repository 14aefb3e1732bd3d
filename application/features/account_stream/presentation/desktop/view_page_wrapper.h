#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class ViewUserFilterCubit;
class ViewUserFilterSession;

// What the frame hands to the top bar section of the shell.
struct ViewPageFrameInputs {
    int tabIndex = 2; // the "View" tab
    std::optional<QString> role{};
    QString title{};
    std::function<void()> onReload{};
    std::function<QCoro::Task<void>()> onExportPdf{};
    std::function<QCoro::Task<void>()> onExportExcel{};
    bool showExport = false;
};

// The session as the frame reads it: signed in (or must change password) with user data, and
// the role record's role name (empty when there is no role record).
struct ViewPageSessionView {
    bool signedInWithUser = false;
    QString roleName{};
};

// The frame of every route page of the "View" menu: the top bar section (built by the shell
// through `buildSection`, updated through `updateSection`) around one hosted screen of any kind.
class ViewPageWrapper : public QWidget {
    Q_OBJECT
public:
    using SectionBuilder = std::function<QWidget*(QWidget* parent, const ViewPageFrameInputs& inputs, QWidget* child)>;
    using SectionUpdater = std::function<void(QWidget* section, const ViewPageFrameInputs& inputs)>;

    struct Fields {
        QString title{};
        QWidget* child = nullptr; // the hosted screen; the frame takes it
        std::function<QCoro::Task<void>()> onExportPdf{};
        std::function<QCoro::Task<void>()> onExportExcel{};
        std::function<void()> onReload{};
        bool showExport = true;
    };

    ViewPageWrapper(Fields fields, std::function<ViewPageSessionView()> session, SectionBuilder build,
                    SectionUpdater update = {}, QWidget* parent = nullptr);

    // Rebuilds the section's inputs from the session (the owner calls it on every session change).
    void refresh();

    const ViewPageFrameInputs& inputs() const { return m_inputs; }
    QWidget* section() const { return m_section; }
    QWidget* child() const { return m_child; }

    // The role the top bar shows: the role name of a signed-in session, none otherwise.
    static std::optional<QString> roleFor(const ViewPageSessionView& session);

private:
    ViewPageFrameInputs inputsFor(const ViewPageSessionView& session) const;

    Fields m_fields;
    std::function<ViewPageSessionView()> m_session;
    SectionUpdater m_update;
    ViewPageFrameInputs m_inputs;
    QPointer<QWidget> m_section;
    QPointer<QWidget> m_child;
};

// The role texts of the frames' reload, export and gate rules.
class ViewPageRoles {
public:
    // The pending orders reload: signed in with user data and the role, trimmed and lower-cased, "client".
    static bool reloadClientFlag(const ViewPageSessionView& session);
    // Exports read the role lower-cased but not trimmed.
    static bool exportClientFlag(const ViewPageSessionView& session);
    static bool exportAdminFlag(const ViewPageSessionView& session);
    // The deals export's user columns: not for a client; for administrators and masters.
    static bool dealsUserColumns(const ViewPageSessionView& session);
    // The trades page shows its export control unless the display role is "Client".
    static bool tradesShowExport(const ViewPageSessionView& session);
    // The deleted and rejected trade pages: a signed-in session that passes the trigger rule
    // (`allowedByTriggers`, given the role name).
    static bool passesTradeActionGate(const ViewPageSessionView& session,
                                      const std::function<bool(const QString&)>& allowedByTriggers);
};

// The date-time text of every exported cell: "07/03/2025 | 12:05:09 AM", in local time.
class ViewTableExportFormat {
public:
    static QString dateTime(const QDateTime& time);
    static QString dateTimeOr(const std::optional<QDateTime>& time);
};

// The profile id that server exports send: the page's user filter choice, else the shared
// session's, when 1 or more.
std::optional<qint64> viewExportProfileId(const ViewUserFilterCubit* pageFilter, const ViewUserFilterSession& session);

} // namespace brakenvale
