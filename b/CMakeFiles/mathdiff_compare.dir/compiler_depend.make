# Empty compiler generated dependencies file for mathdiff_compare.
# This may be replaced when dependencies are built.
