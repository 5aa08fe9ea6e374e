# Empty compiler generated dependencies file for mathdiff_tests.
# This may be replaced when dependencies are built.
