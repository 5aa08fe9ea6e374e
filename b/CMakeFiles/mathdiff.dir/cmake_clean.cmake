file(REMOVE_RECURSE
  "CMakeFiles/mathdiff.dir/cli/main.cc.o"
  "CMakeFiles/mathdiff.dir/cli/main.cc.o.d"
  "mathdiff"
  "mathdiff.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
