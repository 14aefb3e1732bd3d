#include "core/router/page_registry.h"

#include "core/utils/soft_assert.h"

namespace brakenvale {

void PageRegistry::registerPage(const QString& routeName, PageFactory factory) {
    BV_SOFT_ASSERT(!m_factories.contains(routeName), "page registered twice for one route");
    m_factories.insert(routeName, std::move(factory));
}

const PageFactory* PageRegistry::find(const QString& routeName) const {
    const auto it = m_factories.constFind(routeName);
    return it == m_factories.cend() ? nullptr : &it.value();
}

} // namespace brakenvale
