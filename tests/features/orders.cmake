brakenvale_add_test(feature_orders_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/orders/order_record_test.cpp
        features/orders/book_json_test.cpp
    DEPENDS feature_orders core_storage sandbox
)
