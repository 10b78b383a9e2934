# SPDX-License-Identifier: MIT
# Read by cpack: a package needs a maintainer, and a changelog signed by one.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "A Debian package needs its maintainer: configure with "
                      "-DLCM_DEBIAN_MAINTAINER=\"Name <address>\"")
endif()
