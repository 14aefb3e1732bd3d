#pragma once

namespace brakenvale {

class PageRegistry;
class ServiceRegistry;

// The activity reports of this module: "/activity-report" (profile activity, with its detail
// dialogs) and "/back-office-activity-report" (back-office activity, with its change-log
// dialogs), both in the report frame with its two exports.
void registerActivityReportPages(PageRegistry& pages, ServiceRegistry& services);

} // namespace brakenvale
