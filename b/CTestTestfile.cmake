# CMake generated Testfile for 
# Source directory: /work/main
# Build directory: /work/main/b
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/b/mathdiff_tests[1]_include.cmake")
add_test([=[out_of_memory_is_reported]=] "/work/main/tests/limits_test.sh" "/work/main/b/mathdiff")
set_tests_properties([=[out_of_memory_is_reported]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;168;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[small_stack_suffices]=] "/work/main/tests/stack_test.sh" "/work/main/b/mathdiff")
set_tests_properties([=[small_stack_suffices]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;170;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[install_puts_program_and_man_page]=] "/work/main/tests/install_test.sh" "/work/main/b")
set_tests_properties([=[install_puts_program_and_man_page]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;173;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[installed_library_is_found_by_cmake]=] "/work/main/tests/consumer_test.sh" "/work/main/b" "/work/main/tests/consumer" "/usr/bin/cmake")
set_tests_properties([=[installed_library_is_found_by_cmake]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;176;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[interfaces_agree_on_corpus]=] "/usr/bin/python3" "/work/main/tests/interfaces_test.py" "/work/main/b/mathdiff" "/work/shared/corpus" "/work/main/examples")
set_tests_properties([=[interfaces_agree_on_corpus]=] PROPERTIES  ENVIRONMENT "PYTHONPATH=/work/main/b/python;MATHDIFF_PYTHON_MODULE=1;MATHDIFF=/work/main/b/mathdiff;MATHDIFF_CORPUS=/work/shared/corpus;MATHDIFF_EXAMPLES=/work/main/examples" _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;181;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[python_module]=] "/usr/bin/python3" "-m" "pytest" "-q" "-p" "no:cacheprovider" "/work/main/python/test_mathdiff.py")
set_tests_properties([=[python_module]=] PROPERTIES  ENVIRONMENT "PYTHONPATH=/work/main/b/python;MATHDIFF_PYTHON_MODULE=1;MATHDIFF=/work/main/b/mathdiff;MATHDIFF_CORPUS=/work/shared/corpus;MATHDIFF_EXAMPLES=/work/main/examples" _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;186;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[dask_example_matches_batch]=] "/usr/bin/python3" "/work/main/examples/dask/test_dask.py" "/work/main/b/mathdiff" "/work/shared/corpus")
set_tests_properties([=[dask_example_matches_batch]=] PROPERTIES  ENVIRONMENT "PYTHONPATH=/work/main/b/python;MATHDIFF_PYTHON_MODULE=1;MATHDIFF=/work/main/b/mathdiff;MATHDIFF_CORPUS=/work/shared/corpus;MATHDIFF_EXAMPLES=/work/main/examples" _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;189;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[latex_converts_with_katex]=] "/work/main/tests/latex_test.sh" "/work/main/b/mathdiff")
set_tests_properties([=[latex_converts_with_katex]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;195;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[json_anchors_are_consistent]=] "/usr/bin/python3" "/work/main/tests/anchors_test.py" "/work/main/b/mathdiff" "/work/main/doc/mathdiff-schema.json" "/work/main/testdata/cases" "/work/main/examples/fraction-old.mml:/work/main/examples/fraction-new.mml" "/work/main/examples/superscript-old.mml:/work/main/examples/superscript-new.mml" "/work/main/examples/term-old.html:/work/main/examples/term-new.html" "/work/main/testdata/pages/0051.mml:/work/main/testdata/pages/0052.mml" "/work/main/testdata/pages/0089.mml:/work/main/testdata/pages/0090.mml" "/work/main/testdata/pages/0221.mml:/work/main/testdata/pages/0222.mml" "/work/main/../shared/cases" "/work/main/../shared/corpus/pairs")
set_tests_properties([=[json_anchors_are_consistent]=] PROPERTIES  TIMEOUT "900" _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;221;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[html_pages_render_in_chromium]=] "/usr/bin/python3" "/work/main/tests/html_browser_test.py" "/work/main/b/mathdiff" "/work/main" "--document-sample" "/work/main/b/document_page_sample" "--corpus" "/work/shared/corpus")
set_tests_properties([=[html_pages_render_in_chromium]=] PROPERTIES  TIMEOUT "600" _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;229;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[git_uses_mathdiff]=] "/usr/bin/python3" "/work/main/tests/git_test.py" "/work/main/b/mathdiff" "/work/main")
set_tests_properties([=[git_uses_mathdiff]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;234;add_test;/work/main/CMakeLists.txt;0;")
add_test([=[program_runs_examples]=] "/work/main/tests/program_test.sh" "/work/main/b/mathdiff" "/work/main")
set_tests_properties([=[program_runs_examples]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/CMakeLists.txt;237;add_test;/work/main/CMakeLists.txt;0;")
