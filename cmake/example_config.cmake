# Makes the shipped example: a base from `brevutil init` in WORK, its folder names replaced
# by /srv/bbs/ so that no build folder shows.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${BREVUTIL} init ${WORK}/base --address 2:250/1.3@fidonet
                        --name "Jane Doe"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "brevutil init failed: ${rc}")
endif()
foreach(name Brevora.CFG MSGAREAS.MRB)
    file(READ ${WORK}/base/${name} text)
    string(REPLACE "${WORK}/base/" "/srv/bbs/" text "${text}")
    file(WRITE ${WORK}/${name} "${text}")
endforeach()
