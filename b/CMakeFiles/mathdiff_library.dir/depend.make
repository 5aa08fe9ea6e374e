# Empty dependencies file for mathdiff_library.
# This may be replaced when dependencies are built.
