# Every folder of QuorvelKit/ and Quorvel/ is one static library with its
# sources listed in its own CMakeLists.txt. A library links only the
# libraries the layering rule lets it include (tests/layout checks the
# includes themselves).

# Sources are compiled a few at a time in one translation unit: most of a
# clean build is the compiler reading the same Qt and standard headers again
# for every file. So file-local names stay unique within a library.
# GCC's subobject-linkage warning is meant for headers shared by several
# translation units; a source merged into a unity file looks like one to it.
# `batch`: how many sources share one translation unit (0: all of them).
function(quorvel_unity target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# What every logic library may use from outside.
add_library(quorvel_kit_deps INTERFACE)
target_include_directories(quorvel_kit_deps INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvel_kit_deps INTERFACE ICU::i18n ICU::uc nlohmann_json::nlohmann_json OpenSSL::Crypto)

# One precompiled header shared by every logic library: each of them
# compiling its own would cost more than the header saves.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pch/kit_pch.cpp CONTENT "// precompiled header carrier\n")
add_library(quorvel_kit_pch STATIC ${PROJECT_BINARY_DIR}/pch/kit_pch.cpp)
target_link_libraries(quorvel_kit_pch PUBLIC quorvel_kit_deps PRIVATE quorvel_warnings)
target_precompile_headers(quorvel_kit_pch PRIVATE
  <string> <string_view> <vector> <optional> <map> <unordered_map> <cstdint> <algorithm>
  <nlohmann/json.hpp>)

function(quorvel_kit_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target QuorvelKit${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC quorvel_kit_deps ${ARG_DEPENDS} PRIVATE quorvel_warnings)
  target_precompile_headers(${target} REUSE_FROM quorvel_kit_pch)
  quorvel_unity(${target} 8)
endfunction()

# What every application library may use from outside. They all share one
# set of compile definitions, so they can share one precompiled header.
add_library(quorvel_app_deps INTERFACE)
target_include_directories(quorvel_app_deps INTERFACE ${PROJECT_SOURCE_DIR})
# glib headers (libsecret, libgweather) use "signals" as a name.
target_compile_definitions(quorvel_app_deps INTERFACE QT_NO_KEYWORDS
  QUORVEL_VERSION="${PROJECT_VERSION}")
target_link_libraries(quorvel_app_deps INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::Network Qt6::DBus Qt6::Multimedia Qt6::MultimediaWidgets
  QCoro6::Core QCoro6::Network QCoro6::DBus
  PkgConfig::LIBSECRET PkgConfig::LIBICAL PkgConfig::GWEATHER PkgConfig::CANBERRA
  PkgConfig::XCB PkgConfig::X11)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pch/app_pch.cpp CONTENT "// precompiled header carrier\n")
add_library(quorvel_app_pch STATIC ${PROJECT_BINARY_DIR}/pch/app_pch.cpp)
target_link_libraries(quorvel_app_pch PUBLIC quorvel_app_deps quorvel_kit_deps PRIVATE quorvel_warnings)
# Only the Qt headers the application uses a lot; all of <QtWidgets> is slower.
target_precompile_headers(quorvel_app_pch PRIVATE
  <QObject> <QString> <QWidget> <QPainter> <QTimer> <QJsonObject> <vector> <string> <optional> <functional>)

function(quorvel_app_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  string(REPLACE "/" "" target "Quorvel${name}")
  add_library(${target} STATIC ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  # moc stops at <compare> (reached through QuorvelKit/Base/Calendar.h) unless
  # the standard library's configuration header was read first.
  set_target_properties(${target} PROPERTIES AUTOMOC_MOC_OPTIONS "--include;${PROJECT_SOURCE_DIR}/cmake/moc-prelude.h")
  target_link_libraries(${target} PUBLIC quorvel_app_deps ${ARG_DEPENDS} PRIVATE quorvel_warnings)
  target_precompile_headers(${target} REUSE_FROM quorvel_app_pch)
  quorvel_unity(${target} 8)
endfunction()
