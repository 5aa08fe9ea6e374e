# Empty dependencies file for mathdiff.
# This may be replaced when dependencies are built.
