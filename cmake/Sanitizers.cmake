# Optional sanitizer and fuzzing builds (see the "asan" and "fuzz" presets). The flags go to every
# target, so the program, its libraries and the tests all run instrumented.

set(ORLAVETA_SANITIZERS "" CACHE STRING "Sanitizers for every target, as -fsanitize= takes them, e.g. address,undefined")
option(ORLAVETA_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)

if(ORLAVETA_SANITIZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR MSVC)
        message(FATAL_ERROR "ORLAVETA_SANITIZERS passes GCC's and Clang's -fsanitize= flags, which this compiler does not take.")
    endif()
    # An undefined behaviour stops the program like any other sanitizer report, so a test fails on it.
    add_compile_options(-fsanitize=${ORLAVETA_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${ORLAVETA_SANITIZERS})
endif()

if(ORLAVETA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang's libFuzzer; configure with the \"fuzz\" preset.")
    endif()
    # Coverage feedback from all the project's code; the fuzz targets themselves link libFuzzer.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
