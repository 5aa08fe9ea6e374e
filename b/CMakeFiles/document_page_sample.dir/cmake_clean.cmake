file(REMOVE_RECURSE
  "CMakeFiles/document_page_sample.dir/view/document_sample_main.cc.o"
  "CMakeFiles/document_page_sample.dir/view/document_sample_main.cc.o.d"
  "document_page_sample"
  "document_page_sample.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/document_page_sample.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
