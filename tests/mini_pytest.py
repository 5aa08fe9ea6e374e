#!/usr/bin/env python3
"""Runs a pytest test file with only the standard library, for interpreters that have
no pytest (a fresh venv with no package index to install from). It stands in for the
part of pytest the module's tests use: test_ functions, pytest.mark.parametrize and
pytest.raises. Prints pytest's closing line; exits 1 when a test failed.

    mini_pytest.py TEST_FILE
"""
import contextlib
import importlib.util
import sys
import traceback
import types


class _Caught:
    value = None


@contextlib.contextmanager
def raises(expected):
    caught = _Caught()
    try:
        yield caught
    except expected as e:
        caught.value = e
    else:
        raise AssertionError(f"DID NOT RAISE {expected}")


def parametrize(names, values, ids=None):
    names = [n.strip() for n in names.split(",")] if isinstance(names, str) else list(names)

    def mark(fn):
        cases = getattr(fn, "_cases", [{}])
        rows = [v if len(names) > 1 else (v,) for v in values]
        labels = ids or [str(i) for i in range(len(rows))]
        fn._cases = [dict(c, **dict(zip(names, row)), _id=c.get("_id", "") + f"[{label}]")
                     for c in cases for row, label in zip(rows, labels)]
        return fn
    return mark


def main():
    stand_in = types.ModuleType("pytest")
    stand_in.raises = raises
    stand_in.mark = types.SimpleNamespace(parametrize=parametrize)
    sys.modules["pytest"] = stand_in
    spec = importlib.util.spec_from_file_location("tests_under_run", sys.argv[1])
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    passed = failed = 0
    for name, fn in list(vars(module).items()):
        if not name.startswith("test_") or not callable(fn):
            continue
        for case in getattr(fn, "_cases", [{}]):
            args = {k: v for k, v in case.items() if k != "_id"}
            try:
                fn(**args)
                passed += 1
            except Exception:  # a failed test: report it and go on
                failed += 1
                print(f"FAILED {name}{case.get('_id', '')}")
                traceback.print_exc()
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed or not passed else 0)


if __name__ == "__main__":
    main()
