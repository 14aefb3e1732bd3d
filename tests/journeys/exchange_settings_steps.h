/*
 * Helpers that drive the Exchange Settings page by real clicks at computed positions, so a journey
 * goes through the same widgets a person does. Both find their target among what is visible and
 * hand back an assertion result, a failure when there is nothing to click.
 */
#pragma once

#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "tests/journeys/journey_harness.h"

#include <QPoint>
#include <QStringList>

namespace brakenvale::test {

// A tab of Exchange Settings, by its label, clicked where the tab bar shows it.
inline ::testing::AssertionResult chooseExchangeSettingsTab(JourneyTest& j, const QString& label) {
    // Kept in the order the bar shows its tabs, since a label's index here is the index given to
    // tabRect: "Odd Lot" is 4.
    static const QStringList kTabs{QStringLiteral("Add Exchange"),
                                   QStringLiteral("Add Symbol"),
                                   QStringLiteral("High Low Between Trade Limit"),
                                   QStringLiteral("Order Type"),
                                   QStringLiteral("Odd Lot"),
                                   QStringLiteral("Allow Trade"),
                                   QStringLiteral("Exch Sequence"),
                                   QStringLiteral("Default Symbol"),
                                   QStringLiteral("Market Timing"),
                                   QStringLiteral("Holiday Settings")};
    auto* bar = j.visibleNamedAs<AppTabBar>(QStringLiteral("exchangeSettingsTabs"));
    // An unlisted label must stop here, or indexOf would give -1 as the tab index.
    if (!bar || !kTabs.contains(label))
        return ::testing::AssertionFailure() << "no tab " << label.toStdString();
    return JourneyTest::clickAt(bar, bar->tabRect(int(kTabs.indexOf(label))).center().toPoint());
}

// Ticks or unticks every row of the page's table through its header's checkbox.
inline ::testing::AssertionResult tickEveryRow(JourneyTest& j) {
    // findChildren also returns hidden headers, so the first visible one with column 0 at x = 10
    // is taken.
    for (ViewTableHeader* header : j.window().findChildren<ViewTableHeader*>())
        if (header->isVisible() && header->columnAt(10) == 0)
            return JourneyTest::clickAt(header, QPoint(20, header->height() / 2));
    return ::testing::AssertionFailure() << "no table header with a checkbox column";
}

} // namespace brakenvale::test
