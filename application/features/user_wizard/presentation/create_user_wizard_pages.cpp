#include "features/user_wizard/presentation/create_user_wizard_pages.h"

#include <algorithm>

namespace brakenvale {

namespace {

enum class WizardSectionGroup { personal, exchange, triggers, brokerage, review, other };

WizardSectionGroup wizardSectionGroupOf(const QString& title) {
    static const QStringList personal{QStringLiteral("Personal Details"),
                                      QStringLiteral("Profit & Loss Sharing Details")};
    static const QStringList exchange{QStringLiteral("Exchange Allow"), QStringLiteral("Exchange Setting")};
    static const QStringList triggers{QStringLiteral("High Low Between Trade Limit"),
                                      QStringLiteral("Triggers Setting"), QStringLiteral("Trigger Settings")};
    static const QStringList brokerage{QStringLiteral("Brokerage Setting"), QStringLiteral("Brokerage Settings"),
                                       QStringLiteral("Equity Setting"), QStringLiteral("Spread Setting"),
                                       QStringLiteral("Broker Settings")};
    if (personal.contains(title))
        return WizardSectionGroup::personal;
    if (exchange.contains(title))
        return WizardSectionGroup::exchange;
    if (triggers.contains(title))
        return WizardSectionGroup::triggers;
    if (brokerage.contains(title))
        return WizardSectionGroup::brokerage;
    if (title == QLatin1String("Profile Summary"))
        return WizardSectionGroup::review;
    return WizardSectionGroup::other;
}

CreateUserWizardPageIcon wizardIconOfTitle(const QString& title) {
    switch (wizardSectionGroupOf(title)) {
    case WizardSectionGroup::personal:
        return CreateUserWizardPageIcon::person;
    case WizardSectionGroup::exchange:
        return CreateUserWizardPageIcon::exchange;
    case WizardSectionGroup::triggers:
        return CreateUserWizardPageIcon::bell;
    case WizardSectionGroup::brokerage:
        return CreateUserWizardPageIcon::percent;
    case WizardSectionGroup::review:
    case WizardSectionGroup::other:
        break;
    }
    return CreateUserWizardPageIcon::article;
}

bool wizardRunHas(const QStringList& titles, const char* title) {
    return titles.contains(QLatin1String(title));
}

CreateUserWizardPage wizardPageForRun(const QStringList& titles, int first) {
    using Icon = CreateUserWizardPageIcon;
    const bool wide = titles.size() > 1 || wizardRunHas(titles, "Brokerage Setting") ||
                      wizardRunHas(titles, "Brokerage Settings") || wizardRunHas(titles, "Equity Setting") ||
                      wizardRunHas(titles, "Spread Setting") || wizardRunHas(titles, "Broker Settings") ||
                      wizardRunHas(titles, "Exchange Setting");
    CreateUserWizardPage page;
    page.sectionTitles = titles;
    page.firstStepIndex = first;
    page.lastStepIndex = first + int(titles.size()) - 1;
    page.needsWideLayout = wide;
    const auto set = [&](const char* title, Icon icon, bool isWide) {
        page.title = QString::fromUtf8(title);
        page.icon = icon;
        page.needsWideLayout = isWide;
    };
    if (wizardRunHas(titles, "Profile Summary"))
        set("Review", Icon::eye, false);
    else if (wizardRunHas(titles, "Personal Details") && wizardRunHas(titles, "Profit & Loss Sharing Details"))
        set("Personal & P&L Sharing", Icon::person, wide);
    else if (wizardRunHas(titles, "Exchange Allow") && wizardRunHas(titles, "Exchange Setting"))
        set("Exchange & Settings", Icon::exchange, wide);
    else if (wizardRunHas(titles, "Triggers Setting") || wizardRunHas(titles, "Trigger Settings"))
        set("Triggers", Icon::bell, wide);
    else if (wizardRunHas(titles, "Spread Setting"))
        set("Brokerage & Spread", Icon::percent, true);
    else if (wizardRunHas(titles, "Broker Settings"))
        set("Brokerage & Broker", Icon::percent, true);
    else {
        page.title = titles.first();
        page.icon = wizardIconOfTitle(titles.first());
    }
    return page;
}

} // namespace

QList<CreateUserWizardPage> CreateUserWizardPages::fromTitles(const QStringList& stepTitles) {
    QList<CreateUserWizardPage> pages;
    int index = 0;
    while (index < stepTitles.size()) {
        const WizardSectionGroup group = wizardSectionGroupOf(stepTitles[index]);
        int end = index + 1;
        while (end < stepTitles.size() && wizardSectionGroupOf(stepTitles[end]) == group)
            ++end;
        pages.append(wizardPageForRun(stepTitles.mid(index, end - index), index));
        index = end;
    }
    return pages;
}

std::optional<CreateUserWizardPage> CreateUserWizardPages::pageForStep(const QList<CreateUserWizardPage>& pages,
                                                                       int step) {
    for (const CreateUserWizardPage& page : pages) {
        if (!page.isPlaceholder && page.firstStepIndex <= step && step <= page.lastStepIndex)
            return page;
    }
    return std::nullopt;
}

std::optional<int> CreateUserWizardPages::previousPageStep(int step, const QStringList& stepTitles) {
    if (step <= 0 || stepTitles.isEmpty())
        return std::nullopt;
    const QList<CreateUserWizardPage> pages = fromTitles(stepTitles);
    const std::optional<CreateUserWizardPage> own = pageForStep(pages, step);
    if (!own)
        return step - 1;
    if (own->firstStepIndex <= 0)
        return std::nullopt;
    std::optional<int> found;
    for (const CreateUserWizardPage& page : pages) {
        if (!page.isPlaceholder && page.lastStepIndex < own->firstStepIndex)
            found = page.firstStepIndex;
    }
    return found;
}

CreateUserWizardPage CreateUserWizardPages::reviewPage(int firstStepIndex, const QStringList& sectionTitles) {
    CreateUserWizardPage page;
    page.title = QStringLiteral("Review");
    page.icon = CreateUserWizardPageIcon::eye;
    page.sectionTitles = sectionTitles;
    page.firstStepIndex = firstStepIndex;
    page.lastStepIndex = sectionTitles.isEmpty() ? -1 : firstStepIndex + int(sectionTitles.size()) - 1;
    page.isPlaceholder = sectionTitles.isEmpty();
    return page;
}

QList<CreateUserWizardPage> CreateUserWizardPages::displayPages(const QStringList& stepTitles, bool isEditMode) {
    QList<CreateUserWizardPage> pages = fromTitles(stepTitles);
    if (isEditMode)
        return pages;
    for (const CreateUserWizardPage& page : pages) {
        if (page.sectionTitles.contains(QLatin1String("Profile Summary")))
            return pages;
    }
    pages.append(reviewPage());
    return pages;
}

int CreateUserWizardPages::displayIndex(int currentStep, const QList<CreateUserWizardPage>& displayPages,
                                        bool reviewOpen) {
    if (reviewOpen && !displayPages.isEmpty() && displayPages.last().isPlaceholder)
        return int(displayPages.size()) - 1;
    for (int i = 0; i < displayPages.size(); ++i) {
        const CreateUserWizardPage& page = displayPages[i];
        if (!page.isPlaceholder && page.firstStepIndex <= currentStep && currentStep <= page.lastStepIndex)
            return i;
    }
    return 0;
}

bool CreateUserWizardPages::stepNeedsWideLayout(const QStringList& stepTitles, int step) {
    if (step < 0 || step >= stepTitles.size())
        return false;
    const std::optional<CreateUserWizardPage> page = pageForStep(fromTitles(stepTitles), step);
    return page && page->needsWideLayout;
}

bool CreateUserWizardPages::anyStepNeedsWideLayout(const QStringList& stepTitles) {
    const QList<CreateUserWizardPage> pages = fromTitles(stepTitles);
    return std::any_of(pages.begin(), pages.end(),
                       [](const CreateUserWizardPage& page) { return page.needsWideLayout; });
}

} // namespace brakenvale
