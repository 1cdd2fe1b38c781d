# Debian packages from the install components (`make package` or `cpack -G DEB`): one package
# per component, runtime dependencies from dpkg-shlibdeps, and the copyright and changelog
# files every Debian package carries.
set(TAGSIFT_DEB_PACKAGES gui tagsift cli tagsift-cli
    lib librtfreport${PROJECT_VERSION_MAJOR} dev librtfreport-dev)

configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
# Debian wants the changelog compressed reproducibly (no name or time stamp in the header).
execute_process(COMMAND gzip -9nc INPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog
                OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS debian/changelog.in)
set(COMPONENTS_AND_NAMES ${TAGSIFT_DEB_PACKAGES})
while(COMPONENTS_AND_NAMES)
  list(POP_FRONT COMPONENTS_AND_NAMES COMPONENT NAME)
  string(TOUPPER ${COMPONENT} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${NAME})
  install(FILES debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${NAME} COMPONENT ${COMPONENT})
endwhile()

set(CPACK_PACKAGE_NAME tagsift)
set(CPACK_PACKAGE_VENDOR "Tagsift developers")
set(CPACK_PACKAGE_CONTACT "Tagsift developers <tagsift@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tagsift.example.org/")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli lib dev)
if(TARGET tagsift)
  list(PREPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GUI_PACKAGE_SECTION text)
set(CPACK_COMPONENT_GUI_DESCRIPTION "checker of RTF report templates (desktop program)
Tagsift lists the report tags a template holds, exactly as the report engine
reads them, and flags the tags that a word processor split with formatting
codes. It also strips the theme-data block that word processors append to RTF
files. Drop template files on its window or add them with Ctrl+O.")
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION text)
set(CPACK_COMPONENT_CLI_DESCRIPTION "checker and renderer of RTF report templates (command line)
tagsift-cli checks report templates for broken tags, strips theme data, spells
numbers out in words, and fills templates with data from CSV, JSON or SQLite
into finished RTF or text reports. For scripts and continuous integration.")
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
# A shlibs file for the library package (only packages with a shared library get one).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
# The linker cache learns of the library through dpkg's trigger.
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)
set(CPACK_COMPONENT_LIB_DESCRIPTION "report engine filling RTF and text templates (library)
The Tagsift report engine fills RTF and plain-text templates with data:
repeated sections, conditions, formatted values, totals, pictures, barcodes
and amounts in words. This package holds the shared library.")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS lib)
set(CPACK_COMPONENT_DEV_DESCRIPTION "report engine filling RTF and text templates (development files)
The Tagsift report engine fills RTF and plain-text templates with data.
This package holds the headers, the CMake package (find_package(Tagsift),
target Tagsift::rtfreport), the pkg-config file rtfreport.pc and an example
program.")
include(CPack)
