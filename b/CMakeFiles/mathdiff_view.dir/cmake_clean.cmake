file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_view.dir/view/document_page.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/document_page.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/formula_markup.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/formula_markup.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/html_escape.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/html_escape.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/html_page.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/html_page.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/json_report.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/json_report.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/json_value.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/json_value.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/page_frame.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/page_frame.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/pair_markup.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/pair_markup.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/record.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/record.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/result_pages.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/result_pages.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/sha256.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/sha256.cc.o.d"
  "CMakeFiles/mathdiff_view.dir/view/text_report.cc.o"
  "CMakeFiles/mathdiff_view.dir/view/text_report.cc.o.d"
  "libmathdiff_view.a"
  "libmathdiff_view.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_view.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
