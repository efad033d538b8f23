# buildspeed.cmake — what keeps the four builds of a test run cheap: ccache where the machine has
# it, unity builds and precompiled headers.

# ccache, when installed, remembers compiles across build folders and runs. The sloppiness lets it
# cache the compiles that use a precompiled header.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
    ${CCACHE_PROGRAM})
endif()

# A unity build compiles a target's files in batches, one translation unit each, so the shared
# headers are read once a batch instead of once a file. Off: every file on its own, which shows a
# file's missing includes.
option(KIV_UNITY_BUILD "Compile the libraries and test programs in unity batches" ON)
set(KIV_UNITY_BATCH_SIZE 12 CACHE STRING "Source files in one unity translation unit")

# Unity batches and a precompiled header of the given headers (besides the standard ones every
# target uses) for `target`. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns the headers off.
function(kiv_fast_build target)
  if(KIV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KIV_UNITY_BATCH_SIZE})
    # A batch includes its files, and GCC warns of fixtures in an anonymous namespace of an
    # included file; in a batch that is every test fixture.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_precompile_headers(${target} PRIVATE
    <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <string> <string_view> <vector>
    ${ARGN})
endfunction()

# Unity batches of `target` that never reach across a folder: each folder's files are batched on
# their own, in name order. A file moved into or out of one room then reshuffles only that room's
# batches, and the file-local names of a batch all come from one room.
function(kiv_batch_by_folder target)
  if(NOT KIV_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    file(RELATIVE_PATH room ${CMAKE_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${room}" key)
    if(NOT DEFINED filed_${key})
      set(filed_${key} 0)
    endif()
    math(EXPR batch "${filed_${key}} / ${KIV_UNITY_BATCH_SIZE}")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${key}_${batch}")
    math(EXPR filed_${key} "${filed_${key}} + 1")
  endforeach()
endfunction()
