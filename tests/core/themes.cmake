brakenvale_add_test(core_themes_test
    SOURCES
        themes/theme_test.cpp
        utils/date_formatter_test.cpp
        utils/number_format_test.cpp
        utils/input_formatters_test.cpp
        utils/validators_test.cpp
        utils/search_debouncer_test.cpp
    DEPENDS core_themes Qt6::Test
)
# The same cases again in India time, to catch local/UTC mix-ups.
gtest_discover_tests(core_themes_test
    TEST_SUFFIX .kolkata
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Kolkata")
# And with no TZ at all, as people run it (the zone comes from the machine's zone file): the
# texts are the same as under a set TZ.
gtest_discover_tests(core_themes_test
    TEST_SUFFIX .no_tz
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "TZ=unset:")
