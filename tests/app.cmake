brakenvale_add_test(app_test
    SOURCES
        app/startup_test.cpp
        app/injection_container_test.cpp
        app/session_listeners_test.cpp
        app/platform_services_test.cpp
        app/desktop_tools_test.cpp
        app/desktop_session_test_support.h
        app/desktop_session_pages_test.cpp
        app/desktop_session_scope_test.cpp
        app/live_connections_test.cpp
        app/live_connectivity_test.cpp
        app/book_user_scope_test.cpp
        app/kept_filter_options_test.cpp
        support/program_stores.h
        support/run_task_test.cpp
    DEPENDS app
)
