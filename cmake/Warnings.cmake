# The compiler warnings every target of ours builds with, as an interface
# target: third-party code (GoogleTest) keeps its own options. Warnings are
# errors where ZRK_WARNINGS_AS_ERRORS is on (the ci- presets, make test), so
# a user's build with a newer compiler warns instead of failing.
add_library(zrk_warnings INTERFACE)
target_compile_options(zrk_warnings INTERFACE -Wall -Wextra $<$<BOOL:${ZRK_WARNINGS_AS_ERRORS}>:-Werror>)

# Links zrk_warnings into every target that compiles code in `dir` and the
# directories below it that hold this project's sources; third-party
# directories added from here are left as they are. Called once, at the end
# of the top-level CMakeLists.txt.
function(zrk_link_warnings dir)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${dir}" NORMALIZE ours)
  if(NOT ours)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE zrk_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    zrk_link_warnings(${subdir})
  endforeach()
endfunction()
