/*
 * Pins the column titles of the script quantity table, which depend only on the mix of lot and
 * quantity rows. Rows of one kind get titles naming that kind, while a mix gets neutral titles and
 * an extra TYPE column.
 */
#include "features/settings_views/presentation/desktop/script_quantity_view.h"

#include <gtest/gtest.h>

namespace brakenvale::settings_views {
namespace {

ScriptQuantity sqsRow(bool quantity) {
    ScriptQuantity row;
    row.isQuantity = quantity;
    row.type = quantity ? QStringLiteral("QUANTITY") : QStringLiteral("LOT");
    return row;
}

TEST(ScriptQuantityColumns, typeShowsOnlyForMixedRowsAndTheTitlesFollowTheKind) {
    struct Case {
        const char* name;
        QList<ScriptQuantity> rows;
        QStringList titles;
    };
    const QStringList lots{QStringLiteral("SYMBOL"), QStringLiteral("BREAKUP LOT"), QStringLiteral("MAX LOT")};
    const QStringList quantities{QStringLiteral("SYMBOL"), QStringLiteral("BREAKUP QTY"), QStringLiteral("MAX QTY")};
    // In the mixed case the odd row sits in the middle, so looking only at the first or last row
    // would miss it. An empty list takes the quantity titles.
    const Case cases[] = {
        {"all lots", {sqsRow(false), sqsRow(false)}, lots},
        {"one quantity among lots",
         {sqsRow(false), sqsRow(true), sqsRow(false)},
         {QStringLiteral("SYMBOL"), QStringLiteral("TYPE"), QStringLiteral("BREAKUP"), QStringLiteral("MAX")}},
        {"a single lot row never shows TYPE", {sqsRow(false)}, lots},
        {"a single quantity row", {sqsRow(true)}, quantities},
        {"no rows", {}, quantities},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptQuantityColumnTitles(c.rows), c.titles) << c.name;
}

} // namespace
} // namespace brakenvale::settings_views
