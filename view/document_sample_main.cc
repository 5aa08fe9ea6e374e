// Writes the sample document diff page to standard output, for the browser test;
// with --fragment, the same as a fragment for a host page.
#include <cstring>
#include <iostream>

#include "view/document_sample.h"

int main(int argc, char** argv) {
  document_sample s = make_document_sample();
  bool fragment = argc > 1 && std::strcmp(argv[1], "--fragment") == 0;
  std::cout << document_page(s.diff, fragment ? page_form::fragment : page_form::page);
  return std::cout ? 0 : 1;
}
