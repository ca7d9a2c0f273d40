# The library as it ships, beside the build's own: stripped/<library>
# carries neither debug information nor a static symbol table (only the
# dynamic symbols or the export table that loading needs), and
# stripped/<library>.debug holds what was taken out, so that an address
# from a crash report can still be named with addr2line. The stripped
# library names that file in its .gnu_debuglink section (with the file's
# CRC); on Linux both keep the linker's GNU build-id, so a debug file can be
# matched to the library it came from. The build's own library keeps its
# debug information for the developers.
#
# objcopy is the target toolchain's own (the build root's for the release
# presets, cmake/debian11-*.cmake). It stamps a PE image it writes with the
# current time unless SOURCE_DATE_EPOCH gives one; 0 keeps the DLL as the
# linker wrote it, without a time stamp (cmake/Reproducible.cmake).
function(zrk_stripped_library target)
  get_target_property(prefix ${target} PREFIX)
  get_target_property(output_name ${target} OUTPUT_NAME)
  get_target_property(suffix ${target} SUFFIX)
  set(name ${prefix}${output_name}${suffix})
  set(directory ${CMAKE_BINARY_DIR}/stripped)
  file(MAKE_DIRECTORY ${directory})
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(
    OUTPUT ${directory}/${name} ${directory}/${name}.debug
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> ${directory}/${name}.debug
    # The debug link takes the file's name alone, so the file is named
    # from its own folder.
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${name}.debug $<TARGET_FILE:${target}> ${name}
    WORKING_DIRECTORY ${directory}
    DEPENDS ${target}
    COMMENT "Stripping ${name} into stripped/, its debug information beside it"
    VERBATIM)
  add_custom_target(${target}_stripped ALL DEPENDS ${directory}/${name} ${directory}/${name}.debug)
endfunction()
