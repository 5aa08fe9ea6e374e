file(REMOVE_RECURSE
  "libmathdiff_compare.a"
)
