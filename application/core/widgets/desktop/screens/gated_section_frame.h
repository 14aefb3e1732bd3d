#pragma once

#include "core/session/session_trigger_settings.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QObject;

namespace brakenvale {

// The top bar sections a framed page belongs to.
enum class AppSection { view, report, tools, operations, surveillance };

// The session as a gated frame reads it: signed in (or must change the password) with user data,
// the role of the user's role record, and the session's trigger settings.
struct SectionSessionView {
    bool signedIn = false;
    QString role{};
    SessionTriggerSettings triggers{nullptr};
};

// What every gated frame of a window shares, registered once by the shell.
struct SectionFrameServices {
    std::function<SectionSessionView()> session{};
    // Calls `listener` on every change of the session or of its trigger settings while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> listener)> onSessionChange{};
    // For a page the signed-in session may not see: after the next frame, unless the page is gone,
    // a session end runs or the session is signed out, the route becomes "/market-watch"
    // (`AuthHandler::scheduleMarketWatchIfLoggedInWithoutPermission`).
    std::function<void(QObject* page)> scheduleMarketWatch{};
    // The section's tab index on the top bar for the role (negative when the role has none).
    std::function<int(AppSection section, const QString& role)> tabIndexForRole{};
};

// The frame of a route body that belongs to one top bar section and may refuse a session. While
// the access rule refuses a signed-in session the body is not built (one built earlier is
// dropped), the page is empty and the route is moved to the market watch once per refusal;
// signed out, the page is empty and stays. It decides again on every session or trigger change.
// The shell's page frame reads `tabIndex()`, `title()` and the export actions for the top bar.
class GatedSectionFrame : public QWidget {
    Q_OBJECT
public:
    using AccessRule = std::function<bool(const SectionSessionView& session)>;

    struct Fields {
        AppSection section = AppSection::view;
        QString title{};
        std::function<QWidget*(QWidget* parent)> body{};
        AccessRule access{}; // none: every signed-in session
        std::function<QCoro::Task<void>()> onExportPdf{};
        std::function<QCoro::Task<void>()> onExportExcel{};
    };

    GatedSectionFrame(Fields fields, SectionFrameServices services, QWidget* parent = nullptr);

    // Reads the session again: builds, keeps or drops the body, and schedules the move away.
    void refresh();

    QWidget* body() const { return m_body; }
    const QString& title() const { return m_fields.title; }
    AppSection section() const { return m_fields.section; }
    // The section's tab for the current role.
    int tabIndex() const;
    bool hasExports() const { return bool(m_fields.onExportPdf) || bool(m_fields.onExportExcel); }
    const std::function<QCoro::Task<void>()>& onExportPdf() const { return m_fields.onExportPdf; }
    const std::function<QCoro::Task<void>()>& onExportExcel() const { return m_fields.onExportExcel; }

    // The tab of a section given the role's index: the Operations tab is 6 and the Surveillance
    // tab 7 when the role's index is negative; the View tab is 2.
    static int sectionTabIndex(AppSection section, int indexFromRole);
    // Whether the session passes the rule: signed in and, with a rule, admitted by it.
    static bool admits(const SectionSessionView& session, const AccessRule& rule);

Q_SIGNALS:
    // The tab index or the shown body changed.
    void sectionChanged();

private:
    Fields m_fields;
    SectionFrameServices m_services;
    QPointer<QWidget> m_body;
    bool m_redirectPending = false;
    int m_lastTabIndex = -1;
};

// The frame of every Operations page: a super administrator always, an administrator whose
// trigger settings allow operations ("operation_allowed"), nobody else.
class OperationsPageWrapper final : public GatedSectionFrame {
    Q_OBJECT
public:
    OperationsPageWrapper(QString title, std::function<QWidget*(QWidget* parent)> body, SectionFrameServices services,
                          QWidget* parent = nullptr);

    static bool mayOpen(const SectionSessionView& session);
};

} // namespace brakenvale
