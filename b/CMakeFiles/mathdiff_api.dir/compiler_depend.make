# Empty compiler generated dependencies file for mathdiff_api.
# This may be replaced when dependencies are built.
