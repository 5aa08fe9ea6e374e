# Empty compiler generated dependencies file for mathdiff_mathml.
# This may be replaced when dependencies are built.
