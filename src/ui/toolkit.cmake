# The screen and input toolkit: text, events and the pointer, the line input field, the DOS file
# routines and the picture loader. Included by this folder's CMakeLists.txt.
add_library(voxar_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dos_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp)
target_include_directories(voxar_ui PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(voxar_ui PUBLIC voxar_machine PRIVATE voxar_warnings)
