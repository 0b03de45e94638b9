# Checks the built help file as the viewer reads it: every context number the program
# opens maps to a page stored in the file, the file has a full-text index, and every
# entry of the contents and the index names a stored page.
# Run as: cmake -DCHM=<plombinki.chm> -DWORK_DIR=<folder> -P checkhelp.cmake
cmake_minimum_required(VERSION 3.25)
find_program(CHMLS chmls REQUIRED)

set(contexts 1001 1020 1030 1040 1050 1060 1070)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# chmls writes what it extracts beside a file named relative to its working folder.
file(COPY_FILE "${CHM}" "${WORK_DIR}/help.chm")
execute_process(COMMAND "${CHMLS}" -p -n list help.chm WORKING_DIRECTORY "${WORK_DIR}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "chmls cannot list ${CHM}")
endif()
string(REPLACE "\n" ";" stored "${listing}")

execute_process(COMMAND "${CHMLS}" extractalias help.chm
  WORKING_DIRECTORY "${WORK_DIR}" OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK_DIR}/help.ali" OR NOT EXISTS "${WORK_DIR}/help.h")
  message(FATAL_ERROR "chmls found no context map in ${CHM}")
endif()
file(STRINGS "${WORK_DIR}/help.h" defines)
file(STRINGS "${WORK_DIR}/help.ali" aliases)

set(failures "")
foreach(number IN LISTS contexts)
  set(page "")
  foreach(define IN LISTS defines)
    if(define MATCHES "^#define ([A-Za-z0-9_]+) ${number}$")
      set(symbol "${CMAKE_MATCH_1}")
      foreach(alias IN LISTS aliases)
        if(alias MATCHES "^${symbol}=(.+)$")
          set(page "${CMAKE_MATCH_1}")
        endif()
      endforeach()
    endif()
  endforeach()
  if(page STREQUAL "")
    list(APPEND failures "context ${number} maps to no page")
  elseif(NOT page IN_LIST stored)
    list(APPEND failures "context ${number} maps to ${page}, which the file does not hold")
  elseif(NOT page MATCHES "\\.html$")
    list(APPEND failures "context ${number} maps to ${page}, which the viewer does not show as HTML")
  else()
    message(STATUS "context ${number} -> ${page}")
  endif()
endforeach()

# The viewer's search reads the full-text index.
if(NOT "/$FIftiMain" IN_LIST stored)
  list(APPEND failures "the file holds no full-text index (/$FIftiMain)")
endif()

foreach(sitemap toc.hhc index.hhk)
  if(NOT "/${sitemap}" IN_LIST stored)
    list(APPEND failures "the file holds no /${sitemap}")
    continue()
  endif()
  execute_process(COMMAND "${CHMLS}" extract help.chm "/${sitemap}" "${sitemap}"
    WORKING_DIRECTORY "${WORK_DIR}" OUTPUT_QUIET)
  file(STRINGS "${WORK_DIR}/${sitemap}" lines REGEX "name=\"Local\"")
  if(lines STREQUAL "")
    list(APPEND failures "${sitemap} has no entries")
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "name=\"Local\" value=\"([^\"]+)\"" AND NOT "/${CMAKE_MATCH_1}" IN_LIST stored)
      list(APPEND failures "${sitemap} names ${CMAKE_MATCH_1}, which the file does not hold")
    endif()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "help file ${CHM}:\n  ${failures}")
endif()
