# The user a compositor of the tests runs as, sourced by their sessions: a plain system user kept for it when run as root, since compositors refuse root; anyone else's own.
# shellcheck shell=sh
# Takes $work, the session's runtime folder, which it hands to that user with
# mode 0700 as compositors require; sets $runner, the words that run a
# command as that user (none where it is this one). A package build changes
# nothing on its machine (NOUGHTS_KEEP_MACHINE=yes, from debian/rules): as
# root it adds no user, and the session is skipped (status 77).
# shellcheck disable=SC2034 # runner is the session's to use
runner=
if [ "$(id -u)" = 0 ] && [ "${NOUGHTS_KEEP_MACHINE:-}" = yes ]; then
    echo "${0##*/}: skipped: the compositor refuses root, and NOUGHTS_KEEP_MACHINE=yes adds no user for it (build as a plain user to run it)" >&2
    exit 77
elif [ "$(id -u)" = 0 ]; then
    compositor_user=noughts-wayland
    # useradd lives in /usr/sbin, which a root's PATH may leave out.
    id "$compositor_user" >/dev/null 2>&1 ||
        PATH="$PATH:/usr/sbin:/sbin" useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$compositor_user"
    # shellcheck disable=SC2154 # the session sets work
    chown "$compositor_user" "$work"
    runner="setpriv --reuid=$compositor_user --regid=$compositor_user --init-groups --"
fi
chmod 0700 "$work"
