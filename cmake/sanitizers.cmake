# Instrumented builds for hunting memory errors, undefined behaviour and parser crashes.
#
# VELMORA_SANITIZE: velmora_core, the tests and the program with AddressSanitizer (leaks
# included) and UBSan; undefined behaviour aborts, so a test that meets it fails.
# VELMORA_FUZZ: the libFuzzer targets under tests/fuzz (clang only); velmora_core is compiled
# with coverage feedback for them.
#
# Only velmora_core carries the flags (publicly, so everything linking it follows); the data
# builder stays uninstrumented, since it runs during the build.

option(VELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELMORA_FUZZ "Build the libFuzzer targets (needs clang++)" OFF)

add_library(velmora_instrumentation INTERFACE)

set(VELMORA_SANITIZER_FLAGS -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

if(VELMORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELMORA_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    target_compile_options(velmora_instrumentation INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined ${VELMORA_SANITIZER_FLAGS})
    target_link_options(velmora_instrumentation INTERFACE -fsanitize=address,undefined)
elseif(VELMORA_SANITIZE)
    target_compile_options(velmora_instrumentation INTERFACE
        -fsanitize=address,undefined ${VELMORA_SANITIZER_FLAGS})
    target_link_options(velmora_instrumentation INTERFACE -fsanitize=address,undefined)
endif()

