# The dependencies of a cross build to Windows. Boost (Asio, Beast, System),
# nlohmann/json and stb are used as headers only, but the build host's CMake
# packages point at its own (Linux) libraries and include folder. A cross build
# reaches them through a folder of links that holds them alone, so that neither
# a Linux library nor a glibc header can get in. GoogleTest is built from Debian's
# source package with the cross compiler.

set(VSD_HEADER_ONLY_SOURCE /usr/include CACHE PATH
  "The folder that holds the boost, nlohmann and stb header folders")
set(VSD_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")

set(vsd_header_only ${PROJECT_BINARY_DIR}/header-only)
foreach(name boost nlohmann stb)
  if(NOT EXISTS ${VSD_HEADER_ONLY_SOURCE}/${name})
    message(FATAL_ERROR "No ${name} headers in ${VSD_HEADER_ONLY_SOURCE}")
  endif()
  if(NOT EXISTS ${vsd_header_only}/${name})
    file(MAKE_DIRECTORY ${vsd_header_only})
    file(CREATE_LINK ${VSD_HEADER_ONLY_SOURCE}/${name} ${vsd_header_only}/${name} SYMBOLIC)
  endif()
endforeach()

# The same target names as the packages' own, so the rest of the build is alike.
add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers INTERFACE ${vsd_header_only})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${vsd_header_only})
set(STB_INCLUDE_DIR ${vsd_header_only})

function(vsd_add_googletest)
  set(INSTALL_GTEST OFF)
  add_subdirectory(${VSD_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest names its targets GTest::gtest and so on itself since 1.11.
  foreach(name gtest gtest_main gmock)
    if(NOT TARGET GTest::${name})
      add_library(GTest::${name} ALIAS ${name})
    endif()
  endforeach()
endfunction()
