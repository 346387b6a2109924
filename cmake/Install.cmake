# Install folders (GNUInstallDirs) and the installation of the programs with their manual
# pages. The folders of the unattended run follow the install prefix: /etc and /var for /usr.
include(GNUInstallDirs)

set(CARDSYS_CONFIG "${CMAKE_INSTALL_FULL_SYSCONFDIR}/cardsync/corvex.ini")
set(CARDSYS_LOG_DIR "${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/log/cardsync")
set(CARDSYS_STATE_DIR "${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/cardsync")
# The desktop package's folder: the window builds of cardsync and cardsetup and the launcher of
# the desktop entries. /usr/bin keeps the terminal builds of the headless package, so the daily
# run and a server never load a window library, and no two packages own one file.
set(CARDSYS_DESKTOP_DIR "${CMAKE_INSTALL_LIBEXECDIR}/cardsync")
set(CARDSYS_FULL_DESKTOP_DIR "${CMAKE_INSTALL_FULL_LIBEXECDIR}/cardsync")
set(CARDSYS_LAUNCHER "${CARDSYS_FULL_DESKTOP_DIR}/desktop-launch")

# Manual pages are made from each program's --help by help2man, when it is there.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
    message(STATUS "help2man not found: no manual pages (scripts/bootstrap installs it)")
endif()

# cardsys_install_program(<target> <component> <one-line description>)
# Installs the program in bin and its manual page, compressed as Debian wants it, in man1, as
# part of the component (headless or tools: the package that carries them).
function(cardsys_install_program target component description)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
    if(NOT HELP2MAN)
        return()
    endif()
    set(page "${CMAKE_CURRENT_BINARY_DIR}/${target}.1.gz")
    # Sections help2man cannot read from --help (files, see also), where a program has them.
    set(sections "${PROJECT_SOURCE_DIR}/packaging/man/${target}.h2m.in")
    set(include "")
    set(depends ${target} "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake")
    if(EXISTS "${sections}")
        configure_file("${sections}" "${CMAKE_CURRENT_BINARY_DIR}/${target}.h2m" @ONLY)
        set(include "-DINCLUDE=${CMAKE_CURRENT_BINARY_DIR}/${target}.h2m")
        list(APPEND depends "${CMAKE_CURRENT_BINARY_DIR}/${target}.h2m")
    endif()
    add_custom_command(OUTPUT "${page}"
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
                "${CMAKE_COMMAND}" -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:${target}>
                "-DNAME=${description}" -DVERSION=${PROJECT_VERSION} -DOUTPUT=${page} ${include}
                -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
        DEPENDS ${depends}
        COMMENT "Manual page of ${target}"
        VERBATIM)
    add_custom_target(${target}_manpage ALL DEPENDS "${page}")
    install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

# cardsys_install_window(<target>)
# A build with windows installs the program a second time for the desktop package, in its
# folder beside the launcher of the desktop entries (the headless package's bin holds the build
# without windows).
function(cardsys_install_window target)
    if(CARDSYS_GUI)
        install(TARGETS ${target} RUNTIME DESTINATION ${CARDSYS_DESKTOP_DIR} COMPONENT desktop)
    endif()
endfunction()
