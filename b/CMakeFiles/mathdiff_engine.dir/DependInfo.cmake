
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/engine/fast_forest.cc" "CMakeFiles/mathdiff_engine.dir/engine/fast_forest.cc.o" "gcc" "CMakeFiles/mathdiff_engine.dir/engine/fast_forest.cc.o.d"
  "/work/main/engine/fast_lineno.cc" "CMakeFiles/mathdiff_engine.dir/engine/fast_lineno.cc.o" "gcc" "CMakeFiles/mathdiff_engine.dir/engine/fast_lineno.cc.o.d"
  "/work/main/engine/fast_reach.cc" "CMakeFiles/mathdiff_engine.dir/engine/fast_reach.cc.o" "gcc" "CMakeFiles/mathdiff_engine.dir/engine/fast_reach.cc.o.d"
  "/work/main/engine/fast_rebuild.cc" "CMakeFiles/mathdiff_engine.dir/engine/fast_rebuild.cc.o" "gcc" "CMakeFiles/mathdiff_engine.dir/engine/fast_rebuild.cc.o.d"
  "/work/main/engine/fast_script.cc" "CMakeFiles/mathdiff_engine.dir/engine/fast_script.cc.o" "gcc" "CMakeFiles/mathdiff_engine.dir/engine/fast_script.cc.o.d"
  "/work/main/engine/fast_table.cc" "CMakeFiles/mathdiff_engine.dir/engine/fast_table.cc.o" "gcc" "CMakeFiles/mathdiff_engine.dir/engine/fast_table.cc.o.d"
  "/work/main/engine/solve.cc" "CMakeFiles/mathdiff_engine.dir/engine/solve.cc.o" "gcc" "CMakeFiles/mathdiff_engine.dir/engine/solve.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/b/CMakeFiles/mathdiff_model.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
