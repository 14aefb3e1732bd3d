# The entry point, the composition root, the start-up helpers, the root view with its frame
# layers, and the desktop platform services.
set(app_depends core_platform_restart core_base core_network core_request core_storage core_platform core_socket core_themes core_widgets core_table)
list(APPEND app_depends core_shell feature_app_version feature_auth feature_auth_desktop)
if(TARGET config)
    list(APPEND app_depends config)
endif()
# Every feature's module, mounted in the order of the module list (feature_modules.cpp).
get_property(app_feature_modules GLOBAL PROPERTY BRAKENVALE_FEATURE_MODULES)
list(APPEND app_depends ${app_feature_modules})

brakenvale_add_library(app
    SOURCES
        main.h
        main.cpp
        desktop_session.h
        desktop_session.cpp
        desktop_tools.h
        desktop_tools.cpp
        feature_modules.h
        feature_modules.cpp
        injection_container.h
        injection_container.cpp
        root/startup_logging.h
        root/startup_logging.cpp
        root/crash_reporter.h
        root/crash_reporter.cpp
        root/desktop_window.h
        root/desktop_window.cpp
        root/hive_environment_store.h
        root/hive_environment_store.cpp
        root/app_session_end_handover.h
        root/app_session_end_handover.cpp
        root/live_connections.h
        root/live_connections.cpp
        root/storage_startup.h
        root/storage_startup.cpp
        root/storage_notices.h
        root/storage_notices.cpp
        root/shared_pool_hold.h
        root/shared_pool_hold.cpp
        root/global_dependencies.h
        root/global_dependencies.cpp
        root/app_localizations.h
        root/app_localizations.cpp
        root/session_listeners.h
        root/session_listeners.cpp
        root/bootstrap_view.h
        root/bootstrap_view.cpp
        root/root_view.h
        root/root_view.cpp
        root/live_connectivity.h
        root/live_connectivity.cpp
    DEPENDS ${app_depends}
)
