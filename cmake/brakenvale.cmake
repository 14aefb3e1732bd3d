# One way to make every library, test binary and benchmark of the project.

add_library(brakenvale_options INTERFACE)
target_include_directories(brakenvale_options INTERFACE
    ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/application
    ${PROJECT_BINARY_DIR}/generated)
target_compile_definitions(brakenvale_options INTERFACE
    QT_NO_KEYWORDS
    QT_NO_CAST_FROM_BYTEARRAY
    QT_USE_QSTRINGBUILDER
    BRAKENVALE_VERSION="${PROJECT_VERSION}"
    BRAKENVALE_BUILD_NUMBER=${BRAKENVALE_BUILD_NUMBER})
# The tree's own path reaches only the few files that read data beside the sources, through a
# generated header: on every command line it would make each compile differ between two clones,
# and the compiler cache (whose base folder makes the other paths relative) would share nothing.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/brakenvale_source_dir.h
    CONTENT "#pragma once\n#define BRAKENVALE_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\"\n")
# The Check build (the one the README's commands make) turns every warning into an error, so
# that the count of warnings stays at zero; other builds only warn.
target_compile_options(brakenvale_options INTERFACE $<$<CONFIG:Check>:-Werror>)
# At -O1 GCC 12 reports moves of an engaged std::optional<QString> as "may be used uninitialized"
# depending on what it inlined, so a file compiled alone fails where its batch does not; the
# warning says nothing true there, and the other builds keep it.
target_compile_options(brakenvale_options INTERFACE
    $<$<AND:$<CONFIG:Check>,$<CXX_COMPILER_ID:GNU>>:-Wno-maybe-uninitialized>)
target_compile_options(brakenvale_options INTERFACE -Wall -Wextra -Wpedantic -Winvalid-pch
    # Each function in a section of its own, so that the linker can order them (host/).
    -ffunction-sections
    # __FILE__ relative to the tree: every test macro expands it, and as an absolute path in the
    # preprocessed unit it kept the compiler cache from sharing any test unit between two clones.
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
# Every target links the same Qt set so that the precompiled header is valid for all of them.
target_link_libraries(brakenvale_options INTERFACE
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::WebSockets Qt6::Sql Qt6::Concurrent
    QCoro6::Core QCoro6::Network QCoro6::WebSockets)
# A faster linker where there is one: the test binaries link most of the tree.
find_program(BRAKENVALE_MOLD mold)
if(BRAKENVALE_MOLD)
    # A target that sets BRAKENVALE_OWN_LINKER chooses its linker itself.
    target_link_options(brakenvale_options INTERFACE
        $<$<NOT:$<BOOL:$<TARGET_PROPERTY:BRAKENVALE_OWN_LINKER>>>:-fuse-ld=mold>)
endif()
if(BRAKENVALE_SANITIZE)
    # Line tables only: a report still names every frame's file and line, and the whole
    # instrumented tree with full debug information took over 70 GB (each test binary links its
    # own copy of the libraries it tests, about 1 GB apiece).
    target_compile_options(brakenvale_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -g1)
    target_link_options(brakenvale_options INTERFACE -fsanitize=address,undefined)
endif()

# One precompiled header (Qt, QCoro and the standard library as nearly every unit uses them) per
# set of compile flags: the program's libraries, and the test code, which compiles without the
# optimiser and so needs a header built the same way. Measured on a cold build of one feature
# library, a batch of eight files spent about 15 of its 40 CPU seconds parsing and instantiating
# what every batch parses again; with the header loaded instead it took about a third less.
option(BRAKENVALE_PCH "Share a precompiled header between the targets of one set of flags" ON)
# Unity batches: a library's sources compiled a few at a time in one unit, which parses Qt and the
# standard library once per batch instead of once per file.
option(BRAKENVALE_UNITY "Compile each target's sources in batches" ON)
set(BRAKENVALE_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
# Test files compile without the optimiser; most of a test batch's time goes to instantiating and
# generating templates that the binary's other batches use too, so fewer, larger batches.
set(BRAKENVALE_TEST_UNITY_BATCH 32 CACHE STRING "Sources per unity batch of a test binary")

if(BRAKENVALE_PCH)
    # Qt and the standard library compiled once per set of flags and shared by every target of it.
    add_library(brakenvale_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
    target_link_libraries(brakenvale_pch PUBLIC brakenvale_options)
    target_precompile_headers(brakenvale_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/precompiled.h)
    set_target_properties(brakenvale_pch PROPERTIES AUTOMOC OFF)
    add_library(brakenvale_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
    target_link_libraries(brakenvale_test_pch PUBLIC brakenvale_options GTest::gtest)
    target_precompile_headers(brakenvale_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/precompiled_tests.h)
    target_compile_options(brakenvale_test_pch PRIVATE $<$<CONFIG:Check>:-O0>)
    set_target_properties(brakenvale_test_pch PROPERTIES AUTOMOC OFF)
endif()

# Every header compiles alone: each header a target lists is included by a file of its own and
# compiled (without unity batches, with the target's flags and precompiled header), so a header
# that leans on what a neighbour in its batch included fails here, in the ordinary build, instead
# of only in the dev preset's build of each file alone; a header that two targets list is checked
# once. The check is its own target, `header_check`, outside `all`: it takes about a quarter of a
# build's processor time and nothing else needs it, so scripts/test builds it while the tests
# run, on the processor time their waits leave.
option(BRAKENVALE_HEADER_CHECK "Compile each listed header alone" ON)
if(BRAKENVALE_HEADER_CHECK)
    add_custom_target(header_check)
endif()

function(_brakenvale_header_check target pch)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_property(checked GLOBAL PROPERTY BRAKENVALE_CHECKED_HEADERS)
    set(units)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.h$" OR source MATCHES "(^|/)windows/")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE header)
        cmake_path(RELATIVE_PATH header BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE relative)
        if(relative MATCHES "^\\.\\." OR relative IN_LIST checked)
            continue()
        endif()
        list(APPEND checked "${relative}")
        string(MAKE_C_IDENTIFIER "${relative}" unit)
        set(unit_dir "${PROJECT_BINARY_DIR}/header_check/${target}")
        set(unit "${unit_dir}/${unit}.cpp")
        # Included by its path from the unit, which reads the same in every clone and needs no
        # include folder of the target's.
        cmake_path(RELATIVE_PATH header BASE_DIRECTORY "${unit_dir}" OUTPUT_VARIABLE from_unit)
        file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${from_unit}\"\n")
        list(APPEND units "${unit}")
    endforeach()
    set_property(GLOBAL PROPERTY BRAKENVALE_CHECKED_HEADERS "${checked}")
    if(NOT units)
        return()
    endif()
    add_library(${target}_header_check OBJECT EXCLUDE_FROM_ALL ${units})
    add_dependencies(header_check ${target}_header_check)
    get_target_property(links ${target} LINK_LIBRARIES)
    target_link_libraries(${target}_header_check PRIVATE ${links})
    foreach(property IN ITEMS COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
        get_target_property(values ${target} ${property})
        if(values)
            set_property(TARGET ${target}_header_check APPEND PROPERTY ${property} ${values})
        endif()
    endforeach()
    set_target_properties(${target}_header_check PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    if(BRAKENVALE_PCH AND NOT pch STREQUAL "NONE")
        target_precompile_headers(${target}_header_check REUSE_FROM ${pch})
    endif()
endfunction()

function(_brakenvale_compile_setup target)
    cmake_parse_arguments(ARG "" "BATCH;PCH" "" ${ARGN})
    if(NOT ARG_BATCH)
        set(ARG_BATCH ${BRAKENVALE_UNITY_BATCH})
    endif()
    if(NOT ARG_PCH)
        set(ARG_PCH brakenvale_pch)
    endif()
    if(BRAKENVALE_HEADER_CHECK)
        # At the end of the target's folder, once every source of it is known (some are added
        # after it is made) and with the packages that folder found. A deferred call's arguments
        # are read when it runs, so they are written into it now.
        cmake_language(EVAL CODE "cmake_language(DEFER CALL _brakenvale_header_check ${target} ${ARG_PCH})")
    endif()
    # A target with flags of its own (the chart engine) passes PCH NONE.
    if(BRAKENVALE_PCH AND NOT ARG_PCH STREQUAL "NONE")
        target_precompile_headers(${target} REUSE_FROM ${ARG_PCH})
    endif()
    if(BRAKENVALE_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
        # The meta-object code goes into the last batch, which has parsed Qt already, instead of a
        # unit of its own that parses Qt and every header of the target once more.
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set(mocs ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp)
            set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_mocs.cpp)
            # Relative to the stub, so that the batch reads the same in every clone.
            file(CONFIGURE OUTPUT ${stub} CONTENT "#include \"${target}_autogen/mocs_compilation.cpp\"\n")
            set_source_files_properties(${mocs} PROPERTIES HEADER_FILE_ONLY ON)
            set_source_files_properties(${stub} PROPERTIES SKIP_AUTOGEN ON)
            target_sources(${target} PRIVATE ${stub})
        endif()
    endif()
    # A type in an anonymous namespace is fine per file; GCC warns when one becomes part of a type
    # of wider linkage, which a batch of files does, and so does GCC's own frame of a coroutine
    # template (`Bloc::run`) instantiated with a test's local handler, in a file alone too.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# brakenvale_add_library(name SOURCES ... [DEPENDS ...] [QT ...])
#   A static library of one area; DEPENDS are other project libraries or imported targets.
function(brakenvale_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC brakenvale_options ${ARG_DEPENDS})
    _brakenvale_compile_setup(${name})
endfunction()

# brakenvale_add_feature_module(feature SOURCES ... [DEPENDS ...])
#   A feature's module (`<feature>_module`): its plug into the application, which the
#   application links with every other module. It may depend on the shell (config).
function(brakenvale_add_feature_module feature)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    brakenvale_add_library(${feature}_module SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS} core_shell core_base)
    set_property(GLOBAL APPEND PROPERTY BRAKENVALE_FEATURE_MODULES ${feature}_module)
endfunction()

# brakenvale_add_executable(name SOURCES ... [DEPENDS ...])
function(brakenvale_add_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE brakenvale_options ${ARG_DEPENDS})
    _brakenvale_compile_setup(${name})
endfunction()

# Test code (the binaries and their shared support) in the Check build: no test measures the
# speed of its own code, and the program's libraries that the tests drive keep their flags.
function(_brakenvale_test_compile_setup target)
    _brakenvale_compile_setup(${target} BATCH ${BRAKENVALE_TEST_UNITY_BATCH} PCH brakenvale_test_pch)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Check>:-O0>)
    # Failures print QString as text in every test unit, with or without the precompiled header.
    target_compile_options(${target} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/gtest_qt_printers.h")
endfunction()

# brakenvale_add_test(name SOURCES ... [DEPENDS ...] [TIMEOUT seconds] [ALONE] [WHOLE_SHARDS n])
#   A GoogleTest binary with the shared offscreen test main; ctest discovers its cases. ALONE: its
#   tests measure the program's own time on the UI thread against a budget, so each runs with no
#   other test beside it (on a machine full of other tests, a thread's own time grows with the
#   cores' shared caches); the whole-binaries pass runs it after the others (a marker beside it).
#   WHOLE_SHARDS: the whole-binaries pass runs the binary as n processes, each a share of its tests
#   one after the other (GoogleTest's own sharding), beside each other; for a binary of long
#   independent journeys that would otherwise hold that pass's tail alone.
function(brakenvale_add_test name)
    cmake_parse_arguments(ARG "ALONE" "TIMEOUT;WHOLE_SHARDS" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE brakenvale_options test_support ${ARG_DEPENDS})
    _brakenvale_test_compile_setup(${name})
    # A test's limit is a bound against a hang; the instrumented build gets a wider one, and a
    # binary whose tests drive the whole program may ask for a wider one (TIMEOUT seconds).
    set(timeout 120)
    if(ARG_TIMEOUT)
        set(timeout ${ARG_TIMEOUT})
    endif()
    if(BRAKENVALE_SANITIZE)
        set(timeout 900)
    endif()
    set(alone FALSE)
    set(marker "$<TARGET_FILE:${name}>.alone")
    if(ARG_ALONE)
        set(alone TRUE)
        add_custom_command(TARGET ${name} POST_BUILD COMMAND ${CMAKE_COMMAND} -E touch "${marker}" VERBATIM)
    else()
        add_custom_command(TARGET ${name} POST_BUILD COMMAND ${CMAKE_COMMAND} -E rm -f "${marker}" VERBATIM)
    endif()
    set(shards "$<TARGET_FILE:${name}>.shards")
    if(ARG_WHOLE_SHARDS)
        file(GENERATE OUTPUT "${shards}" CONTENT "${ARG_WHOLE_SHARDS}\n")
    else()
        add_custom_command(TARGET ${name} POST_BUILD COMMAND ${CMAKE_COMMAND} -E rm -f "${shards}" VERBATIM)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${timeout} RUN_SERIAL ${alone} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# brakenvale_add_benchmark(name SOURCES ... [DEPENDS ...])
function(brakenvale_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    # Each benchmark finds the modules the program loads on first use where the build puts them.
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/bench_module_folder.cpp)
    target_link_libraries(${name} PRIVATE brakenvale_options benchmark::benchmark core_base ${ARG_DEPENDS})
    target_compile_definitions(${name} PRIVATE BRAKENVALE_MODULE_FOLDER="${BRAKENVALE_MODULE_FOLDER}")
    foreach(module IN ITEMS brakenvale_svg brakenvale_lottie brakenvale_xlsx brakenvale_sound brakenvale_keychain brakenvale_sql brakenvale_network)
        if(TARGET ${module})
            add_dependencies(${name} ${module})
        endif()
    endforeach()
    _brakenvale_compile_setup(${name})
endfunction()

# The vector animation player (librlottie), optional: without it animations show a still frame.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(RLOTTIE QUIET IMPORTED_TARGET rlottie)
endif()

# moc through a wrapper that leaves out the compiler's own include folders (see
# cmake/moc_light.sh.in): moc otherwise parses the standard library behind every Qt header.
# Called once at the end of the top-level list, for every target that runs AUTOMOC.
function(brakenvale_light_moc)
    option(BRAKENVALE_LIGHT_MOC "Run moc without the standard library's headers" ON)
    if(NOT BRAKENVALE_LIGHT_MOC OR WIN32)
        return()
    endif()
    get_target_property(BRAKENVALE_REAL_MOC Qt6::moc IMPORTED_LOCATION)
    if(NOT BRAKENVALE_REAL_MOC)
        foreach(config RELEASE NONE NOCONFIG RELWITHDEBINFO DEBUG)
            get_target_property(BRAKENVALE_REAL_MOC Qt6::moc IMPORTED_LOCATION_${config})
            if(BRAKENVALE_REAL_MOC)
                break()
            endif()
        endforeach()
    endif()
    if(NOT BRAKENVALE_REAL_MOC OR NOT EXISTS "${BRAKENVALE_REAL_MOC}")
        return()
    endif()
    set(BRAKENVALE_MOC_DROPPED "")
    foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        string(APPEND BRAKENVALE_MOC_DROPPED " \"${dir}\"")
    endforeach()
    set(wrapper ${PROJECT_BINARY_DIR}/generated/moc_light.sh)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc_light.sh.in ${wrapper} @ONLY)
    file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    set(dirs ${PROJECT_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
                continue()
            endif()
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
            endif()
        endforeach()
    endwhile()
endfunction()
