# SPDX-License-Identifier: GPL-3.0-or-later

# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all): fortified libc calls, the stack protector, format
# checks, and relocations made read-only and bound at start (relro, bind-now). Every build takes
# them, the one the tests run as well as the package's, so that what is tested is what ships.
# Optimisation and debug information stay the build type's; fortified calls need an optimising
# one (without, glibc warns in every file). The sanitizer and fuzzing builds go without: their
# instrumentation does that checking there, and fortified calls would bypass it.
# QV_HARDENED tells the package check whether this build is hardened in full.
option(QV_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
set(QV_HARDENED OFF)
if(QV_HARDENING AND NOT QV_SANITIZE AND NOT QV_FUZZ)
    find_program(QV_DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT QV_DPKG_BUILDFLAGS)
        message(WARNING "dpkg-buildflags (dpkg-dev) not found: building without Debian's hardening flags")
    else()
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${QV_DPKG_BUILDFLAGS}
                        --get ${kind}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            list(FILTER flags EXCLUDE REGEX "^(-O.*|-g.*|-ffile-prefix-map=.*)$")
            set(QV_HARDENING_${kind} ${flags})
        endforeach()
        set(QV_HARDENED ON)
        if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
            list(FILTER QV_HARDENING_CPPFLAGS EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
            set(QV_HARDENED OFF)
        endif()
        add_compile_options(${QV_HARDENING_CPPFLAGS} ${QV_HARDENING_CXXFLAGS})
        add_link_options(${QV_HARDENING_LDFLAGS})
    endif()
endif()
