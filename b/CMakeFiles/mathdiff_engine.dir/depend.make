# Empty dependencies file for mathdiff_engine.
# This may be replaced when dependencies are built.
