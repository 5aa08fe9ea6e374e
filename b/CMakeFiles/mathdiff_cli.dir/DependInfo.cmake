
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/cli/batch.cc" "CMakeFiles/mathdiff_cli.dir/cli/batch.cc.o" "gcc" "CMakeFiles/mathdiff_cli.dir/cli/batch.cc.o.d"
  "/work/main/cli/browse.cc" "CMakeFiles/mathdiff_cli.dir/cli/browse.cc.o" "gcc" "CMakeFiles/mathdiff_cli.dir/cli/browse.cc.o.d"
  "/work/main/cli/driver.cc" "CMakeFiles/mathdiff_cli.dir/cli/driver.cc.o" "gcc" "CMakeFiles/mathdiff_cli.dir/cli/driver.cc.o.d"
  "/work/main/cli/git.cc" "CMakeFiles/mathdiff_cli.dir/cli/git.cc.o" "gcc" "CMakeFiles/mathdiff_cli.dir/cli/git.cc.o.d"
  "/work/main/cli/options.cc" "CMakeFiles/mathdiff_cli.dir/cli/options.cc.o" "gcc" "CMakeFiles/mathdiff_cli.dir/cli/options.cc.o.d"
  "/work/main/cli/program.cc" "CMakeFiles/mathdiff_cli.dir/cli/program.cc.o" "gcc" "CMakeFiles/mathdiff_cli.dir/cli/program.cc.o.d"
  "/work/main/cli/progress.cc" "CMakeFiles/mathdiff_cli.dir/cli/progress.cc.o" "gcc" "CMakeFiles/mathdiff_cli.dir/cli/progress.cc.o.d"
  "/work/main/cli/textconv.cc" "CMakeFiles/mathdiff_cli.dir/cli/textconv.cc.o" "gcc" "CMakeFiles/mathdiff_cli.dir/cli/textconv.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/b/CMakeFiles/mathdiff_compare.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_view.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_engine.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_mathml.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_model.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
