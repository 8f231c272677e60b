# Makes the welcome film at OUTPUT: taken from the cache when a film was
# already rendered from the same drawing, else rendered by RENDERER and
# kept in the cache. The key is a hash of the drawing's sources (listed in
# INPUTS_FILE, one path a line, relative to SOURCE_DIR), so a fresh clone
# renders again only when the drawing changed.
# cmake -DRENDERER=… -DOUTPUT=… -DSOURCE_DIR=… -DINPUTS_FILE=… -P WelcomeFilm.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${INPUTS_FILE}" inputs)
list(SORT inputs)
set(key "")
foreach(input IN LISTS inputs)
  file(SHA256 "${SOURCE_DIR}/${input}" digest)
  string(APPEND key "${input} ${digest}\n")
endforeach()
string(SHA256 key "${key}")

if(DEFINED ENV{XDG_CACHE_HOME} AND IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
  set(cache_dir "$ENV{XDG_CACHE_HOME}/quorvel-film")
elseif(DEFINED ENV{HOME} AND IS_ABSOLUTE "$ENV{HOME}")
  set(cache_dir "$ENV{HOME}/.cache/quorvel-film")
else()
  set(cache_dir "")
endif()
set(cached "${cache_dir}/${key}.webm")

if(cache_dir AND EXISTS "${cached}")
  file(SIZE "${cached}" size)
  if(size GREATER 0)
    file(COPY_FILE "${cached}" "${OUTPUT}")
    message(STATUS "Welcome film: from the cache (${key})")
    return()
  endif()
endif()

execute_process(COMMAND "${RENDERER}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Welcome film: rendering failed (${result})")
endif()
if(cache_dir)
  # Copied under a temporary name and renamed, so a build that stops half
  # way never leaves a damaged film in the cache.
  file(MAKE_DIRECTORY "${cache_dir}")
  string(RANDOM LENGTH 8 tag)
  file(COPY_FILE "${OUTPUT}" "${cached}.${tag}.partial")
  file(RENAME "${cached}.${tag}.partial" "${cached}")
endif()
message(STATUS "Welcome film: rendered (${key})")
