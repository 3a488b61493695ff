# The project's sources and nothing else, wherever the build folders lie and
# whatever they are called: a distribution's build helper builds inside the
# source folder under a name of its own (obj-x86_64-linux-gnu, _build, ...),
# and a copy that takes a build folder in takes the copier's own scratch
# folder with it. Source this file.
#
#   source_files ROOT [BUILD_DIR]     prints the files and links of the
#                                     sources in ROOT, relative, NUL-separated
#   copy_sources ROOT DEST [BUILD_DIR]  copies them into DEST, which must not
#                                     lie among them
#
# In a git checkout of its own the sources are what git tracks and what it
# would track (uncommitted work included, ignored files not); elsewhere (an
# unpacked tarball) every file. Either way never git's folder, dist/, BUILD_DIR
# or any folder that holds a CMakeCache.txt, nor HOME or the temporary
# folder where a build helper put them inside the sources: programs the
# tests start write there.

# not_source_dirs ROOT [BUILD_DIR]: the folders inside ROOT that hold no
# sources, as absolute physical paths, one a line.
not_source_dirs() {
    local root build="" dir
    root=$(cd "$1" && pwd -P) || return 1
    [ -z "${2:-}" ] || [ ! -d "$2" ] || build=$(cd "$2" && pwd -P)
    printf '%s\n' "$root/.git" "$root/dist"
    for dir in "$build" "${HOME:-}" "${TMPDIR:-}" "${XDG_CACHE_HOME:-}" "${XDG_RUNTIME_DIR:-}"; do
        [ -n "$dir" ] && [ -d "$dir" ] || continue
        dir=$(cd "$dir" && pwd -P)
        case "$dir/" in "$root"/?*) printf '%s\n' "$dir" ;; esac
    done
    # A folder that holds a CMakeCache.txt is a build folder; nothing under
    # it is searched.
    find "$root" -path "$root/.git" -prune -o -type d -exec test -e '{}/CMakeCache.txt' ';' -print -prune
}

source_files() {
    local root
    root=$(cd "$1" && pwd -P) || return 1
    local skipped dir
    mapfile -t skipped < <(not_source_dirs "$root" "${2:-}")
    {
        if command -v git >/dev/null && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
            git -C "$root" ls-files -z --cached --others --exclude-standard
        else
            local pruned=()
            for dir in "${skipped[@]}"; do
                pruned+=(-path "$dir" -prune -o)
            done
            find "$root" "${pruned[@]}" \( -type f -o -type l \) -printf '%P\0'
        fi
    } | while IFS= read -r -d '' name; do
        # A tracked file deleted in the working tree is no source any more.
        [ -e "$root/$name" ] || [ -L "$root/$name" ] || continue
        local keep=1
        for dir in "${skipped[@]}"; do
            case "$root/$name/" in "$dir"/*) keep=0 ;; esac
        done
        [ "$keep" -eq 0 ] || printf '%s\0' "$name"
    done
}

copy_sources() {
    local root=$1 dest=$2 build=${3:-}
    local root_abs dest_abs
    root_abs=$(cd "$root" && pwd -P) && dest_abs=$(realpath -m "$dest") || return 1
    # The copy may lie inside ROOT only where no source lies: in a build or
    # scratch folder left out of the list.
    case "$dest_abs/" in
    "$root_abs"/*)
        local inside=0 dir
        while IFS= read -r dir; do
            case "$dest_abs/" in "$dir"/*) inside=1 ;; esac
        done < <(not_source_dirs "$root_abs" "$build")
        [ "$inside" -eq 1 ] || {
            echo "copy_sources: $dest_abs lies among the sources of $root_abs" >&2
            return 1
        }
        ;;
    esac
    mkdir -p "$dest_abs" || return 1
    source_files "$root_abs" "$build" | tar -C "$root_abs" --null --no-recursion -T - -cf - |
        tar -C "$dest_abs" -xf -
    local statuses=("${PIPESTATUS[@]}")
    [ "${statuses[*]}" = "0 0 0" ]
}
