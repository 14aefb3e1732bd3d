#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/audit_reports/domain/backoffice_activity_repository.h"
#include "features/audit_reports/domain/profile_activity_repository.h"
#include "features/audit_reports/presentation/desktop/activity_detail_dialog.h"

#include <memory>

namespace brakenvale {

class BookFilterOptions;
class TableExportService;

// What the two activity report pages read of the engine.
struct ActivityReportServices {
    std::shared_ptr<ProfileActivityRepository> profile{};
    std::shared_ptr<BackOfficeActivityRepository> backOffice{};
    ActivityDetailHolder::GetExchanges exchanges{};
    TableExportService* exporter = nullptr;
    BookFilterOptions* filterOptions = nullptr;
    // The signed-in user's role and profile id text.
    std::function<QString()> role{};
    std::function<QString()> userId{};
    TodayFn today = localToday;
};

// "Activity Report": the recorded setting categories of one profile. A client sees its own at
// once and no filter bar; other roles choose "User Type" and "Username" and press "View". A
// click on an activity opens its detail dialog for the profile the list was loaded for.
class ProfileActivityReportView final : public ReportScreen<ProfileActivityCategory> {
public:
    explicit ProfileActivityReportView(ActivityReportServices services, QWidget* parent = nullptr);
    ~ProfileActivityReportView() override;

    static bool isClientRole(const QString& role);
    std::optional<qint64> loadedProfile() const;

    struct State;

private:
    ProfileActivityReportView(std::shared_ptr<State> state, QWidget* parent);
    std::shared_ptr<State> m_state;
};

// "Back Office Activity Report": the back-office categories with their stamps; a click on an
// activity opens its change-log dialog.
class BackOfficeActivityReportView final : public ReportScreen<BackOfficeActivityReport> {
public:
    explicit BackOfficeActivityReportView(ActivityReportServices services, QWidget* parent = nullptr);
    ~BackOfficeActivityReportView() override;

    struct State;

private:
    BackOfficeActivityReportView(std::shared_ptr<State> state, QWidget* parent);
    std::shared_ptr<State> m_state;
};

} // namespace brakenvale
