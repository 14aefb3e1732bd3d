# The child process that the crash-safety test (and the soak program) kill at random moments.
brakenvale_add_executable(core_storage_box_writer_child
    SOURCES storage/box_writer_child.cpp
    DEPENDS core_storage
)

brakenvale_add_test(core_storage_test
    SOURCES
        storage/box_file_test.cpp
        storage/crash_safety_test.cpp
        storage/hive_storage_test.cpp
        storage/database_helper_test.cpp
        storage/notification_settings_store_test.cpp
        security/keychain_secure_storage_test.cpp
        session/session_cache_cleaner_test.cpp
        session/session_trigger_settings_test.cpp
        session/trigger_setting_key_util_test.cpp
        storage/queued_box_writes_test.cpp
    DEPENDS core_storage
)
target_compile_definitions(core_storage_test PRIVATE
    BV_BOX_WRITER_CHILD="$<TARGET_FILE:core_storage_box_writer_child>")
add_dependencies(core_storage_test core_storage_box_writer_child)
