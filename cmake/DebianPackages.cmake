# Debian packages, made by CPack from the install components (`cpack -G DEB` in the build):
#   libvor-core<major>  Runtime: the shared library and its gdb loader
#   libvor-core-dev     Development: headers, the .so link, the CMake package, vor_core.pc,
#                       the gdb printers and the HTML API reference
# Both carry the licence as their copyright file. Configure with -DCMAKE_INSTALL_PREFIX=/usr,
# so that the library goes to the multiarch libdir (lib/x86_64-linux-gnu) as Debian has it.
set(VOR_DEB_RUNTIME "libvor-core${PROJECT_VERSION_MAJOR}")
set(VOR_DEB_DEVELOPMENT "libvor-core-dev")
set(VOR_PACKAGE_MAINTAINER "vor_core maintainers <maintainers@users.noreply.c-seed-918615f0.example>"
    CACHE STRING "The Maintainer field of the Debian packages")

# Each package's folder in share/doc holds the licence as its copyright file and the Debian
# changelog. The changelog, and the members of the .deb archives, are dated by SOURCE_DATE_EPOCH
# when that is set, else by the source tree's last commit, so that two builds of one commit give
# the same packages byte for byte; only a tree outside git takes the time of the configure run.
set(VOR_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT VOR_SOURCE_DATE_EPOCH)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" RESULT_VARIABLE failed
                        OUTPUT_VARIABLE VOR_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET)
        if(failed)
            set(VOR_SOURCE_DATE_EPOCH "")
        endif()
    endif()
endif()
if(VOR_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${VOR_SOURCE_DATE_EPOCH}") # string(TIMESTAMP) reads it
    # cpack reads this file when it starts; it dates the archives' members by the variable.
    set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/debian/cpack-date.cmake")
    file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${VOR_SOURCE_DATE_EPOCH})
endif()
")
endif()
string(TIMESTAMP VOR_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(cmake/debian/changelog.in "${PROJECT_BINARY_DIR}/debian/changelog" @ONLY)
file(ARCHIVE_CREATE OUTPUT "${PROJECT_BINARY_DIR}/debian/changelog.gz"
     PATHS "${PROJECT_BINARY_DIR}/debian/changelog" FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)
foreach(component IN ITEMS Runtime Development)
    if(component STREQUAL "Runtime")
        set(package "${VOR_DEB_RUNTIME}")
    else()
        set(package "${VOR_DEB_DEVELOPMENT}")
    endif()
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} RENAME copyright
            COMPONENT ${component})
    install(FILES "${PROJECT_BINARY_DIR}/debian/changelog.gz"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vor-core)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${VOR_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# The install runs with the packages' own prefix (/usr) and a DESTDIR, as a distribution's build
# does, so that it writes the files for that prefix (vor_core.pc).
set(CPACK_SET_DESTDIR ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # <name>_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON) # the shlibs file of the shared library
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${VOR_DEB_RUNTIME}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The summary line of both is the project's description.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "The shared library of vor_core: memory services with host
hooks, exceptions, logging channels and tracing, small vectors and matrices,
half floats, coordinate spaces and regions.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON) # Depends: from what the library links
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/triggers")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "${VOR_DEB_DEVELOPMENT}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "The development files of vor_core: headers, the CMake package
(find_package(vor_core)), the pkg-config file, gdb pretty-printers and the
HTML API reference.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${VOR_DEB_RUNTIME} (= ${PROJECT_VERSION}), libboost-dev (>= 1.67)")

include(CPack)
