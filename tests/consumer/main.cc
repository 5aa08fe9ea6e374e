// Compares two small expressions through the installed library and checks the report.
#include <mathdiff/mathdiff.h>

#include <iostream>

// The same name as one inside the library: the library must not call this one.
std::string report() { return "the program's own"; }

int main() {
  mathdiff::result r = mathdiff::diff("<math><mi>x</mi></math>", "<math><mi>y</mi></math>");
  const std::string want =
      "Edit Cost is: 1\n\nThe Modify operations are : \nMod- x to y on 1.\n";
  if (!r || r.text() != want || r.count != 1) {
    std::cerr << "unexpected result: " << r.error << r.text();
    return 1;
  }
  mathdiff::result bad = mathdiff::diff_tokens("x @ .");
  if (bad || bad.error != "input ends inside the target forest after 0 tokens (no \".\")") {
    std::cerr << "unexpected error: " << bad.error << "\n";
    return 1;
  }
  std::cout << report() << " report() is left alone\n";
  return 0;
}
