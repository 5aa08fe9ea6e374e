"""Depth-weighted edit scripts between MathML (or LaTeX) expressions.

    >>> r = mathdiff.diff("old.mml", "new.mml")       # two paths, or two MathML texts
    >>> r.cost, r.count, r.operations[0].kind, r.operations[0].source.line
    >>> r.text, r.json, r.to_dict(), r.html()

A str holding '<' and bytes are MathML text; any other str and an os.PathLike name a
file. With read_as="latex" a str is the LaTeX formula itself and only an os.PathLike
names a file. Comparisons run without the interpreter lock. Errors raise
mathdiff.Error (a ValueError) with the program's message; wrong argument types raise
TypeError.
"""
from __future__ import annotations

import operator
import os
import re
from collections.abc import Iterable, Sequence
from typing import List, Optional, Tuple, Union

from . import _mathdiff
from ._mathdiff import Documents, Entry, Error, Match, Node, Operation, Result

__version__: str = _mathdiff.__version__

__all__ = [
    "diff", "diff_tokens", "diff_many", "diff_documents", "batch", "default_budget",
    "Result", "Operation", "Node", "Match", "Documents", "Entry", "Error", "__version__",
]

Side = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Size = Union[int, str, None]

_READ_AS = {"detect": _mathdiff.ReadAs.detect, "xml": _mathdiff.ReadAs.xml,
            "html": _mathdiff.ReadAs.html, "latex": _mathdiff.ReadAs.latex}
_SIZE = re.compile(r"(\d+(?:\.\d+)?)([KMGT]?)B?\Z", re.IGNORECASE)
_UNITS = {"": 1, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30, "T": 1 << 40}
_WHITE = frozenset(" \t\n\r\v\f")
_SIZE_MAX = (1 << 64) - 1


def default_budget() -> int:
    """The bytes a comparison may take by default: 80% of the physical or control
    group memory (0 when unknown), worked out once per process."""
    return _mathdiff.default_budget()


def _type_name(value: object) -> str:
    return type(value).__name__


def _integer(value: object, name: str, low: int, high: int) -> int:
    if isinstance(value, bool) or not hasattr(type(value), "__index__"):
        raise TypeError(f"{name} must be an integer, not {_type_name(value)}")
    number = operator.index(value)
    if not low <= number <= high:
        raise Error(f"{name} must be between {low} and {high}, not {number}")
    return number


def _flag(value: object, name: str) -> bool:
    if not isinstance(value, bool):
        raise TypeError(f"{name} must be True or False, not {_type_name(value)}")
    return value


def _encoded(text: str, name: str, errors: str = "strict") -> bytes:
    try:
        return text.encode("utf-8", errors)
    except UnicodeEncodeError as e:
        raise Error(f"{name} holds a lone surrogate (U+{ord(text[e.start]):04X}) at "
                    f"character {e.start + 1}, which is not text") from None


def _size(value: Size) -> Optional[int]:
    """max_memory as bytes: None (the default budget), bytes, or "500M"-style text."""
    if value is None:
        return None
    if isinstance(value, str):
        m = _SIZE.match(value.strip())
        if not m:
            raise Error(f"max_memory {value!r} is not a size such as 1048576, 500M or 2G")
        return _integer(int(float(m.group(1)) * _UNITS[m.group(2).upper()]), "max_memory",
                        0, _SIZE_MAX - 1)
    return _integer(value, "max_memory", 0, _SIZE_MAX - 1)


def _options(read_as="detect", ignore_grouping=False, ignore_invisible=False,
             ignore_style=False, normalise=False, keep_attributes=(), nth=None,
             nth_target=None, jobs=1, max_memory=None):
    """The library's options from the keywords, and whether max_memory was given."""
    if not isinstance(read_as, str):
        raise TypeError(f"read_as must be a str, not {_type_name(read_as)}")
    if read_as not in _READ_AS:
        raise Error(f"read_as must be one of {', '.join(map(repr, _READ_AS))}, not {read_as!r}")
    if keep_attributes is None:
        keep_attributes = ()
    if isinstance(keep_attributes, str):
        keep_attributes = keep_attributes.split(",") if keep_attributes else []
    if isinstance(keep_attributes, bytes) or not isinstance(keep_attributes, Iterable):
        raise TypeError("keep_attributes must be a str of comma-separated names or a list "
                        f"of str, not {_type_name(keep_attributes)}")
    names = []
    for name in keep_attributes:
        if not isinstance(name, str):
            raise TypeError(f"keep_attributes must hold str names, not {_type_name(name)}")
        if not name or "," in name or _WHITE.intersection(name):
            raise Error(f"keep_attributes: {name!r} is not an attribute name")
        names.append(_encoded(name, "keep_attributes"))
    first = 0 if nth is None else _integer(nth, "nth", 1, (1 << 63) - 1)
    second = first if nth_target is None else _integer(nth_target, "nth_target", 1,
                                                       (1 << 63) - 1)
    memory = _size(max_memory)
    options = _mathdiff.Options(
        max_memory=0 if memory is None else memory, read=_READ_AS[read_as],
        ignore_grouping=_flag(ignore_grouping, "ignore_grouping"),
        ignore_invisible=_flag(ignore_invisible, "ignore_invisible"),
        ignore_style=_flag(ignore_style, "ignore_style"),
        normalise=_flag(normalise, "normalise"), keep_attributes=names, nth=first,
        nth_target=second, jobs=_integer(jobs, "jobs", 0, (1 << 32) - 1))
    return options, memory is not None


def _side(value: object, name: str, latex: bool) -> Tuple[bytes, bool]:
    """A side as the library takes it: its bytes, and whether they name a file."""
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value), False
    if isinstance(value, str):
        if latex or "<" in value:
            return _encoded(value, name), False
    elif isinstance(value, os.PathLike):
        value = os.fspath(value)
        if isinstance(value, bytes):
            return value, True
    else:
        raise TypeError(f"{name} must be a MathML text (str or bytes) or a path (str or "
                        f"os.PathLike), not {_type_name(value)}")
    try:
        return os.fsencode(value), True
    except UnicodeEncodeError:
        raise Error(f"{name}: the path {value!r} cannot be encoded for the file system") \
            from None


def _pair(source: object, target: object, latex: bool, names=("source", "target")):
    a, a_file = _side(source, names[0], latex)
    b, b_file = _side(target, names[1], latex)
    if a_file != b_file:
        raise Error("give two MathML texts or two paths, not one of each")
    return a, b, a_file


def _checked(result):
    if not result:
        raise Error(result.error)
    return result


def diff(source: Side, target: Side, *, read_as: str = "detect",
         ignore_grouping: bool = False, ignore_invisible: bool = False,
         ignore_style: bool = False, normalise: bool = False,
         keep_attributes: Union[str, Sequence[str]] = (), nth: Optional[int] = None,
         nth_target: Optional[int] = None, jobs: int = 1, max_memory: Size = None) -> Result:
    """Compares one formula of two texts or two files, as `mathdiff SOURCE TARGET`.

    source, target: MathML texts (a str holding '<', or bytes) or paths (any other
    str, or an os.PathLike); with read_as="latex" a str is the LaTeX formula.
    read_as: "detect" (by name and content), "xml", "html" (a page where a bare & is
    literal) or "latex" (converted by KaTeX).
    ignore_grouping, ignore_invisible, ignore_style, normalise: as the program's
    --ignore-grouping, --ignore-invisible, --ignore-style and --normalise.
    keep_attributes: attribute names compared with the labels ("a,b" or ["a", "b"]).
    nth, nth_target: which formula of each side, from 1 (nth_target defaults to nth;
    both to the first formula).
    jobs: threads the comparison may use (0: one per core).
    max_memory: bytes the comparison may take (an int, or "500M", "2G"); 0: no limit;
    None: the program's default budget.
    Returns a Result; raises mathdiff.Error with the program's message on failure.
    """
    options, given = _options(read_as, ignore_grouping, ignore_invisible, ignore_style,
                              normalise, keep_attributes, nth, nth_target, jobs, max_memory)
    a, b, files = _pair(source, target, read_as == "latex")
    return _checked(_mathdiff.compare(a, b, files, options, given))


def _token_list(tokens: object, name: str) -> List[str]:
    if isinstance(tokens, (str, bytes)) or not isinstance(tokens, Iterable):
        raise TypeError(f"{name} must be a list of str, not {_type_name(tokens)}")
    out = []
    for i, token in enumerate(tokens):
        if not isinstance(token, str):
            raise TypeError(f"{name}[{i}] must be a str, not {_type_name(token)}")
        if not token or _WHITE.intersection(token):
            raise Error(f"{name}[{i}] ({token!r}) is empty or holds white space, which "
                        "separates tokens")
        # A lone "." ends a token list; the label "." is written "\." as in the
        # token lists of MathML.
        out.append("\\." if token == "." else token)
    return out


def _tokens_text(tokens, target_tokens, source_lines) -> bytes:
    if target_tokens is None and source_lines is None:
        if isinstance(tokens, str):
            return _encoded(tokens, "tokens", "surrogateescape")
        if isinstance(tokens, (bytes, bytearray, memoryview)):
            return bytes(tokens)
        raise TypeError("diff_tokens(text) takes a str or bytes, not "
                        f"{_type_name(tokens)}; or give the three lists")
    if target_tokens is None or source_lines is None:
        raise TypeError("diff_tokens takes one text or three lists: source_tokens, "
                        "target_tokens and source_lines")
    src = _token_list(tokens, "source_tokens")
    dst = _token_list(target_tokens, "target_tokens")
    if isinstance(source_lines, (str, bytes)) or not isinstance(source_lines, Iterable):
        raise TypeError(f"source_lines must be a list of int, not {_type_name(source_lines)}")
    lines = []
    for i, line in enumerate(source_lines):
        number = _integer(line, f"source_lines[{i}]", -(1 << 31), (1 << 31) - 1)
        if number == -1:
            raise Error(f"source_lines[{i}] is -1, which ends the line list")
        lines.append(str(number))
    text = " ".join(src + ["."]) + "\n" + " ".join(dst + ["."]) + "\n" + \
        " ".join(lines + ["-1"]) + "\n"
    return _encoded(text, "tokens", "surrogateescape")


def diff_tokens(tokens: Union[str, bytes, Sequence[str]],
                target_tokens: Optional[Sequence[str]] = None,
                source_lines: Optional[Sequence[int]] = None, *, jobs: int = 1,
                max_memory: Size = None) -> Result:
    """Compares two token lists, as `mathdiff` reads them on standard input.

    diff_tokens(text): the three lists in one text ("x @ . y @ . 5 5 -1").
    diff_tokens(source_tokens, target_tokens, source_lines): the lists themselves,
    without their end words; a "." token is the label "." (written "\\." in reports, as
    in the token lists of MathML). jobs and max_memory as for diff().
    """
    text = _tokens_text(tokens, target_tokens, source_lines)
    options, given = _options(jobs=jobs, max_memory=max_memory)
    return _checked(_mathdiff.compare_tokens(text, options, given))


def diff_documents(old: Side, new: Side, *, read_as: str = "detect",
                   ignore_grouping: bool = False, ignore_invisible: bool = False,
                   ignore_style: bool = False, normalise: bool = False,
                   keep_attributes: Union[str, Sequence[str]] = (), jobs: int = 1,
                   max_memory: Size = None) -> Documents:
    """Compares every formula of two versions of a document, as `mathdiff --all OLD
    NEW`: texts or paths as for diff(). Returns Documents, whose entries align the
    formulas; raises mathdiff.Error on failure."""
    options, given = _options(read_as, ignore_grouping, ignore_invisible, ignore_style,
                              normalise, keep_attributes, None, None, jobs, max_memory)
    a, b, files = _pair(old, new, read_as == "latex", ("old", "new"))
    return _checked(_mathdiff.compare_documents(a, b, files, options, given))


def diff_many(pairs: Iterable[Tuple[Side, Side]], *, jobs: int = 0, read_as: str = "detect",
              ignore_grouping: bool = False, ignore_invisible: bool = False,
              ignore_style: bool = False, normalise: bool = False,
              keep_attributes: Union[str, Sequence[str]] = (), nth: Optional[int] = None,
              nth_target: Optional[int] = None, max_memory: Size = None) -> List[Result]:
    """Compares every (source, target) pair as diff() does, jobs pairs at once (0: one
    per core), without the interpreter lock. Returns one Result per pair in order; a
    pair that failed gives a Result whose .error is its message (and bool() False).
    max_memory: bytes per pair; None: the default budget shared by the pairs that run
    at once."""
    options, given = _options(read_as, ignore_grouping, ignore_invisible, ignore_style,
                              normalise, keep_attributes, nth, nth_target, 1, max_memory)
    threads = _integer(jobs, "jobs", 0, (1 << 32) - 1)
    if not isinstance(pairs, Iterable):
        raise TypeError(f"pairs must be an iterable of (source, target), not "
                        f"{_type_name(pairs)}")
    sides = []
    for i, item in enumerate(pairs):
        if isinstance(item, (str, bytes)) or not isinstance(item, Sequence) or len(item) != 2:
            raise TypeError(f"pairs[{i}] must be a (source, target) pair, not "
                            f"{_type_name(item)}")
        sides.append(_pair(item[0], item[1], read_as == "latex",
                           (f"pairs[{i}][0]", f"pairs[{i}][1]")))
    return _mathdiff.compare_many(sides, threads, options, given)


def batch(lines: Iterable[Union[str, bytes]], *, jobs: int = 0, read_as: str = "detect",
          ignore_grouping: bool = False, ignore_invisible: bool = False,
          ignore_style: bool = False, normalise: bool = False,
          keep_attributes: Union[str, Sequence[str]] = (), max_memory: Size = None
          ) -> List[str]:
    """The `mathdiff --batch` output line for every JSON Lines input line (without
    line ends), in order, jobs lines at once (0: one per core). The keywords are the
    defaults a record's own keys override; max_memory as for diff_many()."""
    options, given = _options(read_as, ignore_grouping, ignore_invisible, ignore_style,
                              normalise, keep_attributes, None, None, 1, max_memory)
    threads = _integer(jobs, "jobs", 0, (1 << 32) - 1)
    if isinstance(lines, (str, bytes)) or not isinstance(lines, Iterable):
        raise TypeError(f"lines must be a list of str, not {_type_name(lines)}")
    encoded = []
    for i, line in enumerate(lines):
        if isinstance(line, str):
            encoded.append(_encoded(line, f"lines[{i}]", "surrogateescape"))
        elif isinstance(line, (bytes, bytearray)):
            encoded.append(bytes(line))
        else:
            raise TypeError(f"lines[{i}] must be a str, not {_type_name(line)}")
    return _mathdiff.batch_lines(encoded, threads, options, given)
