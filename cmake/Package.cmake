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

# The archives to download, made by `cpack -G ZIP` (Windows) or `cpack -G TGZ`
# (a static Linux build): one top folder, lcm-VERSION-SYSTEM-ARCH, holding
# the program, LICENSE, a README.md for those who downloaded it (from
# doc/README-download.md: it starts from running the program, where the
# project's README starts from building it) and the manual page, as text
# where the target has no man (Windows). Only cpack installs them
# (EXCLUDE_FROM_ALL).
string(TOLOWER "${CMAKE_SYSTEM_NAME}" lcm_archive_system)
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" lcm_archive_machine)
if(lcm_archive_machine MATCHES "^(amd64|x64|x86_64)$")
  set(lcm_archive_machine x86_64)
elseif(lcm_archive_machine MATCHES "^(arm64|aarch64)$")
  set(lcm_archive_machine aarch64)
endif()
set(CPACK_LCM_ARCHIVE_NAME "lcm-${PROJECT_VERSION}-${lcm_archive_system}-${lcm_archive_machine}")
install(TARGETS lcm RUNTIME DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES LICENSE DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES doc/README-download.md DESTINATION . COMPONENT archive RENAME README.md
        EXCLUDE_FROM_ALL)
if(WIN32)
  # The manual as plain text: no bold or underline by overstriking, no
  # terminal escapes.
  find_program(LCM_GROFF groff)
  if(NOT LCM_GROFF)
    message(FATAL_ERROR "the Windows archive's manual is made with groff: install groff-base")
  endif()
  set(manual_text ${CMAKE_CURRENT_BINARY_DIR}/lcm.txt)
  add_custom_command(OUTPUT ${manual_text}
    COMMAND ${LCM_GROFF} -man -Tascii -P -cbou ${PROJECT_SOURCE_DIR}/doc/lcm.1 > ${manual_text}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/lcm.1 VERBATIM)
  add_custom_target(lcm_manual_text DEPENDS ${manual_text})
  add_dependencies(lcm lcm_manual_text)
  install(FILES ${manual_text} DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
else()
  install(FILES doc/lcm.1 DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME lcm)
set(CPACK_PACKAGE_VENDOR "The lcm developers")
set(CPACK_PACKAGE_CONTACT "${LCM_DEBIAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "least common multiple of natural numbers, exact, with proven primes")
set(CPACK_PACKAGE_DESCRIPTION
    "lcm answers the least common multiple of lists of whole numbers, each up to
2^128 - 1, given as arguments or read from standard input, exactly: as a
number or as a product of prime powers, each prime proven. Without
arguments it holds a dialogue that takes pairs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackChecks.cmake)
include(CPack)
