file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_reference.dir/engine/reference_dist.cc.o"
  "CMakeFiles/mathdiff_reference.dir/engine/reference_dist.cc.o.d"
  "CMakeFiles/mathdiff_reference.dir/engine/reference_lineno.cc.o"
  "CMakeFiles/mathdiff_reference.dir/engine/reference_lineno.cc.o.d"
  "CMakeFiles/mathdiff_reference.dir/engine/reference_match.cc.o"
  "CMakeFiles/mathdiff_reference.dir/engine/reference_match.cc.o.d"
  "libmathdiff_reference.a"
  "libmathdiff_reference.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_reference.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
