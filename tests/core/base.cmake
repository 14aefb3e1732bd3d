brakenvale_add_test(core_base_test
    SOURCES
        di/service_registry_test.cpp
        state/bloc_test.cpp
        state/cubit_test.cpp
        state/paged_list_loader_test.cpp
        utils/env_file_test.cpp
        errors/result_test.cpp
        errors/error_texts_test.cpp
        utils/json_readers_test.cpp
        utils/checked_number_test.cpp
        utils/decimal_amount_test.cpp
        utils/api_isolate_parser_test.cpp
        session/session_hub_test.cpp
        utils/user_roles_test.cpp
        utils/symbol_match_test.cpp
    DEPENDS core_base
)
