file(REMOVE_RECURSE
  "libmathdiff_view.a"
)
