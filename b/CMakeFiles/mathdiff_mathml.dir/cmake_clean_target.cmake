file(REMOVE_RECURSE
  "libmathdiff_mathml.a"
)
