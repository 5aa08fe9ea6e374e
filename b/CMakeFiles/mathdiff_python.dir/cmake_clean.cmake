file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_python.dir/python/module.cc.o"
  "CMakeFiles/mathdiff_python.dir/python/module.cc.o.d"
  "python/mathdiff.cpython-311-x86_64-linux-gnu.so"
  "python/mathdiff.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_python.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
