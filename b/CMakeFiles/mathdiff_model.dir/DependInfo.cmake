
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/model/char_names.cc" "CMakeFiles/mathdiff_model.dir/model/char_names.cc.o" "gcc" "CMakeFiles/mathdiff_model.dir/model/char_names.cc.o.d"
  "/work/main/model/forest.cc" "CMakeFiles/mathdiff_model.dir/model/forest.cc.o" "gcc" "CMakeFiles/mathdiff_model.dir/model/forest.cc.o.d"
  "/work/main/model/records.cc" "CMakeFiles/mathdiff_model.dir/model/records.cc.o" "gcc" "CMakeFiles/mathdiff_model.dir/model/records.cc.o.d"
  "/work/main/model/run_program.cc" "CMakeFiles/mathdiff_model.dir/model/run_program.cc.o" "gcc" "CMakeFiles/mathdiff_model.dir/model/run_program.cc.o.d"
  "/work/main/model/utf8.cc" "CMakeFiles/mathdiff_model.dir/model/utf8.cc.o" "gcc" "CMakeFiles/mathdiff_model.dir/model/utf8.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
