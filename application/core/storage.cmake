# Local storage: the box store, the credential store, the SQLite database, session cleaning,
# trigger and notification settings.
find_package(Qt6Keychain REQUIRED)

brakenvale_add_library(core_storage
    SOURCES
        storage/storage_logging.h
        storage/storage_logging.cpp
        storage/box_file.h
        storage/box_file.cpp
        storage/hive_path.h
        storage/hive_path.cpp
        storage/hive_storage.h
        storage/hive_storage.cpp
        storage/market_watch_local_storage_keys.h
        storage/market_watch_local_storage_keys.cpp
        storage/sql_module.h
        storage/database_helper.h
        storage/database_helper.cpp
        storage/notification_settings_store.h
        storage/notification_settings_store.cpp
        security/secure_storage.h
        security/memory_secure_storage.h
        security/memory_secure_storage.cpp
        security/keychain_module.h
        security/keychain_secure_storage.h
        security/keychain_secure_storage.cpp
        session/trigger_setting_key_util.h
        session/trigger_setting_key_util.cpp
        session/session_trigger_settings_store.h
        session/session_trigger_settings_store.cpp
        session/session_trigger_settings.h
        session/session_trigger_settings.cpp
        session/chart_session_stamp.h
        session/chart_session_stamp.cpp
        session/session_cache_cleaner.h
        session/session_cache_cleaner.cpp
        storage/shared_box_opener.h
        storage/shared_box_opener.cpp
        storage/box_file_writer.h
        storage/box_file_writer.cpp
    DEPENDS
        core_network
        core_base
)

# QtKeychain loads with the credential store's first use, not at start: a module beside the
# executable (security/keychain_module.h).
add_library(brakenvale_keychain MODULE
    security/keychain_module.h
    security/keychain_module.cpp)
target_link_libraries(brakenvale_keychain PRIVATE brakenvale_options Qt6::Core Qt6Keychain::Qt6Keychain)
set_target_properties(brakenvale_keychain PROPERTIES
    OUTPUT_NAME brakenvale_keychain
    LIBRARY_OUTPUT_DIRECTORY ${BRAKENVALE_MODULE_FOLDER})

# Qt SQL loads with the database's first opening, not at start: a module beside the executable
# (storage/sql_module.h).
add_library(brakenvale_sql MODULE
    storage/sql_module.h
    storage/sql_module.cpp)
target_link_libraries(brakenvale_sql PRIVATE brakenvale_options Qt6::Core Qt6::Sql)
set_target_properties(brakenvale_sql PROPERTIES
    OUTPUT_NAME brakenvale_sql
    LIBRARY_OUTPUT_DIRECTORY ${BRAKENVALE_MODULE_FOLDER})
