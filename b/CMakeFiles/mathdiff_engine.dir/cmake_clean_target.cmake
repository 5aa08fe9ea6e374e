file(REMOVE_RECURSE
  "libmathdiff_engine.a"
)
