# The Debian package of the Linux tool: what `cmake --install` puts under
# the prefix (the program, its manual page and completion, the shipped
# Setup.exe), under /usr. tools/release/pack runs CPack with
# SOURCE_DATE_EPOCH set, so that the same commit gives the same package.
# An install (and CPack's) takes what is built rather than building the
# whole tree first: a release builds only the programs it ships.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vxpack)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "vxsetup")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes, checks and seals setup media for Windows")
set(CPACK_PACKAGE_DESCRIPTION
    "vxpack creates, lists, tests and extracts the packages that Setup.exe expands, seals\n the medium's Setup.exe for its package and signs it. The i686 Setup.exe ships with it.")
set(CPACK_PACKAGE_CONTACT "vxsetup maintainers <vxsetup@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL vxpack)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
