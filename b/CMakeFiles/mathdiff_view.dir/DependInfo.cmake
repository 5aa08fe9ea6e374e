
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/view/document_page.cc" "CMakeFiles/mathdiff_view.dir/view/document_page.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/document_page.cc.o.d"
  "/work/main/view/formula_markup.cc" "CMakeFiles/mathdiff_view.dir/view/formula_markup.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/formula_markup.cc.o.d"
  "/work/main/view/html_escape.cc" "CMakeFiles/mathdiff_view.dir/view/html_escape.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/html_escape.cc.o.d"
  "/work/main/view/html_page.cc" "CMakeFiles/mathdiff_view.dir/view/html_page.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/html_page.cc.o.d"
  "/work/main/view/json_report.cc" "CMakeFiles/mathdiff_view.dir/view/json_report.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/json_report.cc.o.d"
  "/work/main/view/json_value.cc" "CMakeFiles/mathdiff_view.dir/view/json_value.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/json_value.cc.o.d"
  "/work/main/view/page_frame.cc" "CMakeFiles/mathdiff_view.dir/view/page_frame.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/page_frame.cc.o.d"
  "/work/main/view/pair_markup.cc" "CMakeFiles/mathdiff_view.dir/view/pair_markup.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/pair_markup.cc.o.d"
  "/work/main/view/record.cc" "CMakeFiles/mathdiff_view.dir/view/record.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/record.cc.o.d"
  "/work/main/view/result_pages.cc" "CMakeFiles/mathdiff_view.dir/view/result_pages.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/result_pages.cc.o.d"
  "/work/main/view/sha256.cc" "CMakeFiles/mathdiff_view.dir/view/sha256.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/sha256.cc.o.d"
  "/work/main/view/text_report.cc" "CMakeFiles/mathdiff_view.dir/view/text_report.cc.o" "gcc" "CMakeFiles/mathdiff_view.dir/view/text_report.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/b/CMakeFiles/mathdiff_compare.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_mathml.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_model.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_engine.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
