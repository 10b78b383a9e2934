# SPDX-License-Identifier: MIT
# Read by cpack for each generator: a Debian package needs a maintainer, and
# a changelog signed by one; an archive holds the archive component alone,
# under one top folder named after the release and the target.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "A Debian package needs its maintainer: configure with "
                      "-DLCM_DEBIAN_MAINTAINER=\"Name <address>\"")
endif()

if(CPACK_GENERATOR MATCHES "^(ZIP|TGZ|TXZ)$")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL archive)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_LCM_ARCHIVE_NAME}")
endif()
