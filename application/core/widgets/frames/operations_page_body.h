#pragma once

#include "core/di/service_registry.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"

#include <QString>

#include <functional>
#include <utility>

namespace brakenvale {

// The shell's frame services as a module finds them; without a shell (a test's registry) every
// frame stays empty.
inline SectionFrameServices registeredFrameServices(ServiceRegistry& sl) {
    return sl.isRegistered<SectionFrameServices>() ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
}

// Registers `route` in `pages` (the shell's page registry) as an Operations page titled `title`:
// each opening frames a fresh `body`, which the frame builds only for a session that may open the
// Operations menu.
template <class Pages>
void registerOperationsBody(Pages& pages, ServiceRegistry* sl, const QString& route, const QString& title,
                            std::function<QWidget*(QWidget* parent)> body) {
    pages.registerBody(route, [sl, title, body = std::move(body)](const auto& request) -> QWidget* {
        return new OperationsPageWrapper(title, body, registeredFrameServices(*sl), request.parent);
    });
}

} // namespace brakenvale
