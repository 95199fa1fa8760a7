# The hardening Debian gives its own packages, for every target of the project in every build type:
# stack protector and stack clash protection, control-flow protection, format string warnings as
# errors, position independent executables, read-only relocations bound at start-up, and
# _FORTIFY_SOURCE wherever the compiler optimises (glibc ignores it, with a warning, at -O0).

# These are GCC's and Clang's flags for ELF systems; other toolchains keep their own defaults.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(
    -fstack-protector-strong
    -fstack-clash-protection
    -Wformat
    -Werror=format-security)
# Control-flow protection, each architecture's own, as Debian's build flags give it.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    add_compile_options(-fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    add_compile_options(-mbranch-protection=standard)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)

# Under AddressSanitizer the fortified __*_chk variants would run instead of the functions the
# sanitizer intercepts, and the sanitizer's own, stricter checks would miss those calls; so a
# sanitizer build goes without it.
if(NOT ORLAVETA_SANITIZERS)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
