# The puzzle maker's solver script (assets/solver.js, loaded by assets/solver.html, copied with the
# other assets) runs under Node in its tests, in the build's check of the shipped puzzles
# (cmake/packages.cmake) and in its benchmark.
find_program(PULO_NODE NAMES nodejs node REQUIRED)

foreach(_suite brute known page)
  add_test(NAME solver_${_suite}
    COMMAND ${PULO_NODE} ${CMAKE_SOURCE_DIR}/tests/solver/solver_${_suite}_test.js)
  set_tests_properties(solver_${_suite} PROPERTIES LABELS "solver" TIMEOUT 600)
endforeach()

# Every decision on a sample of 30 x 30 pictures checked by an outside SAT solver.
find_program(PULO_CADICAL NAMES cadical REQUIRED)
add_test(NAME solver_sat
  COMMAND ${PULO_NODE} ${CMAKE_SOURCE_DIR}/tests/solver/solver_sat_test.js ${PULO_CADICAL})
set_tests_properties(solver_sat PROPERTIES LABELS "solver" TIMEOUT 600)

# The game's clues against the solver script's for every shipped puzzle (tests/logic).
if(TARGET test_logic)
  target_compile_definitions(test_logic PRIVATE PULO_NODE="${PULO_NODE}")
endif()

# `make bench` runs every bench_* of the release tree: this one times the solver on the shipped
# puzzles and the seeded corpus of random pictures.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/bench_solver.in CONTENT
"#!/bin/sh\nexec \"@PULO_NODE@\" --expose-gc \"@CMAKE_SOURCE_DIR@/tools/solverbench.js\" \"$@\"\n" @ONLY)
file(COPY_FILE ${CMAKE_BINARY_DIR}/bench_solver.in ${CMAKE_BINARY_DIR}/bench_solver ONLY_IF_DIFFERENT)
file(CHMOD ${CMAKE_BINARY_DIR}/bench_solver PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
