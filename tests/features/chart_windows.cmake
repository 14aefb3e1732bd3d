brakenvale_add_test(feature_chart_windows_test
    SOURCES
        features/chart_windows/fake_multi_window.h
        features/chart_windows/chart_window_args_test.cpp
        features/chart_windows/chart_window_host_test.cpp
        features/chart_windows/chart_window_launcher_test.cpp
    DEPENDS feature_chart_windows core_storage core_platform
)
