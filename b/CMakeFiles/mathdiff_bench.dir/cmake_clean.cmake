file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_bench.dir/bench/bench.cc.o"
  "CMakeFiles/mathdiff_bench.dir/bench/bench.cc.o.d"
  "mathdiff_bench"
  "mathdiff_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
