# What the scripts that make and enter clean Debian roots share, sourced by check-release, check-cross and scripts/pass/package.
# shellcheck shell=sh

# The nearest existing folder on the way to $1, where df can look.
existing_parent() {
    dir=$1
    while [ ! -d "$dir" ]; do
        dir=$(dirname "$dir")
    done
    echo "$dir"
}

# Stops with one line when the disk that will hold folder $2 has less than $1
# kilobytes free, for what $3 names.
require_room() {
    where=$(existing_parent "$2")
    free=$(df -Pk "$where" | awk 'NR == 2 { print $4 }')
    if [ "$free" -lt "$1" ]; then
        echo "Not enough disk space for $3: $((free / 1024)) MiB free in $where, $(($1 / 1024)) MiB needed." >&2
        exit 1
    fi
}

# Whether anything is mounted at or below folder $1, as this process sees it.
has_mounts() {
    awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo
}

# A root is only ever deleted with nothing mounted in it: a recursive delete
# would otherwise go through a bind-mounted /dev into the host's own.
# --one-file-system is the second guard.
remove_root() {
    [ -e "$1" ] || return 0
    if has_mounts "$1"; then
        echo "$(basename "$0"): $1 still has mounts in it; not deleting it" >&2
        exit 1
    fi
    rm -rf --one-file-system "$1"
}

# The mirror that the host's apt sources name for suite $1, from apt's own
# list of what it fetches.
host_mirror() {
    apt-get indextargets --format '$(SITE) $(RELEASE)' 'Created-By: Packages' |
        awk -v release="$1" '$2 == release { print $1; exit }'
}

# Runs command line $2 in root $1, with /proc, /dev and /sys mounted for it in
# a mount namespace that ends with the command. The environment is the
# root's own, with the NAME=VALUE words that follow added.
run_in_root() {
    root=$1
    command=$2
    shift 2
    unshare --mount --propagation private sh -c '
        root=$1
        command=$2
        shift 2
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        exec chroot "$root" /usr/bin/env -i \
            HOME=/root LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            DEBIAN_FRONTEND=noninteractive "$@" /bin/sh -c "$command"' sh "$root" "$command" "$@"
}

# This tree as it is, without its builds and whatever else the patterns that
# follow $1 name, over the copy at $1 from the last run; the copy's own
# build/ (and what the patterns name) stays, so a second run builds only what
# changed.
copy_tree_to() {
    copy=$1
    shift
    mkdir -p "$copy"
    keep="! -name build"
    excludes="--exclude=./build"
    for pattern in "$@"; do
        keep="$keep ! -name $pattern"
        excludes="$excludes --exclude=./$pattern"
    done
    # The words are find's and tar's own, their patterns theirs to match.
    set -f
    # shellcheck disable=SC2086
    find "$copy" -mindepth 1 -maxdepth 1 $keep -exec rm -rf --one-file-system {} +
    # shellcheck disable=SC2086
    tar $excludes --exclude=./.git --exclude=./web/node_modules -cf - . | tar -C "$copy" -xf -
    set +f
}
