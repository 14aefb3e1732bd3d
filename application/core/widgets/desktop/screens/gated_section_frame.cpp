/*
 * Decides whether a page's body exists, from the current session and the page's access rule.
 * Construction registers a session listener and makes the first decision; each later notification
 * runs the same refresh, which reads everything anew and so can be repeated without harm. Body and
 * tab index are compared with what is held, and one signal covers both.
 */
#include "core/widgets/desktop/screens/gated_section_frame.h"

#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

GatedSectionFrame::GatedSectionFrame(Fields fields, SectionFrameServices services, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_services(std::move(services)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_services.onSessionChange) {
        QPointer<GatedSectionFrame> self(this);
        // The callback is held by the service, so it checks that the frame still exists before
        // using it.
        m_services.onSessionChange(this, [self] {
            if (self)
                self->refresh();
        });
    }
    refresh();
}

int GatedSectionFrame::sectionTabIndex(AppSection section, int indexFromRole) {
    switch (section) {
    case AppSection::view:
        return 2;
    case AppSection::operations:
        return indexFromRole < 0 ? 6 : indexFromRole;
    case AppSection::surveillance:
        return indexFromRole < 0 ? 7 : indexFromRole;
    case AppSection::report:
    case AppSection::tools:
        return indexFromRole;
    }
    return indexFromRole;
}

bool GatedSectionFrame::admits(const SectionSessionView& session, const AccessRule& rule) {
    // Being signed in is tested first, so a rule never runs for a signed-out session.
    return session.signedIn && (!rule || rule(session));
}

int GatedSectionFrame::tabIndex() const {
    const SectionSessionView session = m_services.session ? m_services.session() : SectionSessionView{};
    // Without a role lookup the index is -1, which gives 6 for operations but stays -1 for report
    // and tools.
    const int fromRole = m_services.tabIndexForRole ? m_services.tabIndexForRole(m_fields.section, session.role) : -1;
    return sectionTabIndex(m_fields.section, fromRole);
}

void GatedSectionFrame::refresh() {
    const SectionSessionView session = m_services.session ? m_services.session() : SectionSessionView{};
    const bool admitted = admits(session, m_fields.access);
    bool changed = false;
    // A body already held is kept, so repeated refreshes do not lose the page's state. Once
    // deleted, the guarded pointer reads null and a later admission builds a new one.
    if (admitted && !m_body && m_fields.body) {
        m_body = m_fields.body(this);
        if (m_body)
            layout()->addWidget(m_body);
        changed = true;
    } else if (!admitted && m_body) {
        // Nothing of a refused page stays: its state holder and subscriptions go with it.
        delete m_body.data();
        changed = true;
    }
    if (!admitted && session.signedIn && !m_redirectPending && m_services.scheduleMarketWatch) {
        // One move per refusal: the flag clears after the frame in which the move runs.
        m_redirectPending = true;
        m_services.scheduleMarketWatch(this);
        QPointer<GatedSectionFrame> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_redirectPending = false;
        });
    }
    const int index = tabIndex();
    // A role change can move the tab, say from 3 to 4, while the body stays, and that alone must
    // be signalled.
    if (index != m_lastTabIndex) {
        m_lastTabIndex = index;
        changed = true;
    }
    if (changed)
        Q_EMIT sectionChanged();
}

OperationsPageWrapper::OperationsPageWrapper(QString title, std::function<QWidget*(QWidget* parent)> body,
                                             SectionFrameServices services, QWidget* parent)
    : GatedSectionFrame(
          Fields{
              .section = AppSection::operations,
              .title = std::move(title),
              .body = std::move(body),
              .access = &OperationsPageWrapper::mayOpen,
          },
          std::move(services), parent) {}

bool OperationsPageWrapper::mayOpen(const SectionSessionView& session) {
    // Checks the sign-in itself because it is also callable without a frame.
    return session.signedIn && session.triggers.showOperationsTab(session.role);
}

} // namespace brakenvale
