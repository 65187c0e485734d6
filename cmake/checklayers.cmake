# Fails when a source file under src/ includes a folder above its own (README "Layout of the
# code"). Run as: cmake -DVELMORA_SOURCE_DIR=<src> -P checklayers.cmake
#
# The folders from the top down; a folder includes only itself and the folders below it, and
# folders on one floor do not include each other. main.cpp stands above them all.
#   shell/ (the main window) > banks/ > accounts/ > reports/, access/ > widgets/ > store/
# store/ and access/ show no window: they include none of Qt's widget or GUI headers.

cmake_minimum_required(VERSION 3.25)

set(floor_shell 6)
set(floor_banks 5)
set(floor_accounts 4)
set(floor_reports 3)
set(floor_access 3)
set(floor_widgets 2)
set(floor_store 1)
set(windowless store access)

file(GLOB_RECURSE sources RELATIVE ${VELMORA_SOURCE_DIR}
     ${VELMORA_SOURCE_DIR}/*.cpp ${VELMORA_SOURCE_DIR}/*.h)
set(problems "")
foreach(source ${sources})
    file(STRINGS ${VELMORA_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    # A file in a subfolder (access/reader/) lives on its top folder's floor.
    string(REGEX MATCH "^[^/]+/" folder "${source}")
    string(REGEX REPLACE "/$" "" folder "${folder}")
    if(folder STREQUAL "")
        set(from_floor 7) # main.cpp
    elseif(DEFINED floor_${folder})
        set(from_floor ${floor_${folder}})
    else()
        list(APPEND problems "${source}: src/${folder}/ has no place in the layers")
        continue()
    endif()
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
        set(to "")
        if(header MATCHES "^([a-z]+)/")
            set(to ${CMAKE_MATCH_1})
        endif()
        if(DEFINED floor_${to})
            if(NOT to STREQUAL folder AND NOT floor_${to} LESS from_floor)
                list(APPEND problems "${source}: ${folder}/ may not include ${header}, a folder not below it")
            endif()
        elseif(folder IN_LIST windowless AND header MATCHES "^Qt(Gui|Widgets|PrintSupport)/")
            list(APPEND problems "${source}: ${folder}/ shows no window, yet includes ${header}")
        endif()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Includes across the layers:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files follow the layout")
