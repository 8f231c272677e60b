# Makes the welcome film at OUTPUT: taken from CACHE_DIR when a film was
# already rendered there from the same drawing, else rendered by RENDERER
# and, when CACHE_DIR is given, kept there. The key is a hash of the
# drawing's sources (listed in INPUTS_FILE, one path a line, relative to
# SOURCE_DIR), so a fresh clone renders again only when the drawing changed.
#
# Nothing is written outside WORK_DIR, OUTPUT's folder and CACHE_DIR: a
# package build may run with a home folder that does not exist. The
# renderer's own helpers (GStreamer's plugin registry, the font cache) and
# its runtime folder are pointed into WORK_DIR for the same reason. A cache
# that cannot be read or written only costs a render, so it is a warning,
# never a failed build.
# cmake -DRENDERER=… -DOUTPUT=… -DSOURCE_DIR=… -DINPUTS_FILE=… -DWORK_DIR=…
#       [-DCACHE_DIR=…] -P WelcomeFilm.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required RENDERER OUTPUT SOURCE_DIR INPUTS_FILE WORK_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "Welcome film: ${required} is not set")
  endif()
endforeach()

file(STRINGS "${INPUTS_FILE}" inputs)
list(SORT inputs)
set(key "")
foreach(input IN LISTS inputs)
  file(SHA256 "${SOURCE_DIR}/${input}" digest)
  string(APPEND key "${input} ${digest}\n")
endforeach()
string(SHA256 key "${key}")

set(cache_dir "")
if(CACHE_DIR)
  if(IS_ABSOLUTE "${CACHE_DIR}")
    set(cache_dir "${CACHE_DIR}")
  else()
    message(WARNING "Welcome film: the cache folder \"${CACHE_DIR}\" is not an absolute path; not using it")
  endif()
endif()
set(cached "${cache_dir}/${key}.webm")

if(cache_dir AND EXISTS "${cached}")
  file(SIZE "${cached}" size)
  if(size GREATER 0)
    file(COPY_FILE "${cached}" "${OUTPUT}" RESULT copied)
    if(copied EQUAL 0)
      message(STATUS "Welcome film: from the cache (${key})")
      return()
    endif()
    message(WARNING "Welcome film: cannot take the film from the cache (${copied}); rendering it")
  endif()
endif()

file(MAKE_DIRECTORY "${WORK_DIR}/cache")
set(ENV{XDG_CACHE_HOME} "${WORK_DIR}/cache")
# Without a runtime folder Qt makes one under the temporary folder and the
# encoder's code generator (orc) puts its scratch files in the home folder:
# they get a runtime folder in the tree, private as Qt asks.
file(MAKE_DIRECTORY "${WORK_DIR}/runtime")
file(CHMOD "${WORK_DIR}/runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} "${WORK_DIR}/runtime")
set(ENV{GST_REGISTRY} "${WORK_DIR}/gstreamer-registry.bin")
execute_process(COMMAND "${RENDERER}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Welcome film: rendering failed (${result})")
endif()
if(cache_dir)
  # Copied under a temporary name and renamed, so a build that stops half
  # way never leaves a damaged film in the cache.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E make_directory "${cache_dir}"
    RESULT_VARIABLE made ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE)
  if(made EQUAL 0)
    string(RANDOM LENGTH 8 tag)
    file(COPY_FILE "${OUTPUT}" "${cached}.${tag}.partial" RESULT made)
    if(made EQUAL 0)
      file(RENAME "${cached}.${tag}.partial" "${cached}" RESULT made)
    endif()
    set(why "${made}")
    if(EXISTS "${cached}.${tag}.partial")
      execute_process(COMMAND "${CMAKE_COMMAND}" -E rm -f "${cached}.${tag}.partial")
    endif()
  endif()
  if(NOT made EQUAL 0)
    message(WARNING "Welcome film: cannot keep the film in the cache folder ${cache_dir} (${why}); the build goes on")
  endif()
endif()
message(STATUS "Welcome film: rendered (${key})")
