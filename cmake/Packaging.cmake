# The Debian package (cpack -G DEB): the programs, the tools, the daily unattended run and the
# desktop entries. The package installs where the build was configured to (scripts/package
# configures /usr), so the paths written into the units and entries are the installed ones.
set(CARDSYS_PACKAGE_MAINTAINER "cardsys maintainers <cardsys@tessaly.example>"
    CACHE STRING "Maintainer field of the Debian package")

# The Debian changelog and copyright files every package carries.
string(TIMESTAMP CARDSYS_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(debian_dir "${PROJECT_BINARY_DIR}/packaging/debian")
configure_file(packaging/debian/changelog.in "${debian_dir}/changelog" @ONLY)
execute_process(COMMAND gzip -9nc "${debian_dir}/changelog"
                OUTPUT_FILE "${debian_dir}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${debian_dir}/changelog.gz" packaging/debian/copyright
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
foreach(script postinst prerm postrm)
    configure_file(packaging/debian/${script}.in "${debian_dir}/${script}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
# The configuration is no conffile: postinst makes it from the example when it is missing.
file(WRITE "${debian_dir}/conffiles"
     "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart/cardsync.desktop\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cardsys)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${CARDSYS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "universal library card synchronisation with a regional centre")
# Lines of the extended description (Debian wants them short).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "cardsync keeps a regional universal library card centre up to date with one"
    "library's circulation database (SQLite, PostgreSQL, Oracle): it registers"
    "readers, uploads loans and the loan history, and clears returned loans, once"
    "a day on a systemd timer or from its window in the notification area."
    "cardsetup shows, checks and repairs the universal-card parameters. The tools"
    "demodb, marcview, pwdscramble and the reference centre refcentre come along.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Absolute destinations (/etc) go into the package, not onto this machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The run needs at least one Qt SQL driver; the others are for other databases.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "systemd | systemd-sysusers, systemd | systemd-tmpfiles, qt6-qpa-plugins, libqt6sql6-sqlite | libqt6sql6-psql | libqt6sql6-odbc")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libqt6sql6-psql, libqt6sql6-odbc, libqt6sql6-sqlite, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${debian_dir}/conffiles;${debian_dir}/postinst;${debian_dir}/prerm;${debian_dir}/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
