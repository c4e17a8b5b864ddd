# cpack runs this after installing into its staging folder and before it
# makes the package (CPACK_PRE_BUILD_SCRIPTS); it may set what the package
# fields use.
#
# A Python module goes wherever `cmake --install` puts it: under the
# interpreter's own dist-packages or site-packages folder, which for a
# Debian python3 and the default prefix is usr/local/lib/python3.11/
# dist-packages. A package must not install under usr/local, and Debian's
# python3 looks for packaged modules in usr/lib/python3/dist-packages: the
# module moves there, without byte-compiled files (python3 writes its own),
# and the package depends on the python3 whose ABI an extension module was
# built for, as its name says (_glyphmill.cpython-311-x86_64-linux-gnu.so
# needs python3 3.11), or on any python3 when the module is Python only.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})

# Programs and shared objects stripped as Debian strips them (dh_strip):
# debugging symbols, the compiler's .comment and .note sections.
file(GLOB_RECURSE files ${root}/usr/*)
foreach(file IN LISTS files)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(unneeded "")
  if(file MATCHES "\\.so(\\.[0-9]+)*$")
    set(unneeded --strip-unneeded)
  endif()
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${unneeded} ${file}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(debian_dir ${root}/usr/lib/python3/dist-packages)

# (With LIST_DIRECTORIES, a recursive glob lists every folder it walks.)
file(GLOB_RECURSE found LIST_DIRECTORIES true ${root}/*-packages)
foreach(dir IN LISTS found)
  if(NOT IS_DIRECTORY ${dir} OR NOT dir MATCHES "/python3[^/]*/(dist|site)-packages$"
     OR dir STREQUAL debian_dir)
    continue()
  endif()
  file(MAKE_DIRECTORY ${debian_dir})
  file(GLOB entries LIST_DIRECTORIES true ${dir}/*)
  foreach(entry IN LISTS entries)
    get_filename_component(name ${entry} NAME)
    if(EXISTS ${debian_dir}/${name})
      message(FATAL_ERROR "prepare_staging: ${name} is installed in two Python folders")
    endif()
    file(RENAME ${entry} ${debian_dir}/${name})
  endforeach()
  # The folders left empty, up to the staging root.
  set(empty ${dir})
  while(NOT empty STREQUAL root)
    file(GLOB left LIST_DIRECTORIES true ${empty}/*)
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE ${empty})
    get_filename_component(empty ${empty} DIRECTORY)
  endwhile()
endforeach()

if(IS_DIRECTORY ${debian_dir})
  # (With LIST_DIRECTORIES, a recursive glob lists every folder it walks.)
  file(GLOB_RECURSE caches LIST_DIRECTORIES true ${debian_dir}/__pycache__)
  foreach(cache IN LISTS caches)
    if(IS_DIRECTORY ${cache} AND cache MATCHES "/__pycache__$")
      file(REMOVE_RECURSE ${cache})
    endif()
  endforeach()
  file(GLOB_RECURSE compiled ${debian_dir}/*.pyc)
  if(compiled)
    file(REMOVE ${compiled})
  endif()

  set(python_depends "python3")
  file(GLOB_RECURSE extensions ${debian_dir}/*.cpython-3*.so)
  foreach(extension IN LISTS extensions)
    get_filename_component(name ${extension} NAME)
    string(REGEX MATCH "\\.cpython-3([0-9]+)" abi ${name})
    set(minor ${CMAKE_MATCH_1})
    math(EXPR next "${minor} + 1")
    set(this_depends "python3 (>= 3.${minor}), python3 (<< 3.${next})")
    if(python_depends STREQUAL "python3")
      set(python_depends ${this_depends})
    elseif(NOT python_depends STREQUAL this_depends)
      message(FATAL_ERROR "prepare_staging: extension modules for two Python versions")
    endif()
  endforeach()
  file(GLOB_RECURSE modules ${debian_dir}/*)
  if(modules)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${python_depends}")
    message(STATUS "prepare_staging: Python module in usr/lib/python3/dist-packages, depends on ${python_depends}")
  endif()
endif()
