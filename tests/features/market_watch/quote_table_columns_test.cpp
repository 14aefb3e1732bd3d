#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"

#include <gtest/gtest.h>

using namespace brakenvale;

TEST(QuoteTableColumns, DefaultSetHasTwentyOneColumns) {
    EXPECT_EQ(TableColumnHelper::defaultColumns().size(), 21);
}
