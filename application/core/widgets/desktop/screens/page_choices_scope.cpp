/*
 * Finds the page scope for a widget by climbing its parents, looking at direct children of each
 * one.
 */
#include "core/widgets/desktop/screens/page_choices_scope.h"

#include "core/state/page_choices.h"

#include <QWidget>

namespace brakenvale {

PageChoicesScope::PageChoicesScope(QString routeName, std::shared_ptr<PageChoices> choices, QWidget* page)
    : QObject(page), m_routeName(std::move(routeName)), m_choices(std::move(choices)) {}

PageChoicesScope* PageChoicesScope::of(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* scope = at->findChild<PageChoicesScope*>(QString(), Qt::FindDirectChildrenOnly);
            scope && scope->m_choices)
            return scope;
        // The window itself is searched before the climb stops, so a parented dialog never reaches
        // the page behind it.
        if (at->isWindow())
            break;
    }
    return nullptr;
}

} // namespace brakenvale
