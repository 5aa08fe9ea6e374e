// Writes the sample document diff page to standard output, for the browser test.
#include <iostream>

#include "view/document_sample.h"

int main() {
  document_sample s = make_document_sample();
  std::cout << document_page(s.diff);
  return std::cout ? 0 : 1;
}
