# Compiles each Windows host source with the mingw-w64 cross compiler, syntax only.
# Prints "SKIPPED:" (ctest reports the test as skipped) when the cross compiler is not installed.
if(NOT COMPILER OR NOT EXISTS "${COMPILER}")
    message("SKIPPED: the mingw-w64 cross compiler (x86_64-w64-mingw32-g++, Debian package "
            "g++-mingw-w64-x86-64-posix) is not installed, so the Windows host layer was not compiled")
    return()
endif()
set(failed 0)
foreach(source IN LISTS SOURCES)
    execute_process(
        COMMAND "${COMPILER}" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -D_WIN32_WINNT=0x0A00 -I "${INCLUDE_DIR}" "${source}"
        RESULT_VARIABLE status
        OUTPUT_VARIABLE out
        ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message("FAILED: ${source}\n${out}")
        set(failed 1)
    else()
        message("ok: ${source}")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "The Windows host layer does not compile")
endif()
