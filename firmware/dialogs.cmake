# The chooser windows: thin Qt views over the Qt-free chooser logic.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(komba_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/firmwarelistdlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/esctypedlg.cpp)
set_target_properties(komba_dialogs PROPERTIES AUTOMOC ON)
target_include_directories(komba_dialogs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(komba_dialogs PUBLIC Qt6::Widgets komba_firmware)
