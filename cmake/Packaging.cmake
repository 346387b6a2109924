# The Debian packages (cpack -G DEB), one per role:
#   cardsys          headless: cardsync and cardsetup without windows, pwdscramble, the daily
#                    unattended run (service, timer, account, folders, example configuration)
#   cardsys-desktop  the window builds of cardsync and cardsetup, desktop entries and icons
#   cardsys-tools    refcentre, demodb, marcview
# A build without windows makes cardsys and cardsys-tools, a build with windows cardsys-desktop
# (scripts/package builds both). The packages install where the build was configured to
# (scripts/package configures /usr), so the paths written into units and entries are the
# installed ones.
set(CARDSYS_PACKAGE_MAINTAINER "cardsys maintainers <cardsys@tessaly.example>"
    CACHE STRING "Maintainer field of the Debian packages")

# The Debian changelog and copyright files every package carries, each in its own doc folder.
string(TIMESTAMP CARDSYS_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(debian_dir "${PROJECT_BINARY_DIR}/packaging/debian")
configure_file(packaging/debian/changelog.in "${debian_dir}/changelog" @ONLY)
execute_process(COMMAND gzip -9nc "${debian_dir}/changelog"
                OUTPUT_FILE "${debian_dir}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
set(package_of_headless cardsys)
set(package_of_desktop cardsys-desktop)
set(package_of_tools cardsys-tools)
foreach(component headless desktop tools)
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package_of_${component}})
    install(FILES "${debian_dir}/changelog.gz" packaging/debian/copyright
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package_of_${component}}"
            COMPONENT ${component})
endforeach()

foreach(script postinst prerm postrm)
    configure_file(packaging/debian/${script}.in "${debian_dir}/${script}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
# The configuration is no conffile: postinst makes it from the example when it is missing.
file(WRITE "${debian_dir}/conffiles"
     "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart/cardsync.desktop\n")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(CARDSYS_GUI)
    set(CPACK_COMPONENTS_ALL desktop)
else()
    set(CPACK_COMPONENTS_ALL headless tools)
endif()
set(CPACK_PACKAGE_NAME cardsys)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${CARDSYS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Absolute destinations (/etc) go into the package, not onto this machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the programs link: dpkg-shlibdeps adds the packages that hold them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Descriptions: the summary line, then the extended lines (Debian wants them short).
string(JOIN "\n" CPACK_DEBIAN_HEADLESS_DESCRIPTION
    "universal library card synchronisation with a regional centre"
    "cardsync keeps a regional universal library card centre up to date with one"
    "library's circulation database (SQLite, PostgreSQL, Oracle): it registers"
    "readers, uploads loans and the loan history, and clears returned loans, once"
    "a day on a systemd timer. cardsetup shows, checks and repairs the"
    "universal-card parameters; pwdscramble scrambles the database password."
    "This package has no windows and needs no display: what a server installs.")
string(JOIN "\n" CPACK_DEBIAN_DESKTOP_DESCRIPTION
    "universal library card synchronisation with a regional centre - windows"
    "The windows of cardsync (in the notification area, with its timed daily"
    "run) and cardsetup, their desktop entries and icons. The terminal commands"
    "and the daily unattended run come from the package cardsys.")
string(JOIN "\n" CPACK_DEBIAN_TOOLS_DESCRIPTION
    "universal library card synchronisation with a regional centre - tools"
    "refcentre, a reference regional centre for tests and trials; demodb, which"
    "creates a demo library database; marcview, which prints ISO 2709 catalogue"
    "records as the programs read them.")

# The run needs at least one Qt SQL driver; the others are for other databases.
set(CPACK_DEBIAN_HEADLESS_PACKAGE_DEPENDS
    "systemd | systemd-sysusers, systemd | systemd-tmpfiles, libqt6sql6-sqlite | libqt6sql6-psql | libqt6sql6-odbc")
set(CPACK_DEBIAN_HEADLESS_PACKAGE_RECOMMENDS
    "libqt6sql6-psql, libqt6sql6-odbc, libqt6sql6-sqlite")
set(CPACK_DEBIAN_HEADLESS_PACKAGE_CONTROL_EXTRA
    "${debian_dir}/postinst;${debian_dir}/prerm;${debian_dir}/postrm")
# The windows are of the same version as the terminal commands they sit beside; Qt loads a
# platform plugin to show them, and its own texts in the desktop's language.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS
    "cardsys (= ${CPACK_PACKAGE_VERSION}), qt6-qpa-plugins")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_CONTROL_EXTRA "${debian_dir}/conffiles")
# Earlier versions were one package cardsys with every file: the windows' and the tools' files
# move over from it.
foreach(component DESKTOP TOOLS)
    set(CPACK_DEBIAN_${component}_PACKAGE_BREAKS "cardsys (<< ${CPACK_PACKAGE_VERSION})")
    set(CPACK_DEBIAN_${component}_PACKAGE_REPLACES "cardsys (<< ${CPACK_PACKAGE_VERSION})")
endforeach()
include(CPack)
