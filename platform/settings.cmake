# Settings store (in place of the registry) and the documents folder; Qt Core only.
add_library(platform_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settingsstore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/documentsfolder.cpp)
plombinki_warnings(platform_settings)
target_include_directories(platform_settings PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_settings PUBLIC core Qt6::Core)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/settings ${CMAKE_CURRENT_BINARY_DIR}/tests/settings)
