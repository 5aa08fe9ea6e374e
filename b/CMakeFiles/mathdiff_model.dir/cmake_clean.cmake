file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_model.dir/model/char_names.cc.o"
  "CMakeFiles/mathdiff_model.dir/model/char_names.cc.o.d"
  "CMakeFiles/mathdiff_model.dir/model/forest.cc.o"
  "CMakeFiles/mathdiff_model.dir/model/forest.cc.o.d"
  "CMakeFiles/mathdiff_model.dir/model/records.cc.o"
  "CMakeFiles/mathdiff_model.dir/model/records.cc.o.d"
  "CMakeFiles/mathdiff_model.dir/model/run_program.cc.o"
  "CMakeFiles/mathdiff_model.dir/model/run_program.cc.o.d"
  "CMakeFiles/mathdiff_model.dir/model/utf8.cc.o"
  "CMakeFiles/mathdiff_model.dir/model/utf8.cc.o.d"
  "libmathdiff_model.a"
  "libmathdiff_model.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_model.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
