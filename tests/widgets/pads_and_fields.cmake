# Tests of the number pads, selection tables, word field editors and the
# address filter panel of the widget library.
set(_pads_dir ${CMAKE_CURRENT_LIST_DIR})

foreach(_t num_select_panel num5bit_edit selnumtable word_fields_edit rt_select_addr render_pads_and_fields pads_designer)
  if(EXISTS ${_pads_dir}/tst_${_t}.cpp)
    zor_add_test(tst_${_t} LABEL widgets
      SOURCES ${_pads_dir}/tst_${_t}.cpp ${_pads_dir}/pads_test_support.h
      LIBRARIES qvowidgets_plugin Qt5::Widgets)
    target_include_directories(tst_${_t} PRIVATE ${_pads_dir} ${PROJECT_SOURCE_DIR}/TARNEL/shared/gui/icons/tools)
  endif()
endforeach()
