# Fails if LIBRARY's symbol table names any part of the simulated system: the shipped plug-in must
# never carry a stand-in that would act on the real disk in place of the system.
execute_process(COMMAND "${NM}" -C "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name IN ITEMS SimulatedCloudFiles SimulatedWin32Api SimulatedWindowSystem CallJournal ScriptedResults)
  string(FIND "${symbols}" "${name}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${LIBRARY} carries the simulation: ${name} is among its symbols")
  endif()
endforeach()
