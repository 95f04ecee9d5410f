# Hexadecimal word-buffer editor and register edit fields.
zor_add_test(test_hexeditor LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hexeditor.cpp
  LIBRARIES qvowidgets_plugin)
zor_add_test(test_smartylineedit LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_smartylineedit.cpp
  LIBRARIES qvowidgets_plugin)
zor_add_test(test_hexeditor_registers_designer LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hexeditor_registers_designer.cpp
  LIBRARIES qvowidgets_plugin Qt5::Xml)
zor_add_test(test_hexeditor_registers_form LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_hexeditor_registers_form.cpp
          ${CMAKE_CURRENT_LIST_DIR}/hexeditor_registers_form.ui
  LIBRARIES qvowidgets_plugin)
