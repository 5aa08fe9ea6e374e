# Empty dependencies file for mathdiff_python.
# This may be replaced when dependencies are built.
