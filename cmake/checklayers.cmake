# Fails when a source file under src/ includes across the layers of README "Layout of the code".
# Run as: cmake -DVELMORA_SOURCE_DIR=<src> -P checklayers.cmake
#
# A library folder may include only itself and the folders named for it; no library includes
# Qt's widget or GUI headers except reports/. The upper half of shell/ (start-up and the main
# window) is included by nothing but itself and main.cpp.

cmake_minimum_required(VERSION 3.25)

set(allowed_store store)
set(allowed_access store access)
set(allowed_reports store reports)
set(upper_half startup commandline instanceguard instancemessenger qttranslation mainform
               bannerpanel catalogueopener cataloguepicture deferredpicture latepictures aboutbox
               helpwindow accessoffer importdialog templateimport databasedialog servercopydialog
               serverstart placeholderpicture badpictures)

file(GLOB_RECURSE sources RELATIVE ${VELMORA_SOURCE_DIR}
     ${VELMORA_SOURCE_DIR}/*.cpp ${VELMORA_SOURCE_DIR}/*.h)
set(problems "")
foreach(source ${sources})
    file(STRINGS ${VELMORA_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    cmake_path(GET source PARENT_PATH folder)
    cmake_path(GET source STEM stem)
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
        # The system's own <sys/...> headers are no folder of ours.
        if(header MATCHES "^([a-z]+)/([a-z0-9_]+)\\.h$" AND NOT CMAKE_MATCH_1 STREQUAL "sys")
            set(to ${CMAKE_MATCH_1})
            set(to_stem ${CMAKE_MATCH_2})
            if(DEFINED allowed_${folder} AND NOT to IN_LIST allowed_${folder})
                list(APPEND problems "${source}: ${folder}/ may not include ${header}")
            endif()
            if(to STREQUAL "shell" AND to_stem IN_LIST upper_half
               AND NOT folder STREQUAL "shell" AND NOT source STREQUAL "main.cpp")
                list(APPEND problems "${source}: only start-up includes ${header}")
            endif()
            if(folder STREQUAL "shell" AND NOT stem IN_LIST upper_half
               AND (to STREQUAL "banks" OR to STREQUAL "accounts"
                    OR (to STREQUAL "shell" AND to_stem IN_LIST upper_half)))
                list(APPEND problems "${source}: the lower half of shell/ includes ${header}")
            endif()
        elseif(DEFINED allowed_${folder} AND NOT folder STREQUAL "reports"
               AND header MATCHES "^Qt(Gui|Widgets|PrintSupport)/")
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
