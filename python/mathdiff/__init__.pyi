"""Depth-weighted edit scripts between MathML (or LaTeX) expressions."""
import os
from typing import Iterable, Iterator, List, Optional, Sequence, Tuple, Union

__version__: str

Side = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
Size = Union[int, str, None]
Names = Union[str, Sequence[str]]

class Error(ValueError):
    """A comparison that failed, with the program's message."""

class Node:
    """A node an operation concerns."""
    @property
    def token(self) -> int:
        """Its index in the side's token list."""
    @property
    def path(self) -> List[int]:
        """Child positions from the root."""
    @property
    def line(self) -> int:
        """Where its element starts, from 1 (0 for token input)."""
    @property
    def column(self) -> int:
        """Column in characters, from 1 (0 for token input)."""

class Operation:
    """One operation of the edit script."""
    @property
    def kind(self) -> str:
        """"insert", "modify" or "delete"."""
    @property
    def label(self) -> str:
        """What the report names: the label, or "OLD to NEW"."""
    @property
    def old_label(self) -> str:
        """A modify's source label ("" otherwise)."""
    @property
    def new_label(self) -> str:
        """A modify's target label ("" otherwise)."""
    @property
    def line1(self) -> int: ...
    @property
    def line2(self) -> int: ...
    @property
    def depth(self) -> int:
        """The target depth it was charged at."""
    @property
    def weight(self) -> float:
        """1 / (depth + 1)."""
    @property
    def source(self) -> Optional[Node]:
        """The source node (None for an insert)."""
    @property
    def target(self) -> Optional[Node]:
        """The target node (None for a delete)."""

class Match:
    """A source and a target node kept: token indices; unpacks as (source, target)."""
    @property
    def source(self) -> int: ...
    @property
    def target(self) -> int: ...
    def __iter__(self) -> Iterator[int]: ...

class Result:
    """One compared formula pair."""
    @property
    def error(self) -> Optional[str]:
        """None, or the message of a pair that failed (diff_many)."""
    @property
    def kind(self) -> Optional[str]:
        """Why it failed: None, "input", "memory", "refused" or "interrupted"."""
    @property
    def cost(self) -> float: ...
    @property
    def count(self) -> int: ...
    @property
    def similarity(self) -> float:
        """1 - count / (source_nodes + target_nodes); 1 for equal formulas."""
    @property
    def source_nodes(self) -> int: ...
    @property
    def target_nodes(self) -> int: ...
    @property
    def operations(self) -> List[Operation]:
        """Inserts, then modifies, then deletes, as the report lists them."""
    @property
    def mapping(self) -> List[Match]:
        """Every pair of nodes kept, in source token order."""
    @property
    def source_tokens(self) -> List[str]: ...
    @property
    def target_tokens(self) -> List[str]: ...
    @property
    def source_number(self) -> int:
        """The compared formula's number in its file, from 1."""
    @property
    def target_number(self) -> int: ...
    @property
    def source_line(self) -> int:
        """The line its <math> starts on (0 for token input)."""
    @property
    def target_line(self) -> int: ...
    @property
    def notes(self) -> List[str]:
        """Notes the program would write on standard error."""
    @property
    def text(self) -> str:
        """The report as the program writes it."""
    @property
    def json(self) -> str:
        """The object as mathdiff --json writes it."""
    def html(self) -> str:
        """The page as mathdiff --html writes it."""
    def to_dict(self) -> dict:
        """The --json object as a dict; {"error": message} for a pair that failed."""
    def _repr_html_(self) -> Optional[str]: ...
    def __bool__(self) -> bool: ...

class Entry:
    """One formula of a document's alignment."""
    @property
    def kind(self) -> str:
        """"unchanged", "moved", "changed", "added" or "removed"."""
    @property
    def moved(self) -> bool:
        """A changed formula that also moved."""
    @property
    def source_number(self) -> int: ...
    @property
    def target_number(self) -> int: ...
    @property
    def source_line(self) -> int: ...
    @property
    def target_line(self) -> int: ...
    @property
    def comparison(self) -> Optional[Result]:
        """The comparison of a changed formula, else None."""
    @property
    def tokens(self) -> List[str]:
        """The tokens of an added or removed formula."""

class Documents:
    """Every formula of two versions of a document, aligned."""
    @property
    def error(self) -> Optional[str]: ...
    @property
    def kind(self) -> Optional[str]: ...
    @property
    def entries(self) -> List[Entry]:
        """In reading order."""
    @property
    def changed(self) -> int: ...
    @property
    def moved(self) -> int: ...
    @property
    def added(self) -> int: ...
    @property
    def removed(self) -> int: ...
    @property
    def unchanged(self) -> int: ...
    @property
    def notes(self) -> List[str]: ...
    @property
    def text(self) -> str:
        """As mathdiff --all writes it."""
    @property
    def json(self) -> str:
        """As mathdiff --all --json writes it."""
    def html(self) -> str:
        """As mathdiff --all --html writes it."""
    def to_dict(self) -> dict: ...
    def _repr_html_(self) -> Optional[str]: ...
    def __bool__(self) -> bool: ...

def default_budget() -> int:
    """The bytes a comparison may take by default, worked out once per process."""

def diff(source: Side, target: Side, *, nth: Optional[int] = None,
         nth_target: Optional[int] = None, read_as: Optional[str] = None,
         normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
         ignore_invisible: Optional[bool] = None, ignore_style: Optional[bool] = None,
         keep_attributes: Optional[Names] = None, jobs: int = 1,
         max_memory: Size = None) -> Result:
    """Compares one formula of two texts or two files, as `mathdiff SOURCE TARGET`."""

def diff_tokens(tokens: Union[str, bytes, Sequence[str]],
                target_tokens: Optional[Sequence[str]] = None,
                source_lines: Optional[Sequence[int]] = None, *,
                normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
                ignore_invisible: Optional[bool] = None, ignore_style: Optional[bool] = None,
                jobs: int = 1, max_memory: Size = None) -> Result:
    """Compares two token lists: one text of the three lists, or the lists themselves."""

def diff_documents(old: Side, new: Side, *, read_as: Optional[str] = None,
                   normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
                   ignore_invisible: Optional[bool] = None,
                   ignore_style: Optional[bool] = None,
                   keep_attributes: Optional[Names] = None,
                   formulas_only: Optional[bool] = None, jobs: int = 1,
                   max_memory: Size = None) -> Documents:
    """Compares every formula of two versions of a document, as `mathdiff --all`."""

def diff_many(pairs: Iterable[Tuple[Side, Side]], *, nth: Optional[int] = None,
              nth_target: Optional[int] = None, read_as: Optional[str] = None,
              normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
              ignore_invisible: Optional[bool] = None, ignore_style: Optional[bool] = None,
              keep_attributes: Optional[Names] = None, jobs: int = 0,
              max_memory: Size = None) -> List[Result]:
    """Compares every pair, jobs at once within one budget; a failed pair's Result
    carries .error."""

def batch(lines: Iterable[Union[str, bytes]], *, nth: Optional[int] = None,
          nth_target: Optional[int] = None, read_as: Optional[str] = None,
          normalise: Optional[bool] = None, ignore_grouping: Optional[bool] = None,
          ignore_invisible: Optional[bool] = None, ignore_style: Optional[bool] = None,
          keep_attributes: Optional[Names] = None,
          formulas_only: Optional[bool] = None, jobs: int = 0,
          max_memory: Size = None) -> List[str]:
    """The mathdiff --batch output line for every input line, in order."""
