# Tests of the widget library qvowidgets_plugin.

zor_add_test(tst_intedit LABEL widgets
  SOURCES tst_intedit.cpp
  LIBRARIES qvowidgets_plugin)

zor_add_test(tst_wordedit LABEL widgets
  SOURCES tst_wordedit.cpp
  LIBRARIES qvowidgets_plugin)

zor_add_test(tst_doublebyintedit LABEL widgets
  SOURCES tst_doublebyintedit.cpp
  LIBRARIES qvowidgets_plugin)

zor_add_test(tst_multibaseintedit LABEL widgets
  SOURCES tst_multibaseintedit.cpp
  LIBRARIES qvowidgets_plugin)

zor_add_test(tst_numeditlook LABEL widgets
  SOURCES tst_numeditlook.cpp
  LIBRARIES qvowidgets_plugin)

zor_add_test(tst_numeditdesigner LABEL widgets
  SOURCES tst_numeditdesigner.cpp
  LIBRARIES qvowidgets_plugin)
