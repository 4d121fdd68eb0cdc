# voxar_check_includes(TARGET FILES ... ALLOWED prefix,prefix,...)
# Fails the build when one of FILES (paths relative to the calling folder) reaches, directly or
# through other headers, a project header that starts with none of the ALLOWED prefixes (paths
# under src/). The compiler's own dependency output decides (scripts/check-includes), and a
# depfile makes the check run again whenever any header it reached changes.
function(voxar_check_includes target)
  cmake_parse_arguments(PARSE_ARGV 1 check "" "ALLOWED" "FILES")
  list(TRANSFORM check_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE paths)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-includes --cxx ${CMAKE_CXX_COMPILER}
            --src ${PROJECT_SOURCE_DIR}/src --allow ${check_ALLOWED} --stamp ${stamp}
            --depfile ${stamp}.d ${paths}
    DEPENDS ${paths} ${PROJECT_SOURCE_DIR}/scripts/check-includes
    DEPFILE ${stamp}.d
    COMMENT "Checking what ${target} includes: ${check_ALLOWED}"
    VERBATIM)
  add_custom_target(${target}_includes ALL DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
