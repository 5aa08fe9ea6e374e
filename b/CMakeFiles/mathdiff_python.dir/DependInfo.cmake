
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/python/module.cc" "CMakeFiles/mathdiff_python.dir/python/module.cc.o" "gcc" "CMakeFiles/mathdiff_python.dir/python/module.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/b/CMakeFiles/mathdiff_view.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_compare.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_engine.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_mathml.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_model.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
