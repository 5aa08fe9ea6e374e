# Empty dependencies file for mathdiff_bench.
# This may be replaced when dependencies are built.
