#!/usr/bin/env python3
"""`pip install .` as a user does it: a fresh venv made from a Python that is not the
system's (an interpreter of pyenv), the checkout installed into it with no package
index, then the module's test suite run by that venv's Python, outside the checkout.
The venv has no pytest (nothing can be downloaded), so tests/mini_pytest.py runs the
suite. Fails when no such interpreter is found.

    python_venv_test.py SOURCE_DIR PROGRAM
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

source, program = sys.argv[1], sys.argv[2]
BUILD_SECONDS = 1200


def version(python):
    done = subprocess.run([python, "-c", "import sys; print(*sys.version_info[:2])"],
                          capture_output=True, text=True, timeout=60, check=False)
    return tuple(map(int, done.stdout.split())) if done.returncode == 0 else ()


def interpreter():
    """The oldest pyenv Python 3.9 or later: the oldest the package supports."""
    roots = [os.environ.get("PYENV_ROOT", ""), os.path.expanduser("~/.pyenv"), "/root/.pyenv"]
    found = []
    for root in filter(None, roots):
        for python in glob.glob(os.path.join(root, "versions", "*", "bin", "python3")):
            if re.fullmatch(r"\d+\.\d+\.\d+", os.path.basename(os.path.dirname(
                    os.path.dirname(python)))) and version(python) >= (3, 9):
                found.append((version(python), os.path.realpath(python)))
    system = os.path.realpath("/usr/bin/python3")
    found = sorted(f for f in set(found) if f[1] != system)
    if not found:
        sys.exit("FAIL: no Python 3.9+ apart from the system's (looked under pyenv's versions)")
    return found[0][1]


def main():
    python = interpreter()
    with tempfile.TemporaryDirectory() as work:
        venv = os.path.join(work, "venv")
        subprocess.run([python, "-m", "venv", venv], check=True, timeout=300)
        venv_python = os.path.join(venv, "bin", "python")
        env = {k: v for k, v in os.environ.items() if not k.startswith(("PYTHON", "PIP_"))}
        env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run([venv_python, "-m", "pip", "install", "--no-index", "--no-cache-dir",
                        "--disable-pip-version-check", source],
                       check=True, timeout=BUILD_SECONDS, env=env, cwd=work)
        where = subprocess.run([venv_python, "-c", "import mathdiff; print(mathdiff.__file__)"],
                               capture_output=True, text=True, check=True, timeout=60,
                               env=env, cwd=work).stdout.strip()
        if not where.startswith(venv):
            sys.exit(f"FAIL: mathdiff was imported from {where}, not from the venv")
        env.update(MATHDIFF=program, MATHDIFF_EXAMPLES=os.path.join(source, "examples"))
        print(f"the module installed into a venv of {python}; its tests:", flush=True)
        done = subprocess.run([venv_python, os.path.join(source, "tests", "mini_pytest.py"),
                               os.path.join(source, "python", "test_mathdiff.py")],
                              timeout=BUILD_SECONDS, env=env, cwd=work, check=False)
        sys.exit(done.returncode)


if __name__ == "__main__":
    main()
