#pragma once

#include "features/user_wizard/presentation/desktop/profile_summary_rows.h"
#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

class QStackedLayout;
class QVBoxLayout;

namespace brakenvale {

// The review of the wizard drawn from its summary rows: a title per section and its boxes,
// chips or table. As the Master's "Profile Summary" step it also asks the holder to validate the
// draft once it is shown, and shows a loader until the validated draft is there.
class ProfileSummaryView : public UserFormStepView {
    Q_OBJECT
public:
    ProfileSummaryView(UserFormBloc& bloc, bool previewStep, QWidget* parent);
    QStringList shownTitles() const { return m_titles; }
    // Every text the review shows, one line each, for checks and for copying.
    QStringList shownTexts() const { return m_texts; }
    bool loaderShown() const;

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    void draw(const UserFormState& state);

    bool m_previewStep;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loader = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<SummarySection> m_sections;
    QStringList m_titles;
    QStringList m_texts;
};

} // namespace brakenvale
