file(REMOVE_RECURSE
  "libmathdiff_reference.a"
)
