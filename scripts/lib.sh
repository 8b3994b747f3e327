# What the suite's scripts share: the release table, messages and steps, root, locks, the disk, the mirror and clean roots.
# shellcheck shell=sh

# Sourced from the tree's top, where every script first goes.
SOURCE_DIR=$PWD
RELEASES=$SOURCE_DIR/scripts/releases
CACHE=${NOUGHTS_ROOT_CACHE:-/var/cache/noughts}
# Which release this machine runs; the suite's own tests name another file.
OS_RELEASE=${NOUGHTS_OS_RELEASE:-/etc/os-release}

say() {
    echo "${0##*/}: $*"
}

die() {
    say "$*" >&2
    exit 1
}

# The steps of a pass, said as they start and end: begin WHAT, then end
# passed|failed WHAT, which adds how long the step took and keeps the line for
# the pass's summary (steps_summary), which comes last.
steps=""
steps_failed=0
step_started=0
begin() {
    step_started=$(date +%s)
    say "== $*"
}
end() {
    line="$1: $2 ($(($(date +%s) - step_started)) s)"
    steps="$steps
    $line"
    say "$line"
    [ "$1" = passed ] || steps_failed=$((steps_failed + 1))
}
# The lines of the steps so far, and the time since $1 (seconds since the
# epoch, when the pass started); fails when a step failed.
steps_summary() {
    say "in $(($(date +%s) - $1)) s:$steps"
    if [ "$steps_failed" -ne 0 ]; then
        say "FAILED" >&2
        return 1
    fi
    say "all passed"
}

# The proxies that apt, mmdebstrap and npm go through, from the caller's
# environment to the run as root and into the roots. apt's own proxy setting
# is the host's configuration, which apt on the host reads as it is.
PROXIES="http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY"

# Runs the calling script again as root, through sudo where there is one,
# keeping the suite's own settings and the proxies: become_root WHAT ARGUMENTS...
become_root() {
    [ "$(id -u)" -ne 0 ] || return 0
    what=$1
    shift
    command -v sudo >/dev/null 2>&1 || die "$what needs root; run this as root"
    exec sudo --preserve-env="NOUGHTS_ROOT_CACHE,NOUGHTS_JOBS,NOUGHTS_MIRROR,CI,$(echo "$PROXIES" | tr ' ' ',')" "$0" "$@"
}

# Holds lock file $1 on descriptor 9 until the script ends; says so first
# when another run holds it.
hold_lock() {
    mkdir -p "$(dirname "$1")"
    exec 9>"$1"
    flock -n 9 && return 0
    say "waiting for another run, which holds $1"
    flock 9
}

# Runs shell code $1, with this library, holding the machine's lock on its
# browsers: the page's tests measure time (a click shown within tens of
# milliseconds, the computer's pause), and two passes' browsers at once make
# each other late. It runs at the priority the passes' builds are below
# (scripts/passes/run-pass starts each pass at a lower one).
with_browsers() {
    # A plain user's run (./check --here) may not write the cache, and has no
    # other pass beside it.
    if ! { mkdir -p "$CACHE" && touch "$CACHE/browsers.lock"; } 2>/dev/null; then
        sh -c ". scripts/lib.sh && $1"
        return
    fi
    flock -n "$CACHE/browsers.lock" true || say "waiting for another pass's browsers"
    niceness=$(nice)
    [ "$(id -u)" -eq 0 ] || niceness=0
    flock "$CACHE/browsers.lock" nice -n "-$niceness" sh -c ". scripts/lib.sh && $1"
}

# ---- The release table ----

release_rows() {
    grep -v -e '^#' -e '^[[:space:]]*$' "$RELEASES"
}

# Field $2 (codename, flags, passes or label) of release $1; fails naming the known ones.
release_field() {
    row=$(release_rows | awk -v name="$1" '$1 == name')
    [ -n "$row" ] || die "no release '$1' in scripts/releases; it has: $(release_rows | awk '{ printf "%s%s", sep, $1; sep = " " }')"
    case $2 in
    codename) echo "$row" | awk '{ print $2 }' ;;
    flags) echo "$row" | awk '{ print $3 }' ;;
    passes) echo "$row" | awk '{ print $4 }' ;;
    label) echo "$row" | awk '{ $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print }' ;;
    *) die "release_field: no field '$2'" ;;
    esac
}

# Whether release $1 has flag $2.
release_has() {
    case ",$(release_field "$1" flags)," in
    *",$2,"*) return 0 ;;
    *) return 1 ;;
    esac
}

# The release before $1 in the table, or nothing for the first.
previous_release() {
    release_rows | awk -v name="$1" '$1 == name { print last; exit } { last = $1 }'
}

# The code name of the release this machine runs.
host_suite() {
    # shellcheck disable=SC1090 # the machine's own
    (. "$OS_RELEASE" && echo "${VERSION_CODENAME:-}")
}

# The name of the release this machine runs, or nothing when the table lacks it.
host_release() {
    suite=$(host_suite)
    release_rows | awk -v suite="$suite" '$2 == suite { print $1; exit }'
}

# Every pass of the table, a line each: KIND RELEASE ARCH.
pass_rows() {
    native=$(dpkg --print-architecture)
    release_rows | awk -v native="$native" '{
        n = split($4, passes, ",")
        for (i = 1; i <= n; i++) {
            kind = passes[i]; arch = native
            if (split(passes[i], parts, ":") == 2) { kind = parts[1]; arch = parts[2] }
            print kind, $1, arch
        }
    }'
}

# ---- The disk ----

# Stops with one line when the disk that will hold folder $2 has less than $1
# kilobytes free, for what $3 names, less what the other passes running now
# have reserved on it; else reserves the $1 kilobytes until this script ends
# or asks again. A reservation is a file in $CACHE/room that its pass holds
# a lock on (descriptor 7, which the pass's commands inherit), and the kernel
# lets go of a lock when every process that held it is gone, however it
# ended: a file that nobody holds, or whose pass's process is gone (a daemon
# it started may hold the lock on), is a dead pass's, and is deleted. A
# pass's reservation counts whole while it fills it, so the passes beside it
# are told of less room than there is, never of more.
require_room() {
    where=$2
    while [ ! -d "$where" ]; do where=$(dirname "$where"); done
    rooms=$CACHE/room
    mkdir -p "$rooms"
    # This script's own reservation, if it had one, ends here.
    exec 7>&-
    # The reservations are read and written under one lock, so two passes
    # asking at once see each other's.
    exec 6>"$rooms.lock"
    flock 6
    set -- "$1" "$where" "$3" "$(df -Pk "$where" | awk 'NR == 2 { print $4, $6 }')"
    free=${4%% *}
    disk=${4#* }
    held=0
    holders=""
    for file in "$rooms"/*; do
        [ -f "$file" ] || continue
        if flock -n "$file" true; then
            rm -f "$file"
            continue
        fi
        read -r kilobytes on holder what <"$file" || continue
        kill -0 "$holder" 2>/dev/null || { rm -f "$file"; continue; }
        [ "$on" = "$disk" ] || continue
        held=$((held + kilobytes))
        holders="${holders:+$holders, }$what"
    done
    if [ $((free - held)) -lt "$1" ]; then
        exec 6>&-
        [ "$held" -eq 0 ] ||
            die "not enough disk space for $3: $((free / 1024)) MiB free in $where, $((held / 1024)) MiB of it reserved ($holders), $(($1 / 1024)) MiB needed"
        die "not enough disk space for $3: $((free / 1024)) MiB free in $where, $(($1 / 1024)) MiB needed"
    fi
    exec 7>"$(mktemp "$rooms/${0##*/}.XXXXXX")"
    echo "$1 $disk $$ $3" >&7
    flock 7
    exec 6>&-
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
    has_mounts "$1" && die "$1 still has mounts in it; not deleting it"
    rm -rf --one-file-system "$1"
}

# ---- The mirror ----

# The mirror that the host's apt sources name for suite $1, from apt's own
# list of what it fetches. NOUGHTS_MIRROR names another.
host_mirror() {
    if [ -n "${NOUGHTS_MIRROR:-}" ]; then
        case $1 in *-security) ;; *) echo "$NOUGHTS_MIRROR" ;; esac
        return 0
    fi
    apt-get indextargets --format '$(SITE) $(RELEASE)' 'Created-By: Packages' |
        awk -v release="$1" '$2 == release { print $1; exit }'
}

# The apt lines for release $1, from the mirrors the host's own release
# uses: the archive, and for a stable release its updates and, unless $2 is
# without-security, its security suite. Stops with one line when the archive
# cannot be reached.
mirror_lines() {
    host_suite=$(host_suite)
    archive=$(host_mirror "$host_suite")
    [ -n "$archive" ] || die "the host's apt sources name no Debian mirror for $host_suite (run apt-get update?)"
    suite=$(release_field "$1" codename)
    probe=$(mktemp -u "${TMPDIR:-/tmp}/noughts-mirror.XXXXXX")
    PATH=$PATH:/usr/lib/apt apt-helper -o Acquire::http::Timeout=20 -o Acquire::Retries=1 \
        download-file "$archive/dists/$suite/InRelease" "$probe" >/dev/null 2>&1 ||
        { rm -f "$probe"; die "the mirror $archive cannot be reached for $suite"; }
    rm -f "$probe"
    echo "deb $archive $suite main"
    if release_has "$1" stable; then
        echo "deb $archive $suite-updates main"
        security=$(host_mirror "$host_suite-security")
        [ -z "$security" ] || [ "${2:-}" = without-security ] || echo "deb $security $suite-security main"
    fi
}

# ---- Clean roots ----

# Makes $1, a root or a tarball of one (its compression from its name), of
# release $2 by running mmdebstrap command $4... (the command and its
# options), its output in log $3, from the mirrors of mirror_lines (without
# the security suite when SECURITY_SUITE is no). It is written as new-NAME
# beside $1 and renamed when whole, so a run cut short (interrupted, killed,
# the disk full) leaves nothing that a later run would take for it; that run
# deletes it and starts again.
mmdebstrap_to() (
    target=$1
    made_release=$2
    log=$3
    shift 3
    lines=$(mirror_lines "$made_release" "$(security_choice)") || exit 1
    ! release_has "$made_release" expired-release-ok || set -- "$@" '--aptopt=Acquire::Check-Valid-Until "false"'
    case $lines in *https://*) set -- "$@" --include=ca-certificates ;; esac
    new=$(dirname "$target")/new-$(basename "$target")
    remove_root "$new"
    mkdir -p "$(dirname "$target")"
    say "making $target from:"
    echo "$lines" | sed 's/^/    /'
    # mmdebstrap hands apt a descriptor of its own for a hook that dash runs,
    # and dash takes none above 9: the locks and reservations this script
    # holds on 3 to 9 are closed for it (they stay held here), so that its
    # pipes get numbers dash can take.
    if ! echo "$lines" | "$@" "$(release_field "$made_release" codename)" "$new" - >"$log" 2>&1 \
        3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; then
        # On a full disk the log itself may have lost the words that say so.
        full=no
        grep -q -i 'no space left' "$log" 2>/dev/null && full=yes
        [ "$(df -Pk "$(dirname "$target")" | awk 'NR == 2 { print $4 }')" -ge $((64 * 1024)) ] || full=yes
        tail -n 30 "$log" >&2 2>/dev/null || true
        remove_root "$new"
        [ "$full" = no ] || die "the disk is full; no root was left half made"
        die "mmdebstrap could not make the root $target (its log: $log)"
    fi
    mv "$new" "$target"
)

# mirror_lines's choice of the security suite, from SECURITY_SUITE.
security_choice() {
    [ "${SECURITY_SUITE:-yes}" = yes ] || echo without-security
}

# What a pass does before it uses root $1 of release $2: holds the root's
# lock until the script ends, reserves $3 MiB of the disk for a new root or
# $4 for a kept one's builds (require_room), and brings a kept root up to
# date or makes a new one with mmdebstrap's options $5.... A folder without
# an os-release is no root, whatever left it. A kept root that cannot be
# brought up to date (an upgrade that breaks, a mirror that answers badly) is
# made again, once; a mirror that cannot be reached stops the pass with one
# line first, leaving the root as it is. mmdebstrap mounts /proc, /dev and
# /sys in the new root while it sets it up; in a namespace of its own, a run
# cut short leaves none behind.
prepare_root() {
    root_dir=$1
    root_release=$2
    new_room=$3
    kept_room=$4
    shift 4
    hold_lock "$root_dir.lock"
    if [ -f "$root_dir/etc/os-release" ]; then
        require_room $((kept_room * 1024)) "$(dirname "$root_dir")" "the builds in $root_dir"
        mirror_lines "$root_release" "$(security_choice)" >/dev/null
        say "bringing the root up to date"
        refresh_root "$root_dir" && return 0
        say "the kept root $root_dir could not be brought up to date; making it again"
    fi
    remove_root "$root_dir"
    require_room $((new_room * 1024)) "$(dirname "$root_dir")" "a new root in $root_dir"
    mmdebstrap_to "$root_dir" "$root_release" "$root_dir.log" unshare --mount --propagation private \
        mmdebstrap --quiet --variant=apt --include=ca-certificates "$@" || exit 1
    say "bringing the root up to date"
    refresh_root "$root_dir" || die "the new root $root_dir could not be brought up to date"
}

# prepare_root for a root for builds only, which a run makes again rather
# than mends: dpkg writes without syncing each file and leaves out manual
# pages, translations and documentation but for the copyright files.
prepare_build_root() {
    prepare_root "$@" --dpkgopt=force-unsafe-io --dpkgopt='path-exclude=/usr/share/man/*' \
        --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
        --dpkgopt='path-include=/usr/share/doc/*/copyright'
}

# Whether file $1 is there and younger than a week: a kept tarball older
# than that is made again, and a younger one brought up to date by its user.
is_fresh() {
    [ -f "$1" ] && [ -z "$(find "$1" -mmin +$((7 * 24 * 60)))" ]
}

# Runs command $2... in a mount namespace that ends with it, with /proc, /dev
# and /sys mounted in root $1.
with_mounts() {
    # shellcheck disable=SC2016 # the inner shell expands its own arguments
    unshare --mount --propagation private sh -c 'mount -t proc proc "$1/proc" &&
        mount --rbind /dev "$1/dev" && mount --rbind /sys "$1/sys" && shift && exec "$@"' sh "$@"
}

# Runs command line $2 in root $1 as root, with_mounts. The environment is
# the root's own, with the proxies and the NAME=VALUE words that follow added.
run_in_root() {
    root=$1
    command=$2
    shift 2
    for name in $PROXIES; do
        eval "[ -z \"\${$name:-}\" ] || set -- \"$name=\${$name}\" \"\$@\""
    done
    with_mounts "$root" chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        "$@" /bin/sh -c "$command"
}

# Runs command line $3 in root $1 as run_in_root does, its output shown and
# kept in the root's file $2 as well, with the command's own status.
run_logged_in_root() {
    run_in_root "$1" "{ $3; echo \$? >$2.status; } 2>&1 | tee $2; exit \$(cat $2.status)"
}

# Brings root $1 up to date. A run cut short during an upgrade leaves dpkg
# half done, which dpkg mends first.
refresh_root() {
    run_in_root "$1" "dpkg --configure -a && apt-get update -qq && apt-get -f install -y -qq >/dev/null &&
        apt-get upgrade -y -qq >/dev/null"
}

# Package clients inside root $1 trust what the host trusts: each certificate
# of the host's store joins the root's own, where the root's ca-certificates
# keeps it through upgrades. On a network that inspects TLS, npm fails
# without it.
copy_certificates() {
    store=$1/usr/local/share/ca-certificates/host
    rm -rf --one-file-system "$store"
    mkdir -p "$store"
    awk -v store="$store" '
        /-----BEGIN CERTIFICATE-----/ { count++; file = sprintf("%s/host-%04d.crt", store, count) }
        file { print > file }
        /-----END CERTIFICATE-----/ { close(file); file = "" }' /etc/ssl/certs/ca-certificates.crt
    run_in_root "$1" "update-ca-certificates >/dev/null"
}

# This tree as it is, without its builds, .git, web/node_modules and what the
# patterns that follow $1 name, over the copy at $1 from the last run; what
# those name in the copy stays, so a second run builds only what changed.
copy_tree_to() {
    copy=$1
    shift
    excludes=""
    for pattern in build .git web/node_modules "$@"; do
        excludes="$excludes --exclude=/$pattern"
    done
    mkdir -p "$copy"
    # The patterns are rsync's own to match.
    set -f
    # shellcheck disable=SC2086
    rsync -a --delete $excludes "$SOURCE_DIR/" "$copy/"
    set +f
}

# The counts of a CTest run, from its summary in log $1, as "N passed, N
# failed, N skipped": all and failed from its last line, the skipped ones as
# it lists them. Zeros for a log with no summary, such as a build's that
# failed first.
ctest_counts() {
    awk '/tests passed, [0-9]+ tests? failed out of [0-9]+/ { failed = $4; all = $NF }
        /\(Skipped\)$/ { skipped++ }
        END { printf "%d passed, %d failed, %d skipped\n", all - failed - skipped, failed, skipped }' "$1"
}
