# Compiles the help pages into plombinki.chm with chmcmd (Free Pascal's CHM compiler).
# Run as: cmake -DSOURCE_DIR=<app/help> -DSTAGING_DIR=<folder> -DOUTPUT=<file> -P buildhelp.cmake
#
# Two quirks of chmcmd and the xchm viewer are handled here:
# - chmcmd stores the page of a context number ([ALIAS]/[MAP]) under its absolute path on
#   the build machine instead of its path inside the file, so "xchm -c N" would look for
#   a page that is not there. The pages are therefore also stored under that absolute
#   path inside the file; links between them stay relative and so work in both places.
# - The contents and index are read in the help file's code page (Windows-1250 for
#   Polish); the sources are kept in UTF-8 and converted here. Pages say their charset.
cmake_minimum_required(VERSION 3.25)

find_program(CHMCMD chmcmd REQUIRED)
find_program(ICONV iconv REQUIRED)

set(pages main.html about.html editor.html protocols.html printlist.html options.html designer.html)
set(assets style.css)

file(REMOVE_RECURSE "${STAGING_DIR}")
file(MAKE_DIRECTORY "${STAGING_DIR}")
string(REGEX REPLACE "^/+" "" mirror "${STAGING_DIR}")

set(HELP_FILES "")
foreach(file IN LISTS pages assets)
  file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${STAGING_DIR}")
  file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${STAGING_DIR}/${mirror}")
  string(APPEND HELP_FILES "${file}\n${mirror}/${file}\n")
endforeach()
configure_file("${SOURCE_DIR}/plombinki.hhp.in" "${STAGING_DIR}/plombinki.hhp" @ONLY)

foreach(sitemap toc.hhc index.hhk)
  execute_process(COMMAND "${ICONV}" -f UTF-8 -t WINDOWS-1250 "${SOURCE_DIR}/${sitemap}"
    OUTPUT_FILE "${STAGING_DIR}/${sitemap}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help: ${sitemap} cannot be converted to Windows-1250")
  endif()
endforeach()

execute_process(COMMAND "${CHMCMD}" --verbosity 0 plombinki.hhp
  WORKING_DIRECTORY "${STAGING_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS "${STAGING_DIR}/plombinki.chm" OR out MATCHES "Error|corrupt|does not exist")
  message(FATAL_ERROR "help: chmcmd failed:\n${out}")
endif()
file(COPY_FILE "${STAGING_DIR}/plombinki.chm" "${OUTPUT}")
