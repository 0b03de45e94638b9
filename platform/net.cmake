# The FTP client of the template exchange (libcurl); Qt Core only.
find_package(CURL REQUIRED)
add_library(platform_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ftpclient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftpclient.h)
plombinki_warnings(platform_net)
target_include_directories(platform_net PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_net PUBLIC Qt6::Core PRIVATE CURL::libcurl)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/net ${CMAKE_CURRENT_BINARY_DIR}/tests/net)
