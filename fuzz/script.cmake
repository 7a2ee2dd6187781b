# libFuzzer targets for the script lexer and the parser with the compiler. The language library
# needs Qt Core only; it is built here and instrumented like the libraries above.
if(NOT DEFINED TESSARY_SANITIZERS)
  set(TESSARY_SANITIZERS address)
endif()
add_subdirectory(${CMAKE_SOURCE_DIR}/src/platform/script/lang ${CMAKE_BINARY_DIR}/script-lang)
target_compile_options(tessary_script_lang PRIVATE
  -fsanitize=fuzzer-no-link,${TESSARY_SANITIZERS} ${TESSARY_SANITIZER_FLAGS} -fno-omit-frame-pointer)
foreach(target script_lexer_fuzz script_parser_fuzz)
  add_executable(${target} ${target}.cpp)
  target_compile_options(${target} PRIVATE
    -fsanitize=fuzzer,${TESSARY_SANITIZERS} ${TESSARY_SANITIZER_FLAGS} -fno-omit-frame-pointer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,${TESSARY_SANITIZERS})
  target_link_libraries(${target} PRIVATE tessary_script_lang)
endforeach()
