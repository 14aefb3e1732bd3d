# The entry point, the composition root, the start-up helpers, the root view with its frame
# layers, and the desktop platform services.
set(app_depends core_base core_network core_request core_storage core_platform core_socket core_themes core_widgets)
if(TARGET feature_auth)
    list(APPEND app_depends feature_auth)
endif()
list(APPEND app_depends core_shell feature_app_version feature_auth_desktop)
if(TARGET feature_account_stream)
    list(APPEND app_depends feature_account_stream)
endif()
if(TARGET config)
    list(APPEND app_depends config)
endif()

brakenvale_add_library(app
    SOURCES
        main.h
        main.cpp
        desktop_session.h
        desktop_session.cpp
        desktop_tools.h
        desktop_tools.cpp
        injection_container.h
        injection_container.cpp
        core/di/startup_logging.h
        core/di/startup_logging.cpp
        core/di/with_timeout.h
        core/di/crash_reporter.h
        core/di/crash_reporter.cpp
        core/di/desktop_window.h
        core/di/desktop_window.cpp
        core/di/hive_environment_store.h
        core/di/hive_environment_store.cpp
        core/di/app_session_end_handover.h
        core/di/app_session_end_handover.cpp
        core/di/live_connections.h
        core/di/live_connections.cpp
        core/di/storage_startup.h
        core/di/storage_startup.cpp
        core/di/global_dependencies.h
        core/di/global_dependencies.cpp
        core/di/app_localizations.h
        core/di/app_localizations.cpp
        core/platform/app_process_restart.h
        core/platform/app_process_restart.cpp
        core/platform/trading_alert_sound.h
        core/platform/trading_alert_sound.cpp
        config/root/session_listeners.h
        config/root/session_listeners.cpp
        config/root/bootstrap_view.h
        config/root/bootstrap_view.cpp
        config/root/root_view.h
        config/root/root_view.cpp
        config/root/live_connectivity.h
        config/root/live_connectivity.cpp
    DEPENDS ${app_depends}
)
