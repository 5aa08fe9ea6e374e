# Empty compiler generated dependencies file for document_page_sample.
# This may be replaced when dependencies are built.
