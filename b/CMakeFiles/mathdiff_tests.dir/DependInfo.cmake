
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/cli/batch_test.cc" "CMakeFiles/mathdiff_tests.dir/cli/batch_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/cli/batch_test.cc.o.d"
  "/work/main/cli/driver_test.cc" "CMakeFiles/mathdiff_tests.dir/cli/driver_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/cli/driver_test.cc.o.d"
  "/work/main/cli/options_test.cc" "CMakeFiles/mathdiff_tests.dir/cli/options_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/cli/options_test.cc.o.d"
  "/work/main/cli/program_test.cc" "CMakeFiles/mathdiff_tests.dir/cli/program_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/cli/program_test.cc.o.d"
  "/work/main/compare/documents_test.cc" "CMakeFiles/mathdiff_tests.dir/compare/documents_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/compare/documents_test.cc.o.d"
  "/work/main/compare/memory_limit_test.cc" "CMakeFiles/mathdiff_tests.dir/compare/memory_limit_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/compare/memory_limit_test.cc.o.d"
  "/work/main/compare/serve_test.cc" "CMakeFiles/mathdiff_tests.dir/compare/serve_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/compare/serve_test.cc.o.d"
  "/work/main/engine/anchors_test.cc" "CMakeFiles/mathdiff_tests.dir/engine/anchors_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/engine/anchors_test.cc.o.d"
  "/work/main/engine/differential_test.cc" "CMakeFiles/mathdiff_tests.dir/engine/differential_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/engine/differential_test.cc.o.d"
  "/work/main/engine/engine_test.cc" "CMakeFiles/mathdiff_tests.dir/engine/engine_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/engine/engine_test.cc.o.d"
  "/work/main/engine/fast_table_test.cc" "CMakeFiles/mathdiff_tests.dir/engine/fast_table_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/engine/fast_table_test.cc.o.d"
  "/work/main/engine/solve_test.cc" "CMakeFiles/mathdiff_tests.dir/engine/solve_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/engine/solve_test.cc.o.d"
  "/work/main/lib/mathdiff_test.cc" "CMakeFiles/mathdiff_tests.dir/lib/mathdiff_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/lib/mathdiff_test.cc.o.d"
  "/work/main/mathml/convert_test.cc" "CMakeFiles/mathdiff_tests.dir/mathml/convert_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/mathml/convert_test.cc.o.d"
  "/work/main/mathml/detect_test.cc" "CMakeFiles/mathdiff_tests.dir/mathml/detect_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/mathml/detect_test.cc.o.d"
  "/work/main/mathml/document_test.cc" "CMakeFiles/mathdiff_tests.dir/mathml/document_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/mathml/document_test.cc.o.d"
  "/work/main/mathml/normalise_test.cc" "CMakeFiles/mathdiff_tests.dir/mathml/normalise_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/mathml/normalise_test.cc.o.d"
  "/work/main/mathml/variants_test.cc" "CMakeFiles/mathdiff_tests.dir/mathml/variants_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/mathml/variants_test.cc.o.d"
  "/work/main/model/char_names_test.cc" "CMakeFiles/mathdiff_tests.dir/model/char_names_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/model/char_names_test.cc.o.d"
  "/work/main/model/forest_test.cc" "CMakeFiles/mathdiff_tests.dir/model/forest_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/model/forest_test.cc.o.d"
  "/work/main/model/records_test.cc" "CMakeFiles/mathdiff_tests.dir/model/records_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/model/records_test.cc.o.d"
  "/work/main/model/run_program_test.cc" "CMakeFiles/mathdiff_tests.dir/model/run_program_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/model/run_program_test.cc.o.d"
  "/work/main/model/utf8_test.cc" "CMakeFiles/mathdiff_tests.dir/model/utf8_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/model/utf8_test.cc.o.d"
  "/work/main/view/document_page_test.cc" "CMakeFiles/mathdiff_tests.dir/view/document_page_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/view/document_page_test.cc.o.d"
  "/work/main/view/html_page_test.cc" "CMakeFiles/mathdiff_tests.dir/view/html_page_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/view/html_page_test.cc.o.d"
  "/work/main/view/json_report_test.cc" "CMakeFiles/mathdiff_tests.dir/view/json_report_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/view/json_report_test.cc.o.d"
  "/work/main/view/json_value_test.cc" "CMakeFiles/mathdiff_tests.dir/view/json_value_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/view/json_value_test.cc.o.d"
  "/work/main/view/sha256_test.cc" "CMakeFiles/mathdiff_tests.dir/view/sha256_test.cc.o" "gcc" "CMakeFiles/mathdiff_tests.dir/view/sha256_test.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/b/CMakeFiles/mathdiff_cli.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_reference.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_library.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_view.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_compare.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_engine.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_mathml.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_model.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
