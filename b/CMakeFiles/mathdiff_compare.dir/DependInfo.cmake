
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/compare/documents.cc" "CMakeFiles/mathdiff_compare.dir/compare/documents.cc.o" "gcc" "CMakeFiles/mathdiff_compare.dir/compare/documents.cc.o.d"
  "/work/main/compare/memory_limit.cc" "CMakeFiles/mathdiff_compare.dir/compare/memory_limit.cc.o" "gcc" "CMakeFiles/mathdiff_compare.dir/compare/memory_limit.cc.o.d"
  "/work/main/compare/options.cc" "CMakeFiles/mathdiff_compare.dir/compare/options.cc.o" "gcc" "CMakeFiles/mathdiff_compare.dir/compare/options.cc.o.d"
  "/work/main/compare/read.cc" "CMakeFiles/mathdiff_compare.dir/compare/read.cc.o" "gcc" "CMakeFiles/mathdiff_compare.dir/compare/read.cc.o.d"
  "/work/main/compare/record.cc" "CMakeFiles/mathdiff_compare.dir/compare/record.cc.o" "gcc" "CMakeFiles/mathdiff_compare.dir/compare/record.cc.o.d"
  "/work/main/compare/serve.cc" "CMakeFiles/mathdiff_compare.dir/compare/serve.cc.o" "gcc" "CMakeFiles/mathdiff_compare.dir/compare/serve.cc.o.d"
  "/work/main/compare/token_input.cc" "CMakeFiles/mathdiff_compare.dir/compare/token_input.cc.o" "gcc" "CMakeFiles/mathdiff_compare.dir/compare/token_input.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/b/CMakeFiles/mathdiff_engine.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_mathml.dir/DependInfo.cmake"
  "/work/main/b/CMakeFiles/mathdiff_model.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
