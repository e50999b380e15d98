# The floor rules at work: what would leak from one floor to another fails the build. Each case compiles a
# one-line file against a floor's include root, as the floor's own files are compiled, or reads a file with the
# floor rules (cmake/FloorRules.cmake) as the build reads the floor's files; a refused case must fail with the
# reason it names, and a case that stays allowed must pass, so that neither passes for a reason of its own.
# Run as a script: -DSETTINGS=<floor_rules.cmake written by tests/CMakeLists.txt> -DWORK=<a folder of its own>.
cmake_minimum_required(VERSION 3.20)
include(${SETTINGS})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(failures)
set(count 0)

# The next case's file, of `text`: its path in case_file, and one case more counted.
function(write_case extension text)
  math(EXPR n "${count} + 1")
  set(count ${n} PARENT_SCOPE)
  set(case_file ${WORK}/case${n}${extension} PARENT_SCOPE)
  file(WRITE ${WORK}/case${n}${extension} "${text}")
endfunction()

# Compiles `#include "HEADER"` with the include folders `includes` (a |-separated list); with EXPECT, the compile
# must fail and say EXPECT, else it must succeed.
function(compile_case name includes header)
  cmake_parse_arguments(C "" "EXPECT" "" ${ARGN})
  write_case(.cpp "#include \"${header}\"\n")
  string(REPLACE "|" ";" folders "${includes}")
  # The compiler's own folders stay its own, as in the build's commands.
  if(QF_IMPLICIT_INCLUDES)
    list(REMOVE_ITEM folders ${QF_IMPLICIT_INCLUDES})
  endif()
  list(TRANSFORM folders PREPEND -I)
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${folders} ${case_file}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  report("${name}" "${result}" "${out}" "${C_EXPECT}")
  set(count ${count} PARENT_SCOPE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Reads a file of `text` with the floor rules as the floor `floor` is read; as compile_case for EXPECT.
function(rule_case name floor text)
  cmake_parse_arguments(C "" "EXPECT" "" ${ARGN})
  write_case(.h "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSTAMP=${case_file}.stamp -DFILES=${case_file} ${QF_FLOOR_RULES_${floor}}
                          -P ${QF_FLOOR_RULES_SCRIPT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  report("${name}" "${result}" "${out}" "${C_EXPECT}")
  set(count ${count} PARENT_SCOPE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

function(report name result output expect)
  # Messages come wrapped to the terminal's width.
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  string(REPLACE ";" "," output "${output}")
  if(expect STREQUAL "")
    if(NOT result STREQUAL "0")
      list(APPEND failures "${name}: refused, but it is allowed: ${output}")
    endif()
  elseif(result STREQUAL "0")
    list(APPEND failures "${name}: passed, but it must be refused")
  else()
    string(FIND "${output}" "${expect}" at)
    if(at LESS 0)
      list(APPEND failures "${name}: refused without saying \"${expect}\": ${output}")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# No floor has the generated folder on its path; the tests, which read the plug-in list, do.
foreach(floor IN LISTS QF_FLOORS)
  compile_case("${floor} including the plug-in list" "${QF_FLOOR_INCLUDES_${floor}}" "plugin_list.h"
               EXPECT "plugin_list.h: No such file")
endforeach()
compile_case("a test including the plug-in list" "${QF_TEST_INCLUDES}" "plugin_list.h")

# No floor sees the resources, which stand above every floor; the small windows' ids are the dialog's own.
foreach(floor IN LISTS QF_FLOORS)
  compile_case("${floor} including the common resources" "${QF_FLOOR_INCLUDES_${floor}}"
               "resources/common/common.rc" EXPECT "resources/common/common.rc: No such file")
endforeach()
compile_case("the dialog including the small windows' ids" "${QF_FLOOR_INCLUDES_dialog}" "dialog/small_window_ids.h")

# The ground declares no type of a floor above it: neither the renderers of the run, nor the dialog's rows, nor
# the export's keyword list, nor the run's images.
foreach(pair "TileRenderer=run/render_run.h" "RowRenderer=run/row_render.h" "DialogDesign=dialog/dialog_rows.h"
             "IptcWriter=presets/metadata_blocks.h" "RunImages=image/run_images.h")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 type)
  list(GET pair 1 header)
  rule_case("the ground declaring ${type}" ground "struct ${type};\n"
            EXPECT "${type} is a type of ${header}, on a floor this one does not see")
endforeach()
rule_case("the ground declaring a type of its own" ground "struct HostFilterRecord;\nstruct jpeg_error_mgr;\n")
rule_case("the run declaring a renderer" run "struct TileRenderer;\n")
rule_case("the ground including by a relative path" ground "#include \"../run/render_run.h\"\n"
          EXPECT "an include by a relative path reaches past the floor's include root")

list(LENGTH failures failed)
if(failed)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${failed} of ${count} floor cases went wrong:\n${text}")
endif()
message(STATUS "${count} floor cases as the floor rules say")
