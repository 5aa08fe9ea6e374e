// Tests of LaTeX conversion through the real KaTeX.
