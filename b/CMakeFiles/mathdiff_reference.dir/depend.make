# Empty dependencies file for mathdiff_reference.
# This may be replaced when dependencies are built.
