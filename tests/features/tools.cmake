brakenvale_add_test(feature_tools_test
    SOURCES
        features/tools/tools_records_test.cpp
    DEPENDS feature_tools core_storage
)
