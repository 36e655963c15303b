# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by run.sh and test.sh; works as root and through sudo.
EnsurePackages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Please install as root: ${missing[*]}" >&2; return 1; }
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

BuildPackages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libsdl2-gfx-dev libpng-dev libsndfile1-dev libsystemd-dev)
TestPackages=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth sox clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils man-db groff-base dbus-daemon playerctl systemd)
