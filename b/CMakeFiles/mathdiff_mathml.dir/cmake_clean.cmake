file(REMOVE_RECURSE
  "CMakeFiles/mathdiff_mathml.dir/mathml/attribute_count.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/attribute_count.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/convert.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/convert.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/detect.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/detect.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/document.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/document.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/encoding.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/encoding.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/entities.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/entities.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/entity_lookup.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/entity_lookup.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/hints.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/hints.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/html_text.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/html_text.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/kept_attributes.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/kept_attributes.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/latex.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/latex.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/normalise.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/normalise.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/variant_lookup.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/variant_lookup.cc.o.d"
  "CMakeFiles/mathdiff_mathml.dir/mathml/variants.cc.o"
  "CMakeFiles/mathdiff_mathml.dir/mathml/variants.cc.o.d"
  "libmathdiff_mathml.a"
  "libmathdiff_mathml.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/mathdiff_mathml.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
