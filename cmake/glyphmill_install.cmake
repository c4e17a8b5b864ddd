# glyphmill_install_gzipped(SOURCE DESTINATION [NAME name]): installs SOURCE
# (relative to the calling folder, or absolute) compressed as Debian wants
# manual pages and changelogs: gzip -9, no name or time stamp inside, so that
# the same source gives the same bytes. NAME defaults to SOURCE's name; ".gz"
# is added to it.
function(glyphmill_install_gzipped source destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME" "")
  get_filename_component(source ${source} ABSOLUTE)
  if(NOT arg_NAME)
    get_filename_component(arg_NAME ${source} NAME)
  endif()
  set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${arg_NAME}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND sh -c "mkdir -p \"$(dirname \"$2\")\" && gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${gzipped}
    DEPENDS ${source}
    VERBATIM)
  string(MAKE_C_IDENTIFIER "glyphmill_gzip_${destination}_${arg_NAME}" target)
  add_custom_target(${target} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()
