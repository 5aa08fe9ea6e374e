
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/engine/reference_dist.cc" "CMakeFiles/mathdiff_reference.dir/engine/reference_dist.cc.o" "gcc" "CMakeFiles/mathdiff_reference.dir/engine/reference_dist.cc.o.d"
  "/work/main/engine/reference_lineno.cc" "CMakeFiles/mathdiff_reference.dir/engine/reference_lineno.cc.o" "gcc" "CMakeFiles/mathdiff_reference.dir/engine/reference_lineno.cc.o.d"
  "/work/main/engine/reference_match.cc" "CMakeFiles/mathdiff_reference.dir/engine/reference_match.cc.o" "gcc" "CMakeFiles/mathdiff_reference.dir/engine/reference_match.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/b/CMakeFiles/mathdiff_model.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
