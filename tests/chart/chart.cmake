# The chart library's tests (sources relative to tests/).
set(BRAKENVALE_CHART_TEST_SOURCES
    chart/chart_test_data.h
    chart/chart_test_data.cpp
    chart/chart_models_test.cpp
    chart/gap_manager_test.cpp
    chart/x_axis_model_test.cpp
    chart/time_grid_test.cpp
    chart/y_axis_test.cpp
    chart/data_series_test.cpp
    chart/painters_test.cpp
    chart/barriers_test.cpp
    chart/paint_helpers_test.cpp
    chart/theme_test.cpp
    chart/chart_texts_test.cpp
    chart/chart_gallery_test.cpp
    chart/ta_test.cpp
    chart/indicator_series_test.cpp
    chart/oscillators_test_support.h
    chart/oscillator_values_test.cpp
    chart/oscillator_config_json_test.cpp
    chart/oscillator_series_test.cpp
    chart/indicator_bars.h
    chart/indicator_bars.cpp
    chart/alligator_indicators_test.cpp
    chart/rainbow_indicator_test.cpp
    chart/ichimoku_indicators_test.cpp
    chart/sar_zigzag_indicators_test.cpp
    chart/drawings_test.cpp
    chart/add_ons_store_test.cpp
    chart/gestures_test.cpp
    chart/calyxo_chart_test.cpp
    chart/chart_entry_gallery_test.cpp
    chart/indicator_gallery_test.cpp
    chart/live_tick_test.cpp
)
brakenvale_add_test(chart_test
    SOURCES ${BRAKENVALE_CHART_TEST_SOURCES}
    DEPENDS chart
)
# The same cases again in India time: nothing in the chart may read the local time zone.
gtest_discover_tests(chart_test
    TEST_SUFFIX .kolkata
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Kolkata")
# And with no TZ at all, as people run it (the machine's zone file).
gtest_discover_tests(chart_test
    TEST_SUFFIX .no_tz
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "TZ=unset:")
