#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The icon a wizard page shows in its header.
enum class CreateUserWizardPageIcon { person, exchange, bell, percent, eye, article };

// A run of neighbouring wizard steps shown as one page. The review page built without steps is a
// placeholder: it stands for the inline review and is never the page of a step.
struct CreateUserWizardPage {
    QString title{};
    CreateUserWizardPageIcon icon = CreateUserWizardPageIcon::article;
    QStringList sectionTitles{};
    int firstStepIndex = -1;
    int lastStepIndex = -1;
    bool isPlaceholder = false;
    bool needsWideLayout = false;

    bool operator==(const CreateUserWizardPage&) const = default;
};

// How the wizard's flat list of step titles is shown as pages. Pure: no widgets, no state.
class CreateUserWizardPages {
public:
    // Neighbouring steps of one group make one page; two separated runs of a group are two pages.
    static QList<CreateUserWizardPage> fromTitles(const QStringList& stepTitles);
    // The first page, placeholders skipped, whose steps hold `step`.
    static std::optional<CreateUserWizardPage> pageForStep(const QList<CreateUserWizardPage>& pages, int step);
    // Where Back lands: the first step of the page before the step's own, or none on the first page.
    static std::optional<int> previousPageStep(int step, const QStringList& stepTitles);
    // The review page; without titles the placeholder the stepper ends with while creating.
    static CreateUserWizardPage reviewPage(int firstStepIndex = -1, const QStringList& sectionTitles = {});

    // The stepper's pages: those of the titles, plus the placeholder review when creating and no
    // page holds the profile summary.
    static QList<CreateUserWizardPage> displayPages(const QStringList& stepTitles, bool isEditMode);
    // The current page's index among the displayed ones; the placeholder while the review is open.
    static int displayIndex(int currentStep, const QList<CreateUserWizardPage>& displayPages, bool reviewOpen);
    static bool stepNeedsWideLayout(const QStringList& stepTitles, int step);
    // Whether any page of the wizard needs the wide layout: the wizard takes that size for all of
    // its pages, so that it never resizes, nor moves its buttons, from one page to the next.
    static bool anyStepNeedsWideLayout(const QStringList& stepTitles);
};

} // namespace brakenvale
