# The product's version, written once: project(VERSION) in the top-level
# CMakeLists.txt. The marker text in the library, the Windows version
# resource and the tests of the shipped libraries all take it from here,
# through the generated header plugin_version.h (target zrk_version).
# The major version is the release year's last two digits: 21.6 is of 2021.
math(EXPR ZRK_RELEASE_YEAR "2000 + ${PROJECT_VERSION_MAJOR}")
set(ZRK_VERSION_MARKER "$$ Plugin version: ${PROJECT_VERSION} (${ZRK_RELEASE_YEAR}) $$")
set(ZRK_PRODUCT_DESCRIPTION "Base64 and uuencode plug-in for Xojo")

configure_file(${CMAKE_CURRENT_LIST_DIR}/plugin_version.h.in
  ${PROJECT_BINARY_DIR}/generated/plugin_version.h @ONLY)
add_library(zrk_version INTERFACE)
target_include_directories(zrk_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# Windows libraries carry a version resource; the mingw-w64 resource
# compiler (windres) builds it from src/version.rc.
if(WIN32)
  enable_language(RC)
endif()
