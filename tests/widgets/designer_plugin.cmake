# The Designer plug-in: the library loaded by file name as Designer loads it,
# and a form using every offered widget built through uic.
zor_add_test(test_designer_plugin LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_designer_plugin.cpp
  LIBRARIES qvowidgets_plugin Qt5::UiPlugin Qt5::Xml)
target_compile_definitions(test_designer_plugin PRIVATE
  QVO_PLUGIN_FILE="$<TARGET_FILE:qvowidgets_plugin>")

zor_add_test(test_designer_plugin_form LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_designer_plugin_form.cpp
          ${CMAKE_CURRENT_LIST_DIR}/designer_plugin_form.ui
  LIBRARIES qvowidgets_plugin)
