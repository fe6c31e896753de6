# Run as a script (cmake -P) at build time: copies one framework file with its line ends made
# plain, then applies a patch to the copy. The framework's own file is never changed.
# Arguments: ORIGINAL, PATCH, OUTPUT.
file(READ "${ORIGINAL}" text)
string(REPLACE "\r\n" "\n" text "${text}")
file(WRITE "${OUTPUT}.orig" "${text}")
execute_process(
  COMMAND patch --quiet --forward --output=${OUTPUT}.new ${OUTPUT}.orig ${PATCH}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PATCH} does not apply to ${ORIGINAL}")
endif()
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.orig")
