"""Depth-weighted edit scripts between MathML (or LaTeX) expressions.

    >>> r = mathdiff.diff("old.mml", "new.mml")       # two paths, or two MathML texts
    >>> r.cost, r.count, r.operations[0].kind, r.operations[0].source.line
    >>> r.text, r.json, r.to_dict(), r.html()

A str holding '<' and bytes are MathML text; any other str and an os.PathLike name a
file. With read_as a notation that takes formulas as text ("latex", "asciimath") a str
is the formula itself and only an os.PathLike names a file: a str that names an
existing file then gives a UserWarning (compare pathlib.Path("a.tex") for the file). The options are the program's, by their batch
keys; an option left None is the program's default. Comparisons run without the
interpreter lock and stop on Ctrl-C (KeyboardInterrupt). Errors, running out of memory
included, raise mathdiff.Error (a ValueError) with the program's message; wrong
argument types raise TypeError.
"""
from __future__ import annotations

import operator
import os
import warnings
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

# The comparison options as the program declares them: key, whether it is a flag, where
# it applies (TOKENS, PAIR, DOCUMENTS, BATCH bits), whether its values add up. Every
# function's keywords are these (for where it applies), jobs and max_memory.
_OPTIONS = [(key, flag, where) for key, flag, where, _ in _mathdiff.OPTIONS]
# The notations read_as names, as the program's table has them: name to title, for those
# where a str is the formula itself.
_FORMULA_TEXT = {name: title for name, title, _, text in _mathdiff.NOTATIONS if text}
_WHITE = frozenset(" \t\n\r\v\f")
_SIZE_MAX = (1 << 64) - 1
_JOBS_MAX = 4096  # as -j takes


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


def _encoded(text: str, name: str, errors: str = "strict") -> bytes:
    try:
        return text.encode("utf-8", errors)
    except UnicodeEncodeError as e:
        raise Error(f"{name} holds a lone surrogate (U+{ord(text[e.start]):04X}) at "
                    f"character {e.start + 1}, which is not text") from None


def _size(value: Size) -> Optional[int]:
    """max_memory as bytes: None (the default budget), bytes, or a size as --max-memory
    takes it ("500M", "2G", "1048576"), read by the program's own reader."""
    if value is None:
        return None
    if isinstance(value, str):
        size = _mathdiff.parse_size(value)
        if size is None:
            raise Error(f"max_memory: {value[:40]!r} is not a size such as 500M or 2G")
        return size
    return _integer(value, "max_memory", 0, _SIZE_MAX - 1)


def _text(key: str, flag: bool, value: object) -> str:
    """An option's value as the program's text for it."""
    if flag:
        if not isinstance(value, bool):
            raise TypeError(f"{key} must be True or False, not {_type_name(value)}")
        return "true" if value else "false"
    if key == "keep_attributes":
        if isinstance(value, str):
            value = value.split(",") if value else []
        if isinstance(value, bytes) or not isinstance(value, Iterable):
            raise TypeError("keep_attributes must be a str of comma-separated names or a "
                            f"list of str, not {_type_name(value)}")
        names = []
        for name in value:
            if not isinstance(name, str):
                raise TypeError(f"keep_attributes must hold str names, not {_type_name(name)}")
            if not name or "," in name or _WHITE.intersection(name):
                raise Error(f"keep_attributes: {name!r} is not an attribute name")
            _encoded(name, "keep_attributes")
            names.append(name)
        return ",".join(names)
    if not isinstance(value, str):
        raise TypeError(f"{key} must be a str, not {_type_name(value)}")
    return value


def _options(where: int, given: dict, jobs: object = 1, max_memory: Size = None):
    """The library's options from a call's keywords: each option that was given (not
    None) set as the program sets it, in the order options apply."""
    options = _mathdiff.Options()
    nth, nth_target = given.pop("nth", None), given.pop("nth_target", None)
    if nth is not None or nth_target is not None:
        first = 1 if nth is None else _integer(nth, "nth", 1, (1 << 63) - 1)
        second = first if nth_target is None else _integer(nth_target, "nth_target", 1,
                                                           (1 << 63) - 1)
        given["nth"] = f"{first},{second}"
    for key, flag, applies in _OPTIONS:
        value = given.get(key)
        if value is None or not applies & where:
            continue
        text = value if key == "nth" else _text(key, flag, value)
        if key == "keep_attributes" and not text:
            continue
        options.set(key, text)
    options.jobs = _integer(jobs, "jobs", 0, _JOBS_MAX)
    memory = _size(max_memory)
    if memory is not None:
        options.max_memory = memory
    return options


def _keywords(where: int, values: dict) -> dict:
    """The option keywords of a call, from its locals()."""
    keys = {key for key, _, applies in _OPTIONS if applies & where}
    if "nth" in keys:
        keys.add("nth_target")
    return {k: v for k, v in values.items() if k in keys}


def _names_a_file(value: str) -> bool:
    if "\n" in value or len(value) > 4096:
        return False
    try:
        return os.path.isfile(value)
    except (OSError, ValueError):
        return False


def _side(value: object, name: str, read_as: Optional[str]) -> Tuple[bytes, bool]:
    """A side as the library takes it: its bytes, and whether they name a file."""
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value), False
    if isinstance(value, str):
        title = _FORMULA_TEXT.get(read_as) if isinstance(read_as, str) else None
        if title or "<" in value:
            if title and _names_a_file(value):
                warnings.warn(f"{name} {value[:80]!r} names a file, but a str is the {title} "
                              f"formula itself with read_as={read_as!r}: pass "
                              "pathlib.Path(...) to compare the file", UserWarning,
                              stacklevel=4)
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


def _pair(source: object, target: object, read_as: Optional[str],
          names=("source", "target")):
    a, a_file = _side(source, names[0], read_as)
    b, b_file = _side(target, names[1], read_as)
    if a_file != b_file:
        raise Error("give two MathML texts or two paths, not one of each")
    return a, b, a_file


def _checked(result):
    if not result:
        raise Error(result.error)
    return result


def diff(source: Side, target: Side, *, nth: Optional[int] = None,
         nth_target: Optional[int] = None, read_as: Optional[str] = None,
         normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
         ignore_invisible: Optional[bool] = None, ignore_style: Optional[bool] = None,
         keep_attributes: Union[str, Sequence[str], None] = None, jobs: int = 1,
         max_memory: Size = None) -> Result:
    """Compares one formula of two texts or two files, as `mathdiff SOURCE TARGET`.

    source, target: MathML texts (a str holding '<', or bytes) or paths (any other
    str, or an os.PathLike); with read_as a notation that takes formulas as text
    ("latex", "asciimath") a str is the formula itself (a str that names an existing
    file then warns: pass a pathlib.Path for the file).
    nth, nth_target: which formula of each side, from 1 (--nth N,M; nth_target
    defaults to nth; both to the first formula).
    read_as: "detect" (by name and content) or a notation as --read-as names it:
    "xml", "html" (a page where a bare & is literal), "latex" (converted by KaTeX),
    ... (mathdiff --help lists them all).
    normalise, ignore_grouping, ignore_invisible, ignore_style: as the program's
    --normalise, --ignore-grouping, ... (normalise=True with ignore_style=False
    ignores grouping and invisible operators only).
    keep_attributes: attribute names compared with the labels ("a,b" or ["a", "b"]).
    jobs: threads the comparison may use (0: one per core).
    max_memory: bytes the comparison may take (an int, or "500M", "2G" as
    --max-memory takes them); 0: no limit; None: the program's default budget.
    Every option left None is the program's default. Returns a Result; raises
    mathdiff.Error with the program's message on failure, KeyboardInterrupt on Ctrl-C.
    """
    options = _options(_mathdiff.PAIR, _keywords(_mathdiff.PAIR, locals()), jobs, max_memory)
    a, b, files = _pair(source, target, read_as)
    return _checked(_mathdiff.compare(a, b, files, options))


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
                source_lines: Optional[Sequence[int]] = None, *,
                normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
                ignore_invisible: Optional[bool] = None, ignore_style: Optional[bool] = None,
                jobs: int = 1, max_memory: Size = None) -> Result:
    """Compares two token lists, as `mathdiff` reads them on standard input.

    diff_tokens(text): the three lists in one text ("x @ . y @ . 5 5 -1").
    diff_tokens(source_tokens, target_tokens, source_lines): the lists themselves,
    without their end words; a "." token is the label "." (written "\\." in reports, as
    in the token lists of MathML). The options are those token input takes on the
    command line; they, jobs and max_memory are as for diff().
    """
    text = _tokens_text(tokens, target_tokens, source_lines)
    options = _options(_mathdiff.TOKENS, _keywords(_mathdiff.TOKENS, locals()), jobs,
                       max_memory)
    return _checked(_mathdiff.compare_tokens(text, options))


def diff_documents(old: Side, new: Side, *, read_as: Optional[str] = None,
                   normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
                   ignore_invisible: Optional[bool] = None,
                   ignore_style: Optional[bool] = None,
                   keep_attributes: Union[str, Sequence[str], None] = None,
                   formulas_only: Optional[bool] = None, jobs: int = 1,
                   max_memory: Size = None) -> Documents:
    """Compares every formula of two versions of a document, as `mathdiff --all OLD
    NEW`: texts or paths and options as for diff(). Returns Documents, whose entries
    align the formulas; raises mathdiff.Error on failure."""
    options = _options(_mathdiff.DOCUMENTS, _keywords(_mathdiff.DOCUMENTS, locals()), jobs,
                       max_memory)
    a, b, files = _pair(old, new, read_as, ("old", "new"))
    return _checked(_mathdiff.compare_documents(a, b, files, options))


def diff_many(pairs: Iterable[Tuple[Side, Side]], *, nth: Optional[int] = None,
              nth_target: Optional[int] = None, read_as: Optional[str] = None,
              normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
              ignore_invisible: Optional[bool] = None, ignore_style: Optional[bool] = None,
              keep_attributes: Union[str, Sequence[str], None] = None, jobs: int = 0,
              max_memory: Size = None) -> List[Result]:
    """Compares every (source, target) pair as diff() does, jobs pairs at once (0: one
    per core, never more than the cores), without the interpreter lock, as
    `mathdiff --batch` serves its records. Returns one Result per pair in order; a
    pair that failed gives a Result whose .error is its message (and bool() False).
    max_memory: the one budget all pairs share (None: the default budget); a pair
    that needs more than its share runs alone with all of it, so the results never
    depend on jobs."""
    options = _options(_mathdiff.PAIR, _keywords(_mathdiff.PAIR, locals()), jobs, max_memory)
    if not isinstance(pairs, Iterable):
        raise TypeError(f"pairs must be an iterable of (source, target), not "
                        f"{_type_name(pairs)}")
    sides = []
    for i, item in enumerate(pairs):
        if isinstance(item, (str, bytes)) or not isinstance(item, Sequence) or len(item) != 2:
            raise TypeError(f"pairs[{i}] must be a (source, target) pair, not "
                            f"{_type_name(item)}")
        sides.append(_pair(item[0], item[1], read_as,
                           (f"pairs[{i}][0]", f"pairs[{i}][1]")))
    return _mathdiff.compare_many(sides, options)


def batch(lines: Iterable[Union[str, bytes]], *, nth: Optional[int] = None,
          nth_target: Optional[int] = None, read_as: Optional[str] = None,
          normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
          ignore_invisible: Optional[bool] = None, ignore_style: Optional[bool] = None,
          keep_attributes: Union[str, Sequence[str], None] = None,
          formulas_only: Optional[bool] = None, jobs: int = 0,
          max_memory: Size = None) -> List[str]:
    """The `mathdiff --batch` output line for every JSON Lines input line (without
    line ends), in order, jobs lines at once (0: one per core). The keywords are the
    defaults a record's own keys override ("normalise": false in a record undoes
    normalise=True); max_memory as for diff_many()."""
    options = _options(_mathdiff.BATCH, _keywords(_mathdiff.BATCH, locals()), jobs,
                       max_memory)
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
    return _mathdiff.batch_lines(encoded, options)
