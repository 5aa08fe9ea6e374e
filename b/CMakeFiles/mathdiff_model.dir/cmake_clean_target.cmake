file(REMOVE_RECURSE
  "libmathdiff_model.a"
)
