# SPDX-License-Identifier: GPL-3.0-or-later

# Runs each benchmark once; fails when one exits non-zero (a crash or a wrong result), never on
# its figures. BENCHES is the list of executables.
foreach(bench ${BENCHES})
    message(STATUS "running ${bench}")
    execute_process(COMMAND ${bench} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${bench} failed: ${result}")
    endif()
endforeach()
