file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_api.dir/lib/mathdiff.cc.o"
  "CMakeFiles/mathdiff_api.dir/lib/mathdiff.cc.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_api.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
