# The Debian package that `cpack` makes from the install rules: orlaveta_<version>_<arch>.deb, with
# project()'s version.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orlaveta)
# All four numbers: CPack's default keeps only major.minor.patch.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolvaque")
set(CPACK_PACKAGE_CONTACT "Tolvaque <tolvaque@users.noreply.github.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decorated nicknames, copied to the clipboard")
set(CPACK_PACKAGE_DESCRIPTION [=[
Orlaveta makes decorated nicknames: a nick framed by ornament strings and
built from look-alike letters, symbols and emoticons, ready to be pasted
anywhere through the clipboard. It is a small desktop program with one
fixed-size window in Spanish and two ways of making a nick:

 - Nick personalizado: the nick is composed piece by piece from four lists
   of letters and their look-alikes, symbols, emoticons and ornaments.
 - Nick rápido: a typed nick is framed by one of 50 ornament pairs drawn at
   random, in plain letters or in look-alike glyphs.

The program reads and writes no files, keeps no settings and uses no
network.]=])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; what it cannot see is loaded at run time: Qt's Spanish
# translations, and the fonts that stand in for the windows' Tahoma, MS Sans Serif and Palatino.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-dejavu-core, fonts-urw-base35")
# Qt's Wayland platform; without it the program runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)

include(CPack)
