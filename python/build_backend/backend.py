"""The build backend behind `pip install .`: CMake builds the module for the running
interpreter and this packs it as a wheel. Only the standard library is used, so
nothing is downloaded; CMake, a C++ compiler, libxml2, nlohmann-json and pybind11
come from the system's packages (scripts/install-deps).

Set CMAKE_BUILD_PARALLEL_LEVEL to choose the number of build jobs (default 4).
"""
import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAME = "mathdiff"
# CMake and the compiler may take this long for a build from scratch.
BUILD_SECONDS = 3600


def _version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"project\(mathdiff VERSION ([0-9.]+)", f.read())
    if not m:
        raise RuntimeError("CMakeLists.txt names no project version")
    return m.group(1)


def _tag():
    """This interpreter's wheel tag, e.g. cp311-cp311-linux_x86_64."""
    impl = f"cp{sys.version_info[0]}{sys.version_info[1]}"
    abi = impl + getattr(sys, "abiflags", "")
    platform = re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())
    return f"{impl}-{abi}-{platform}"


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def _metadata():
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {_version()}\n"
            "Summary: Depth-weighted edit scripts between MathML and LaTeX expressions\n"
            "Requires-Python: >=3.9\n")


def _wheel_file():
    return (f"Wheel-Version: 1.0\nGenerator: {NAME} build_backend\n"
            f"Root-Is-Purelib: false\nTag: {_tag()}\n")


def _run(args):
    print("+", " ".join(args), file=sys.stderr, flush=True)
    subprocess.run(args, check=True, timeout=BUILD_SECONDS, stdout=sys.stderr)


def _build_package(work):
    """Builds the package for this interpreter into work; returns its folder."""
    build = os.path.join(work, "build")
    cmake = shutil.which("cmake")
    if not cmake:
        raise RuntimeError("building mathdiff needs cmake (Debian: apt-get install cmake)")
    _run([cmake, "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
          f"-DPython3_EXECUTABLE={sys.executable}", "-DMATHDIFF_PYTHON_MODULE=ON"])
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    _run([cmake, "--build", build, "--target", "mathdiff_python", "-j", jobs])
    package = os.path.join(build, "python", NAME)
    if not any(n.startswith("_mathdiff") and n.endswith(".so") for n in os.listdir(package)):
        raise RuntimeError(f"the build left no compiled module in {package}")
    return package


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}\n"


def _write_dist_info(folder):
    info = os.path.join(folder, _dist_info())
    os.makedirs(info, exist_ok=True)
    for name, text in (("METADATA", _metadata()), ("WHEEL", _wheel_file())):
        with open(os.path.join(info, name), "w", encoding="utf-8") as f:
            f.write(text)
    return os.path.basename(info)


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    return _write_dist_info(metadata_directory)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    wheel_name = f"{NAME}-{_version()}-{_tag()}.whl"
    with tempfile.TemporaryDirectory(prefix="mathdiff-wheel-") as work:
        package = _build_package(work)
        files = []
        for name in sorted(os.listdir(package)):
            with open(os.path.join(package, name), "rb") as f:
                files.append((f"{NAME}/{name}", f.read()))
        info = _dist_info()
        files.append((f"{info}/METADATA", _metadata().encode()))
        files.append((f"{info}/WHEEL", _wheel_file().encode()))
        record = "".join(_record_line(n, d) for n, d in files) + f"{info}/RECORD,,\n"
        files.append((f"{info}/RECORD", record.encode()))
        path = os.path.join(wheel_directory, wheel_name)
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:
            for name, data in files:
                entry = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
                entry.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
                entry.compress_type = zipfile.ZIP_DEFLATED
                wheel.writestr(entry, data)
    return wheel_name


def _source_files():
    """The checkout's files as git lists them, or every file outside build folders."""
    try:
        done = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True,
                              check=True, timeout=60)
        return sorted(n for n in done.stdout.decode().split("\0") if n)
    except (OSError, subprocess.SubprocessError):
        out = []
        for folder, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if d != ".git" and not d.startswith("build")]
            out += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names]
        return sorted(out)


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    path = os.path.join(sdist_directory, base + ".tar.gz")
    with tarfile.open(path, "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for name in _source_files():
            full = os.path.join(ROOT, name)
            if os.path.isfile(full):
                sdist.add(full, f"{base}/{name}", recursive=False)
        data = _metadata().encode()
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        info.size = len(data)
        sdist.addfile(info, io.BytesIO(data))
    return base + ".tar.gz"
