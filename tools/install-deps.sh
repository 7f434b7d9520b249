#!/usr/bin/env bash
# Installs the Debian packages that zelo needs, with apt-get (through sudo
# when not run as root). Packages already installed are left alone.
#
#   tools/install-deps.sh           what the program's build needs
#   tools/install-deps.sh --tests   also the packages of the tests, the
#                                   benchmarks and CI (.ci/run)
set -euo pipefail

usage() { echo "usage: $0 [--tests]" >&2; exit 1; }

# The program: a C++20 compiler, CMake, Ninja and libxml2.
packages=(g++ cmake ninja-build libxml2-dev)
# The tests and benchmarks: GoogleTest, Google Benchmark, the independent
# references (GeographicLib, Boost.Math, Eigen, LAPACK/OpenBLAS, PROJ's
# cs2cs, xmllint, gfortran for the record-format table) and clang for the
# sanitizer build of CI.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libgeographiclib-dev libboost-math-dev
               libeigen3-dev libopenblas-dev liblapack-dev proj-bin libxml2-utils gfortran clang)

case "${1-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) usage ;;
esac
[ $# -le 1 ] || usage

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages are installed"
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
