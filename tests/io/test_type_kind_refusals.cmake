# Run by io_type_kind_refusals (cmake -P): CXX, the compiler; SOURCE,
# type_kind_refusal_cases.cpp; INCLUDE, the folder of types.h and field.h.  The file without a
# case must compile; each case must be refused, its diagnostics naming the
# reason (each word is in both GCC's and Clang's text).
set(cases
  "ATOM_OF_CLASS_KIND|not a kind of this interface"
  "ATOM_KIND_OF_A_NUMBER|private"
  "CONTAINER_OF_ATOM_KIND|not a kind of this interface"
  "KIND_OVERRIDDEN|final"
  "TYPE_OF_NO_INTERFACE|private"
  "TYPE_COPIED_OFF_ITS_INTERFACE|private"
  "FIELD_KIND_OVERRIDDEN|final"
)

function(compile result output)
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${INCLUDE} ${ARGN} ${SOURCE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

compile(rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "without a case the file does not compile:\n${text}")
endif()

set(failed "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 reason)
  compile(rc text -DCASE_${name})
  if(rc EQUAL 0)
    string(APPEND failed "${name}: compiled\n")
  elseif(NOT text MATCHES "${reason}")
    string(APPEND failed "${name}: refused, but not for \"${reason}\":\n${text}\n")
  else()
    message(STATUS "${name}: refused (${reason})")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "type objects that should not compile:\n${failed}")
endif()
