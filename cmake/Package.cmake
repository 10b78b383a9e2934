# SPDX-License-Identifier: MIT
# Installation (the program, its manual page and its licence) and a Debian
# package of the same with its changelog, laid out as Debian's policy asks.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
install(TARGETS lcm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Compressed as packages ship them, with no name or time stamp in the gzip
# header, so that the bytes do not depend on the build.
find_program(LCM_GZIP gzip)
function(lcm_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${LCM_GZIP} -9n -c ${input} > ${output}
    DEPENDS ${input} VERBATIM)
endfunction()

set(manual ${PROJECT_SOURCE_DIR}/doc/lcm.1)
set(documents "")
if(LCM_GZIP)
  lcm_gzip(${manual} ${CMAKE_CURRENT_BINARY_DIR}/lcm.1.gz)
  set(manual ${CMAKE_CURRENT_BINARY_DIR}/lcm.1.gz)
  list(APPEND documents ${manual})
endif()
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The changelog is the package's, signed by its maintainer.
if(LCM_DEBIAN_MAINTAINER AND LCM_GZIP)
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  lcm_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${changelog}
                       "${LCM_DEBIAN_MAINTAINER}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  lcm_gzip(${changelog} ${changelog}.gz)
  list(APPEND documents ${changelog}.gz)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
if(documents)
  # Built with the program, so that building lcm alone is enough to install.
  add_custom_target(lcm_documents DEPENDS ${documents})
  add_dependencies(lcm lcm_documents)
endif()

set(CPACK_PACKAGE_NAME lcm)
set(CPACK_PACKAGE_VENDOR "The lcm developers")
set(CPACK_PACKAGE_CONTACT "${LCM_DEBIAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "least common multiple of pairs of natural numbers")
set(CPACK_PACKAGE_DESCRIPTION
    "lcm reads pairs of whole numbers, one pair per line, and answers each with
its least common multiple, as a number or as a product of prime powers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackChecks.cmake)
include(CPack)
