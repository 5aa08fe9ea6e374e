
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/mathml/attribute_count.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/attribute_count.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/attribute_count.cc.o.d"
  "/work/main/mathml/convert.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/convert.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/convert.cc.o.d"
  "/work/main/mathml/detect.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/detect.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/detect.cc.o.d"
  "/work/main/mathml/document.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/document.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/document.cc.o.d"
  "/work/main/mathml/encoding.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/encoding.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/encoding.cc.o.d"
  "/work/main/mathml/entities.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/entities.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/entities.cc.o.d"
  "/work/main/mathml/entity_lookup.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/entity_lookup.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/entity_lookup.cc.o.d"
  "/work/main/mathml/hints.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/hints.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/hints.cc.o.d"
  "/work/main/mathml/html_text.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/html_text.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/html_text.cc.o.d"
  "/work/main/mathml/kept_attributes.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/kept_attributes.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/kept_attributes.cc.o.d"
  "/work/main/mathml/latex.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/latex.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/latex.cc.o.d"
  "/work/main/mathml/normalise.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/normalise.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/normalise.cc.o.d"
  "/work/main/mathml/variant_lookup.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/variant_lookup.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/variant_lookup.cc.o.d"
  "/work/main/mathml/variants.cc" "CMakeFiles/mathdiff_mathml.dir/mathml/variants.cc.o" "gcc" "CMakeFiles/mathdiff_mathml.dir/mathml/variants.cc.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/b/CMakeFiles/mathdiff_model.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
