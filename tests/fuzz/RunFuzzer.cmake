# Runs one fuzz target for a short time on its kept corpus.
#   cmake -DFUZZER=... -DCORPUS=... -DWORK=... -DSECONDS=... -P RunFuzzer.cmake
# New inputs go to WORK/new (the first corpus folder is where libFuzzer
# writes); the kept corpus is only read. Crashes are kept in WORK/artifacts.
if(NOT EXISTS ${FUZZER})
  message(FATAL_ERROR "fuzz target not built: ${FUZZER}")
endif()
file(REMOVE_RECURSE ${WORK}/new)
file(MAKE_DIRECTORY ${WORK}/new ${WORK}/artifacts ${CORPUS})
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/
          ${WORK}/new ${CORPUS}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
# The last lines carry the figures ("Done N runs in T second(s)", stat::number_of_executed_units).
string(REGEX MATCH "Done [0-9]+ runs in [0-9]+ second" done "${output}")
string(REGEX MATCH "stat::number_of_executed_units: [0-9]+" units "${output}")
message("${done}; ${units}")
if(NOT result EQUAL 0)
  message("${output}")
  message(FATAL_ERROR "fuzz target failed (status ${result}); the input is in ${WORK}/artifacts")
endif()
