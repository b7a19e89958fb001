# Sourced by the bench scripts: install_missing PACKAGE... installs the Debian packages
# named with apt-get (through sudo when not root); nothing happens without any.
install_missing() {
  [ $# -gt 0 ] || return 0
  echo "installing: $*"
  local sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "$@"
}
