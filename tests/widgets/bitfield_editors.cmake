# Bit-field word editors: EditStructData, WgPwEdit, CodDataEdit.
zor_add_test(tst_bitfieldlook LABEL widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bitfieldlook.cpp
  LIBRARIES qvowidgets_plugin)
