brakenvale_add_test(feature_chart_windows_test
    SOURCES
        features/chart_windows/fake_multi_window.h
        features/chart_windows/chart_window_args_test.cpp
        features/chart_windows/chart_window_host_test.cpp
        features/chart_windows/chart_window_launcher_test.cpp
        features/chart_windows/calyxo_chart_panel_test.cpp
        features/chart_windows/chart_binary_trade_overlay_test.cpp
    DEPENDS feature_chart_windows core_storage core_platform
)

# A real second window of the process against the sandbox: the host's window hub, the program's
# start-up in both engines.
brakenvale_add_test(feature_chart_windows_app_test
    SOURCES
        host/host_fakes.h
        host/program_window_entry.h
        support/program_stores.h
        features/chart_windows/chart_windows_app_test.cpp
    DEPENDS app host_lib sandbox
)
