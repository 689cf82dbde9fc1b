# pt_add_module(<target> <registration source>...)
# Builds a payment-type module from the module's layers, its entry points and the
# unit that registers the payment type. Only the three entry points are exported.
function(pt_add_module target)
  add_library(${target} MODULE ${PROJECT_SOURCE_DIR}/src/boundary/exports.cpp ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
  target_link_libraries(${target} PRIVATE pt_module_layers)
  if(WIN32)
    # The entry points by their plain names (no @N of standard-call), nothing exported by
    # default, every symbol resolved inside the DLL.
    target_link_options(${target} PRIVATE "-Wl,--kill-at" "-Wl,--exclude-all-symbols"
      "-Wl,--no-undefined")
    return()
  endif()
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/src/boundary/exports.map"
    # Qt keeps the module's type registrations after dlclose; unmapping the module would
    # leave them pointing into freed code when the module is loaded again.
    "-Wl,-z,nodelete")
  # Every symbol the module needs comes from its own layers or the libraries it links; the
  # fuzz build's instrumentation leaves its runtime to the fuzzing program instead.
  if(NOT PT_FUZZ)
    target_link_options(${target} PRIVATE "-Wl,--no-undefined")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/boundary/exports.map")
endfunction()
