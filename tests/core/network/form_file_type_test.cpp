// The media type an uploaded table file is sent with, by its name's ending.
#include "core/network/form_file_type.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(TableFileContentType, ByTheNamesEndingInAnyCase) {
    struct Case {
        const char* name;
        const char* type;
    };
    for (const Case& c : {Case{"PRICES.CSV", "text/csv"}, Case{"Prices.XLS", "application/vnd.ms-excel"},
                          Case{"p.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
                          Case{"p.xlsx.bak", "application/octet-stream"}, Case{"prices", "application/octet-stream"},
                          Case{"a.txt", "application/octet-stream"}})
        EXPECT_EQ(tableFileContentType(QString::fromLatin1(c.name)), QString::fromLatin1(c.type)) << c.name;
}

} // namespace
} // namespace brakenvale
