# The journeys: the real main window with every feature module, signed in to the sandbox as its
# accounts and driven only through widgets, one journey per behaviour a person relies on.
#
# Three binaries of about the same length, each with every module: the whole-binary run takes one
# process per binary, and one binary of all the journeys was the test command's longest step on
# any number of cores. The harness is compiled once, in a library of its own.
if(TARGET app AND TARGET host_lib)
    add_library(journey_support STATIC
        host/host_fakes.h
        host/program_window_entry.h
        core/export/export_test_support.h
        journeys/journey_harness.h
        support/program_stores.h
        journeys/journey_harness_support.h
        journeys/lossy_link_journey.h
        journeys/journey_stall_watch.h
        journeys/journey_harness.cpp
        journeys/journey_pointer_keys.cpp
        journeys/journey_tables.cpp
        journeys/journey_dialogs_and_reading.cpp
        journeys/journey_files.h
        journeys/journey_files.cpp)
    target_link_libraries(journey_support PUBLIC brakenvale_options test_support app host_lib sandbox)
    _brakenvale_test_compile_setup(journey_support)
    # The instrumented build runs many times slower than the shipped one: the UI-thread watch,
    # which holds the shipped program to its speed, does not judge it.
    if(BRAKENVALE_SANITIZE)
        target_compile_definitions(journey_support PUBLIC BRAKENVALE_SANITIZED=1)
    endif()

    # Trading from the market watch and the users' own screens.
    brakenvale_add_test(journey_trading_users_test
        SOURCES
            journeys/role_journey.h
            journeys/trading_order_journeys_test.cpp
            journeys/trading_position_journeys_test.cpp
            journeys/position_closing_journeys_test.cpp
            journeys/trading_dialog_journeys_test.cpp
            journeys/trading_book_figures_journeys_test.cpp
            journeys/net_position_live_journeys_test.cpp
            journeys/order_ticket_journeys_test.cpp
            journeys/first_quote_journeys_test.cpp
            journeys/market_watch_sort_journeys_test.cpp
            journeys/row_menu_keys_journeys_test.cpp
            journeys/watchlist_tab_keys_journeys_test.cpp
            journeys/pressed_by_keys_journeys_test.cpp
            journeys/arrange_symbols_keys_journeys_test.cpp
            journeys/own_spread_journeys_test.cpp
            journeys/book_export_journeys_test.cpp
            journeys/user_journeys_test.cpp
            journeys/user_details_journey.h
            journeys/user_details_journeys_test.cpp
            journeys/user_details_settings_journeys_test.cpp
            journeys/user_wizard_journey.h
            journeys/user_wizard_trading_journey.h
            journeys/user_wizard_journeys_test.cpp
            journeys/staff_permission_journeys_test.cpp
            journeys/user_wizard_creation_journeys_test.cpp
            journeys/user_wizard_step_journeys_test.cpp
            journeys/user_activity_journeys_test.cpp
            journeys/staff_reading_journeys_test.cpp
            journeys/page_choice_journeys_test.cpp
            journeys/session_journeys_test.cpp
            journeys/watchlist_refusal_journeys_test.cpp
        DEPENDS journey_support
        WHOLE_SHARDS 2
    )
    # Administration (operations, exchanges, symbols, settings), the tools and the histories.
    brakenvale_add_test(journey_admin_test
        SOURCES
            journeys/operations_journeys_test.cpp
            journeys/operations_admin_journeys_test.cpp
            journeys/exchange_settings_journeys_test.cpp
            journeys/exchange_settings_steps.h
            journeys/symbol_settings_journeys_test.cpp
            journeys/settings_views_journeys_test.cpp
            journeys/tools_journeys_test.cpp
            journeys/support_chat_journeys_test.cpp
            journeys/histories_journeys_test.cpp
            journeys/radio_group_keys_journeys_test.cpp
            journeys/date_range_keys_journeys_test.cpp
        DEPENDS journey_support
    )
    # Settlement, reports and surveillance; the theme's red of the settlement screens and the
    # sign-in page.
    brakenvale_add_test(journey_reports_test
        SOURCES
            journeys/settlement_journeys_test.cpp
            journeys/red_text_journeys_test.cpp
            journeys/settlement_reports_journeys_test.cpp
            journeys/pnl_reports_journeys_test.cpp
            journeys/surveillance_journeys_test.cpp
            journeys/activity_reports_journeys_test.cpp
            journeys/audit_reports_journeys_test.cpp
            journeys/reconciliation_hand_book.h
            journeys/reconciliation_journey.h
            journeys/reconciliation_journeys_test.cpp
        DEPENDS journey_support
    )
    # Every text of every screen, list and menu the roles reach, measured in both themes; the
    # first focus of every page, the Tab ring of every surface the same walk reaches, and every
    # route, and every surface the same walk reaches, drawn in a half-screen window; every page gone
    # round by Tab in both themes, and the focus rings of controls of pages, in the shortest 960 px
    # window.
    brakenvale_add_test(journey_contrast_sweep_test
        SOURCES
            journeys/contrast_sweep_test.cpp
            journeys/first_focus_sweep_test.cpp
            journeys/narrow_window_sweep_test.cpp
            journeys/page_keys_sweep_test.cpp
            journeys/page_stop_rings_test.cpp
            journeys/route_refusal_sweep_test.cpp
            journeys/tab_order_sweep_test.cpp
            journeys/contrast_sweep.h
            journeys/contrast_sweep.cpp
            journeys/shown_surfaces.h
            journeys/shown_surfaces.cpp
        DEPENDS journey_support
        TIMEOUT 300
        WHOLE_SHARDS 8
    )
    # Every question asked before an action, answered from the keyboard, and every dialog opened,
    # gone round and left by the keys.
    brakenvale_add_test(journey_confirmations_test
        SOURCES
            journeys/confirmation_journey.h
            journeys/confirmation_keys_journeys_test.cpp
            journeys/confirmation_keys_exchange_settings_rows.cpp
            journeys/exchange_settings_steps.h
            journeys/user_details_journey.h
            journeys/confirmation_keys_admin_rows.cpp
            journeys/confirmation_keys_trade_settings_rows.cpp
            journeys/confirmation_keys_trading_rows.cpp
            journeys/dialog_keys_journeys_test.cpp
        DEPENDS journey_support
    )
    # The back office at a broker's size (the sandbox's broker seed), under a 50 ms watch.
    brakenvale_add_test(journey_broker_size_test
        SOURCES
            journeys/broker_size_journeys_test.cpp
            journeys/journey_stall_watch_test.cpp
        DEPENDS journey_support
        TIMEOUT 300
        ALONE
    )
    # Every page of the route table at a broker's size, by role and shard, under the same watch.
    brakenvale_add_test(journey_broker_size_pages_test
        SOURCES
            journeys/broker_size_pages_test.cpp
        DEPENDS journey_support
        TIMEOUT 300
        ALONE
    )
    # Every dialog a person opens from those pages at a broker's size, by role and shard, under the same watch.
    brakenvale_add_test(journey_broker_size_dialogs_test
        SOURCES
            journeys/broker_size_dialogs_test.cpp
        DEPENDS journey_support
        TIMEOUT 300
        ALONE
    )
endif()
