file(REMOVE_RECURSE
  "libmathdiff.pdb"
  "libmathdiff.so"
  "libmathdiff.so.1"
  "libmathdiff.so.1.0.0"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_library.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
