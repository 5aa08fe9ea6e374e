# Empty compiler generated dependencies file for mathdiff_view.
# This may be replaced when dependencies are built.
