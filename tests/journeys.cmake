# The journeys: the real main window with every feature module, signed in to the sandbox as its
# accounts and driven only through widgets, one journey per behaviour a person relies on.
if(TARGET app AND TARGET host_lib)
    brakenvale_add_test(journey_test
        SOURCES
            host/host_fakes.h
            core/export/export_test_support.h
            journeys/journey_harness.h
            journeys/journey_harness.cpp
            journeys/trading_journeys_test.cpp
            journeys/user_journeys_test.cpp
            journeys/operations_journeys_test.cpp
            journeys/user_details_journeys_test.cpp
            journeys/user_wizard_journeys_test.cpp
            journeys/exchange_settings_journeys_test.cpp
            journeys/symbol_settings_journeys_test.cpp
            journeys/user_activity_journeys_test.cpp
            journeys/operations_admin_journeys_test.cpp
            journeys/settings_views_journeys_test.cpp
            journeys/settlement_journeys_test.cpp
            journeys/tools_journeys_test.cpp
            journeys/pnl_reports_journeys_test.cpp
            journeys/surveillance_journeys_test.cpp
            journeys/histories_journeys_test.cpp
            journeys/support_chat_journeys_test.cpp
            journeys/activity_reports_journeys_test.cpp
            journeys/audit_reports_journeys_test.cpp
            journeys/settlement_reports_journeys_test.cpp
        DEPENDS app host_lib sandbox
    )
endif()
