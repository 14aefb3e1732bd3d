brakenvale_add_test(feature_positions_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/positions/position_pnl_test.cpp
        features/positions/net_position_footer_figures_test.cpp
        features/positions/net_position_footer_gallery_test.cpp
        features/positions/margin_history_test.cpp
        features/positions/net_position_source_test.cpp
        features/positions/positions_list_bloc_test.cpp
        features/positions/net_position_book_bloc_test.cpp
    DEPENDS feature_positions feature_positions_module core_storage sandbox
)
