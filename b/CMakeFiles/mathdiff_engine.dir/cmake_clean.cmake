file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_engine.dir/engine/fast_forest.cc.o"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_forest.cc.o.d"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_lineno.cc.o"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_lineno.cc.o.d"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_reach.cc.o"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_reach.cc.o.d"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_rebuild.cc.o"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_rebuild.cc.o.d"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_script.cc.o"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_script.cc.o.d"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_table.cc.o"
  "CMakeFiles/mathdiff_engine.dir/engine/fast_table.cc.o.d"
  "CMakeFiles/mathdiff_engine.dir/engine/solve.cc.o"
  "CMakeFiles/mathdiff_engine.dir/engine/solve.cc.o.d"
  "libmathdiff_engine.a"
  "libmathdiff_engine.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_engine.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
