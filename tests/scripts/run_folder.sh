# Sourced by the window tests: run_folder <data dir> <run dir> fills
# <run dir> with links to the files the data folder's MANIFEST names, so a
# test plays there, as `make run` does, and its debug.log never lands in the
# data folder.
run_folder() {
    rm -rf -- "$2"
    mkdir -p -- "$2" || return 1
    grep -v -e '^#' -e '^icons/' -e '^prompts/' -e '^$' "$1/MANIFEST" | while IFS= read -r f; do
        case $f in
            */*) mkdir -p -- "$2/${f%/*}" ;;
        esac
        ln -s -- "$1/$f" "$2/$f" || exit 1
    done
}
