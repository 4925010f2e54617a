# Writes the completion scripts of bash, zsh and fish with the program itself, from its own
# option table: cmake "-DPROGRAM=[EMULATOR;]KORVAND" -DDIRECTORY=DIR -P write_completion.cmake
file(MAKE_DIRECTORY "${DIRECTORY}")
foreach(pair "bash;korvand" "zsh;_korvand" "fish;korvand.fish")
  list(GET pair 0 shell)
  list(GET pair 1 name)
  execute_process(COMMAND ${PROGRAM} --completion ${shell} OUTPUT_FILE "${DIRECTORY}/${name}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "korvand --completion ${shell} failed: ${result}")
  endif()
endforeach()
