file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_compare.dir/compare/documents.cc.o"
  "CMakeFiles/mathdiff_compare.dir/compare/documents.cc.o.d"
  "CMakeFiles/mathdiff_compare.dir/compare/memory_limit.cc.o"
  "CMakeFiles/mathdiff_compare.dir/compare/memory_limit.cc.o.d"
  "CMakeFiles/mathdiff_compare.dir/compare/options.cc.o"
  "CMakeFiles/mathdiff_compare.dir/compare/options.cc.o.d"
  "CMakeFiles/mathdiff_compare.dir/compare/read.cc.o"
  "CMakeFiles/mathdiff_compare.dir/compare/read.cc.o.d"
  "CMakeFiles/mathdiff_compare.dir/compare/record.cc.o"
  "CMakeFiles/mathdiff_compare.dir/compare/record.cc.o.d"
  "CMakeFiles/mathdiff_compare.dir/compare/serve.cc.o"
  "CMakeFiles/mathdiff_compare.dir/compare/serve.cc.o.d"
  "CMakeFiles/mathdiff_compare.dir/compare/token_input.cc.o"
  "CMakeFiles/mathdiff_compare.dir/compare/token_input.cc.o.d"
  "libmathdiff_compare.a"
  "libmathdiff_compare.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_compare.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
