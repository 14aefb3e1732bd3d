brakenvale_add_test(feature_tools_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/tools/tools_records_test.cpp
        features/tools/market_timing_test.cpp
    DEPENDS feature_tools core_storage sandbox
)
