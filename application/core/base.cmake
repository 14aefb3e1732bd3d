brakenvale_add_library(core_base
    SOURCES
        errors/failure.h
        errors/result.h
        errors/app_exception.h
        errors/app_exception.cpp
        errors/exception_results.h
        errors/api_parser.h
        errors/api_parser.cpp
        errors/api_error_message.h
        errors/api_error_message.cpp
        errors/login_session_setup_failure_message.h
        errors/login_session_setup_failure_message.cpp
        errors/tls_handshake_failure.h
        errors/tls_handshake_failure.cpp
        errors/err_str.h
        errors/err_str.cpp
        di/engine.h
        di/engine.cpp
        di/service_registry.h
        di/service_registry.cpp
        di/use_cases_over.h
        state/bloc.h
        state/cubit.h
        state/state_holder.h
        state/state_holder.cpp
        state/request_generation.h
        state/shared_outcome.h
        state/request_generation.cpp
        state/paged_list_loader.h
        state/paged_list_loader.cpp
        state/read_into_state.h
        state/live_row_place.h
        state/page_choices.h
        utils/env_file.h
        utils/env_file.cpp
        utils/with_timeout.h
        utils/let_go_off_thread.h
        utils/freed_memory.h
        utils/deferred_module.h
        utils/deferred_module.cpp
        session/session_hub.h
        session/create_user_draft_shell_hooks.h
        session/session_hub.cpp
        usecases/use_case.h
        usecases/repository_use_case.h
        utils/logging.h
        utils/logging.cpp
        utils/soft_assert.h
        utils/soft_assert.cpp
        utils/number_to_text.h
        utils/number_to_text.cpp
        utils/checked_number.h
        utils/checked_number.cpp
        utils/lock_file_takeover.h
        utils/lock_file_takeover.cpp
        utils/decimal_amount.h
        utils/decimal_amount.cpp
        utils/api_json_helpers.h
        utils/api_json_helpers.cpp
        utils/json_readers.h
        utils/json_readers.cpp
        utils/json_first_given.h
        utils/json_dom_reader.h
        utils/lenient_int.h
        utils/lenient_int.cpp
        utils/api_isolate_parser.h
        utils/api_isolate_parser.cpp
        utils/map_concurrent.h
        utils/paged_list_result.h
        utils/user_roles.h
        utils/user_roles.cpp
        utils/symbol_match.h
        utils/symbol_match.cpp
        utils/process_signals.h
        utils/process_signals.cpp
        state/holder_pause.h
        state/holder_pause.cpp
        utils/string_slot_index.h
        utils/stable_blocks.h
        utils/stable_blocks.cpp
        utils/let_go_off_thread.cpp
        utils/freed_memory.cpp
        di/held_with.h
        utils/while_alive.h
        utils/cut_short_text.h
        state/load_states.h
        utils/side_by_side.h
)

# The DOM JSON parser decodes reply bodies. Only the body decoder sees its header and switch, so
# the shared precompiled header stays valid for every file.
find_package(simdjson REQUIRED CONFIG)
target_link_libraries(core_base PRIVATE $<LINK_ONLY:simdjson::simdjson>)
set_source_files_properties(utils/api_isolate_parser.cpp PROPERTIES COMPILE_DEFINITIONS SIMDJSON_THREADS_ENABLED=1)
# The body decoder calls the parser's small inline accessors per value: the light optimisation
# of the Check build leaves them as calls, which doubles the decoding time.
set_source_files_properties(utils/api_isolate_parser.cpp PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Check>:-O2>)
