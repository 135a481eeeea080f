# Whether a binary holds Panelkit's code: the functions and data it defines in namespace
# panelkit, and the module's own exports. Fails unless that agrees with EXPECT ("none" or "some").
#   cmake -DNM=nm -DBINARY=FILE -DMODULE=panelkit.so -DEXPECT=none|some -P panelkit_symbols.cmake
execute_process(COMMAND ${NM} -C --defined-only ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
execute_process(COMMAND ${NM} -D --defined-only ${MODULE} OUTPUT_VARIABLE exports RESULT_VARIABLE exportStatus)
if(NOT status EQUAL 0 OR NOT exportStatus EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${BINARY} or ${MODULE}")
endif()

string(REGEX MATCHALL "[^\n]*panelkit::[^\n]*" found "${symbols}")
string(REGEX MATCHALL " T [A-Za-z_][A-Za-z_0-9]*" exported "${exports}")
foreach(entry ${exported})
  string(SUBSTRING "${entry}" 3 -1 name)
  string(REGEX MATCH "[^\n]* [TDBR] ${name}\n" definition "${symbols}")
  if(definition)
    list(APPEND found "${definition}")
  endif()
endforeach()

if(EXPECT STREQUAL "none" AND found)
  list(SUBLIST found 0 10 shown)
  list(JOIN shown "\n" shown)
  message(FATAL_ERROR "${BINARY} holds Panelkit code, for example:\n${shown}")
elseif(EXPECT STREQUAL "some" AND NOT found)
  message(FATAL_ERROR "no Panelkit code found in ${BINARY}")
endif()
