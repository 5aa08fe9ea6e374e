file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_cli.dir/cli/batch.cc.o"
  "CMakeFiles/mathdiff_cli.dir/cli/batch.cc.o.d"
  "CMakeFiles/mathdiff_cli.dir/cli/browse.cc.o"
  "CMakeFiles/mathdiff_cli.dir/cli/browse.cc.o.d"
  "CMakeFiles/mathdiff_cli.dir/cli/driver.cc.o"
  "CMakeFiles/mathdiff_cli.dir/cli/driver.cc.o.d"
  "CMakeFiles/mathdiff_cli.dir/cli/git.cc.o"
  "CMakeFiles/mathdiff_cli.dir/cli/git.cc.o.d"
  "CMakeFiles/mathdiff_cli.dir/cli/options.cc.o"
  "CMakeFiles/mathdiff_cli.dir/cli/options.cc.o.d"
  "CMakeFiles/mathdiff_cli.dir/cli/program.cc.o"
  "CMakeFiles/mathdiff_cli.dir/cli/program.cc.o.d"
  "CMakeFiles/mathdiff_cli.dir/cli/progress.cc.o"
  "CMakeFiles/mathdiff_cli.dir/cli/progress.cc.o.d"
  "CMakeFiles/mathdiff_cli.dir/cli/textconv.cc.o"
  "CMakeFiles/mathdiff_cli.dir/cli/textconv.cc.o.d"
  "libmathdiff_cli.a"
  "libmathdiff_cli.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_cli.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
