# Empty compiler generated dependencies file for mathdiff_model.
# This may be replaced when dependencies are built.
