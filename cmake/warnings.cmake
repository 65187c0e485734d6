# The warnings every target of ours is built with: the program's libraries, the executable, the
# tests, the fuzz targets, the benchmarks and the data builder. Link it PRIVATE, so that it stays
# with our own code and never reaches a target of someone else's.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
    "$<IF:$<CXX_COMPILER_ID:MSVC>,/W4;/permissive-,-Wall;-Wextra>")
