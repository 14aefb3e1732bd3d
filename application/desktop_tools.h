#pragma once

#include <memory>

namespace brakenvale {

class PageRegistry;
class ToolRegistry;

// The tools' host: the first host route's page (the market watch), brought back for a tool,
// opens the tool its route argument names after its first frame. `tools` holds what the
// modules registered.
void mountDesktopTools(PageRegistry& pages, std::shared_ptr<const ToolRegistry> tools);

} // namespace brakenvale
