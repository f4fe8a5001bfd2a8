# The .deb: `cpack -G DEB` in a build folder (scripts/package does it all).
# Depends comes from dpkg-shlibdeps plus what the program needs at run time
# and no linker sees.
set(QINVARA_DEB_MAINTAINER "Qinvara packagers <packages@${QINVARA_SITE_DOMAIN}>" CACHE STRING
    "Maintainer of the .deb (Name <address>)")
set(QINVARA_DEB_RELEASE 1 CACHE STRING "Debian revision of the .deb")
set(QINVARA_DEB_VERSION "${PROJECT_VERSION}-${QINVARA_DEB_RELEASE}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qinvara)
set(CPACK_PACKAGE_VENDOR Venmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QINVARA_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed under DESTDIR with the package's prefix itself, so that files
# written at install time (the D-Bus service) name the installed program.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QINVARA_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QINVARA_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${QINVARA_SITE_HOST}/cn/cp/qvnr.html")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# TLS for the browser views and the authorities it checks the mirror's
# certificate against (without them no https page loads), a font with the
# Chinese characters, and the schemas of the desktop's proxy settings. Each is
# a dependency, not a recommendation: apt-get --no-install-recommends must
# still give a program that does its job.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "glib-networking, ca-certificates, fonts-noto-cjk, gsettings-desktop-schemas")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web search mirror one keystroke away")
# The summary is the synopsis; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Qinvara is one small window with a search field: type a query, press Enter,
and the search mirror's results open in a browser view laid over the window.
The buttons in its title strip go back, forward and home. The interface is
in Chinese.")

include(CPack)
