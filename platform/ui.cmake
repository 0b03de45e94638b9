# Message boxes, the standard error report, the application object that shows it,
# the single-instance lock, the help viewer and the web page.
add_library(platform_ui STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/application.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/application.h
  ${CMAKE_CURRENT_SOURCE_DIR}/errorreport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/helpviewer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/instancelock.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/messagebox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/webpage.cpp)
plombinki_warnings(platform_ui)
target_include_directories(platform_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(platform_ui PUBLIC core Qt6::Widgets)

add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/tests/ui ${CMAKE_CURRENT_BINARY_DIR}/tests/ui)
