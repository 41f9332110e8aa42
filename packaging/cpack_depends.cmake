# Read by cpack before it makes the Debian packages: each package's Depends
# from the shared libraries its program links, asked of dpkg-shlibdeps for
# that one program. CPack's own search runs `file` on every installed file
# (two processes for each of several hundred pictures and sounds) only to
# find the two programs, and prints nothing but the tool's stderr when the
# tool fails; here a failure says how the tool ended.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# CPACK_LM_PROGRAMS: component;program pairs, written at configure time.
include("${CPACK_LM_PROGRAMS_FILE}")
find_program(LM_SHLIBDEPS_TOOL dpkg-shlibdeps)
if(NOT LM_SHLIBDEPS_TOOL)
  message(FATAL_ERROR "dpkg-shlibdeps not found: the packages' Depends cannot be made "
                      "(scripts/install-deps --only package)")
endif()
# The tool wants to run in a package's build tree: a debian/control of its own.
set(lm_work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
file(REMOVE_RECURSE "${lm_work}")
file(WRITE "${lm_work}/debian/control" "")
while(CPACK_LM_PROGRAMS)
  list(POP_FRONT CPACK_LM_PROGRAMS lm_component lm_program)
  execute_process(COMMAND "${LM_SHLIBDEPS_TOOL}" --ignore-missing-info -O "-e${lm_program}"
                  WORKING_DIRECTORY "${lm_work}"
                  RESULT_VARIABLE lm_result OUTPUT_VARIABLE lm_out ERROR_VARIABLE lm_err)
  # A number is the tool's exit status; anything else is how it ended (a
  # signal's name, or why it could not start).
  if(NOT lm_result STREQUAL "0" OR NOT lm_out MATCHES "shlibs:Depends=[^\n]+")
    message(FATAL_ERROR "dpkg-shlibdeps -e${lm_program} ended with '${lm_result}' "
                        "(stdout: '${lm_out}', stderr: '${lm_err}')")
  endif()
  string(REGEX MATCH "shlibs:Depends=([^\n]+)" lm_match "${lm_out}")
  string(TOUPPER "${lm_component}" lm_var)
  set(lm_var CPACK_DEBIAN_${lm_var}_PACKAGE_DEPENDS)
  if(${lm_var})
    set(${lm_var} "${CMAKE_MATCH_1}, ${${lm_var}}")
  else()
    set(${lm_var} "${CMAKE_MATCH_1}")
  endif()
endwhile()
file(REMOVE_RECURSE "${lm_work}")
