# The Debian package of qlume, the Linux program: `cpack -G DEB` in the build
# folder gives qlume_0.06-1_amd64.deb with bin/qlume and its man page under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qlume)
set(CPACK_PACKAGE_VERSION 0.06)
set(CPACK_PACKAGE_VENDOR "qlume")
set(CPACK_PACKAGE_CONTACT "qlume maintainers <maintainers@qlume.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "posts text files as FidoNet echomail or netmail into type 2+ packets")
set(CPACK_PACKAGE_DESCRIPTION "qlume posts the contents of plain text files as FidoNet mail: as echomail
into one area or as netmail to one address, split into parts and rolled over
into new packets at the configured sizes, with MSGID, PID, TZUTC and CHRS
kludges. It runs unattended from cron, into a tosser's inbound.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS crashmail)
include(CPack)
