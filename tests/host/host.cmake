brakenvale_add_test(host_test
    SOURCES
        host/host_fakes.h
        host/host_test.cpp
        host/platform_channels_test.cpp
        host/chart_window_channel_test.cpp
        host/trade_sound_channel_test.cpp
        host/single_instance_guard_test.cpp
        host/embedded_modules_test.cpp
        host/load_time_relocations_test.cpp
        host/program_libraries_test.cpp
    DEPENDS host_lib host_modules core_table
)
target_compile_definitions(host_test PRIVATE BRAKENVALE_PROGRAM="$<TARGET_FILE:brakenvale>")
add_dependencies(host_test brakenvale)
# The program's icon from the executable's resources, checked against the SVG it is drawn from.
target_sources(host_test PRIVATE ${PROJECT_SOURCE_DIR}/host/resources/host_resources.qrc)
set_target_properties(host_test PROPERTIES AUTORCC ON)
target_compile_definitions(host_test PRIVATE BRAKENVALE_ICON_SVG="${PROJECT_SOURCE_DIR}/host/resources/brakenvale.svg")
if(TARGET brakenvale_sound)
    target_sources(host_test PRIVATE host/deferred_sound_sink_test.cpp)
    target_compile_definitions(host_test PRIVATE BRAKENVALE_SOUND_MODULE="$<TARGET_FILE:brakenvale_sound>"
        BRAKENVALE_SOUND_DATA="${PROJECT_SOURCE_DIR}/data")
    target_link_libraries(host_test PRIVATE core_socket)
    add_dependencies(host_test brakenvale_sound)
endif()

# The Windows layer cannot run here; compiling its plain Win32 files with the mingw-w64 cross
# compiler at least keeps them from rotting.
find_program(BRAKENVALE_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
add_test(NAME host_windows_compile_check
    COMMAND ${CMAKE_COMMAND}
        "-DCOMPILER=${BRAKENVALE_MINGW_CXX}"
        "-DSOURCES=${BRAKENVALE_HOST_MINGW_CHECK_SOURCES}"
        "-DINCLUDE_DIR=${PROJECT_SOURCE_DIR}"
        -P ${CMAKE_CURRENT_LIST_DIR}/windows_compile_check.cmake)
set_tests_properties(host_windows_compile_check PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")

# The executable's start-up layout list still names the code that runs at start (see
# bench/startup_order.sh).
if(BRAKENVALE_LLD)
    add_test(NAME host_startup_order_current
        COMMAND bash ${PROJECT_SOURCE_DIR}/bench/startup_order.sh --check $<TARGET_FILE:brakenvale>)
endif()
