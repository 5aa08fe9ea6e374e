# Empty compiler generated dependencies file for mathdiff_cli.
# This may be replaced when dependencies are built.
