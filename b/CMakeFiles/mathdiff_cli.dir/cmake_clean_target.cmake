file(REMOVE_RECURSE
  "libmathdiff_cli.a"
)
