# Bit-field word editors: EditStructData, WgPwEdit, CodDataEdit.
zor_add_test(tst_editstructdata LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_editstructdata.cpp
  LIBRARIES qvowidgets_plugin)
zor_add_test(tst_wgpwedit LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_wgpwedit.cpp
  LIBRARIES qvowidgets_plugin)
zor_add_test(tst_coddataedit LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coddataedit.cpp
  LIBRARIES qvowidgets_plugin)
zor_add_test(tst_bitfieldlook LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bitfieldlook.cpp
  LIBRARIES qvowidgets_plugin)
