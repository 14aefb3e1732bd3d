brakenvale_add_test(feature_home_test
    SOURCES
        features/home/home_launcher_page_test.cpp
    DEPENDS feature_home Qt6::Test
)
