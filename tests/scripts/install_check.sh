#!/bin/sh
# Checks what install_setup.sh installed.
#   install_check.sh files|desktop|metainfo|manpage <test root> <data source dir>
# Exits 77 (skipped) when a tool the check needs is missing, or when the
# data it checks has not been generated yet.
set -u
# The layout below the prefix, from the build's install dirs.
bindir=${BW_BINDIR:-bin} libexecdir=${BW_LIBEXECDIR:-libexec/brushwag}
mode=$1 root=$2 srcdata=$3
dest="$root/dest dir"
usr=$dest/usr
data=$usr/share/games/brushwag

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
skip() {
    echo "SKIP: $*"
    exit 77
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    if [ -n "${later_skip:-}" ]; then
        skip "$later_skip"
    fi
    echo "all checks passed"
    exit 0
}
later_skip=

[ -d "$usr" ] || { echo "FAIL: nothing installed in $dest"; exit 1; }

check_files() {
    for p in brushwag brushwag_early; do
        exe=$usr/$libexecdir/$p
        [ -f "$exe" ] || fail "program $exe missing"
        [ -x "$exe" ] || fail "program $exe not executable"
        if [ -f "$exe" ] && [ "$(head -c 4 "$exe" | od -An -c | tr -d ' ')" != '177ELF' ]; then
            fail "$exe is not an ELF program"
        fi
        launcher=$usr/$bindir/$p
        [ -f "$launcher" ] || fail "launcher $launcher missing"
        [ -x "$launcher" ] || fail "launcher $launcher not executable"
        [ "$(head -n 1 "$launcher")" = '#!/bin/sh' ] || fail "$launcher does not start with #!/bin/sh"
        sh -n "$launcher" || fail "$launcher has a syntax error"
        if grep -n '@[A-Z_]*@' "$launcher"; then
            fail "$launcher has unfilled placeholders"
        fi
        if command -v shellcheck >/dev/null 2>&1; then
            shellcheck -s sh "$launcher" || fail "shellcheck complains about $launcher"
        fi
    done

    # The installed data is what the generator's MANIFEST names, less the
    # icons, which go to the icon theme, and the other builds' prompt
    # pictures, plus brushwag_early's picture folder; nothing else that lies
    # in the source data folder (a debug.log of a run, say).
    [ -d "$data" ] || fail "no data folder $data"
    if [ -f "$srcdata/MANIFEST" ]; then
        want=$(grep -v -e '^#' -e '^icons/' -e '^prompts/' -e '^$' "$srcdata/MANIFEST" |
            sed -e 'p' -e 's|^gfx/\([^/]*\)$|early/gfx/\1|' -e 't' -e 'd' | sed 's|^|./|' | LC_ALL=C sort)
        have=$( (cd "$data" 2>/dev/null && find . ! -type d -print) | LC_ALL=C sort)
        if [ "$want" != "$have" ]; then
            fail "installed data differs from $srcdata:"
            printf '%s\n' "$want" >"$root/data.want"
            printf '%s\n' "$have" >"$root/data.have"
            diff "$root/data.want" "$root/data.have" | head -20
        fi
    fi
    if [ -d "$srcdata/gfx" ]; then
        for f in gfx/title_320.png gfx/control.png gfx/trial_parts_320.png \
            gfx/chara01_1.png gfx/chara01_2.png gfx/chara01_3.png \
            gfx/chara01_4.png gfx/chara01_5.png gfx/chara01_6.png snd.lst; do
            [ -f "$data/$f" ] || fail "the game's file $f is not installed"
        done
        # Each program shows the prompts of its own keys: brushwag the
        # keyboard's in gfx/, brushwag_early its own in early/gfx/, which
        # links the pictures they share.
        for f in title_320.png control.png; do
            cmp -s -- "$data/gfx/$f" "$srcdata/gfx/$f" || fail "gfx/$f is not the keyboard's picture"
            [ -f "$data/early/gfx/$f" ] && [ ! -L "$data/early/gfx/$f" ] ||
                fail "early/gfx/$f is not a file of its own"
            cmp -s -- "$data/early/gfx/$f" "$srcdata/prompts/early/gfx/$f" ||
                fail "early/gfx/$f is not brushwag_early's picture"
            cmp -s -- "$data/gfx/$f" "$data/early/gfx/$f" && fail "both programs show the same $f"
        done
        for f in trial_parts_320.png chara01_1.png chara01_6.png; do
            [ "$(readlink -- "$data/early/gfx/$f")" = "../../gfx/$f" ] ||
                fail "early/gfx/$f is not a link to ../../gfx/$f"
        done
        # Every file that the sound list names is installed with it.
        if [ -f "$data/snd.lst" ]; then
            tr -d '\r' <"$data/snd.lst" | while IFS= read -r line; do
                case $line in
                    [MS][0-9][0-9][0-9]?*) ;;
                    *) continue ;;
                esac
                name=${line#?????}
                [ -n "$name" ] || continue
                [ -f "$data/$name" ] || echo "$name"
            done >"$root/snd.missing"
            if [ -s "$root/snd.missing" ]; then
                fail "snd.lst names files that are not installed: $(tr '\n' ' ' <"$root/snd.missing")"
            fi
        fi
    else
        later_skip="the data folder has no gfx/ yet (run the artwork generator); layout checked"
    fi

    icons=$srcdata/icons/hicolor
    if [ -d "$icons" ]; then
        for n in 16 22 24 32 48 64 128 256; do
            icon=$usr/share/icons/hicolor/${n}x$n/apps/brushwag.png
            if [ ! -f "$icon" ]; then
                fail "icon $icon missing"
                continue
            fi
            if command -v identify >/dev/null 2>&1; then
                size=$(identify -format '%wx%h' "$icon" 2>/dev/null)
                [ "$size" = "${n}x$n" ] || fail "icon ${n}x$n is $size"
            fi
        done
    else
        later_skip="no icons in $icons yet (run the artwork generator); ${later_skip:-}"
    fi
}

check_desktop() {
    desktop=$usr/share/applications/io.github.brushwag.Brushwag.desktop
    [ -f "$desktop" ] || { fail "no desktop file $desktop"; return; }
    for line in 'Type=Application' 'Name=Brushwag' "Exec=/usr/$bindir/brushwag" 'Icon=brushwag' \
        'Terminal=false' 'Categories=Game;ArcadeGame;' "Exec=/usr/$bindir/brushwag_early"; do
        grep -qx "$line" "$desktop" || fail "desktop file lacks $line"
    done
    # Every program the menu starts is an installed launcher, by its full
    # path: the menu finds it whether or not the prefix is on PATH.
    grep '^Exec=' "$desktop" | sed 's/^Exec=//' | while read -r prog; do
        [ -x "$dest$prog" ] || echo "FAIL: the desktop file starts $prog, which is not installed"
    done | grep . && failures=$((failures + 1))
    # Under a prefix with a space and a quote the path is quoted and
    # escaped as desktop entries require.
    other="$root/other prefix/opt/my \"games\""
    odesktop=$other/share/applications/io.github.brushwag.Brushwag.desktop
    quoted='/opt/my \\"games\\"'
    for line in "Exec=\"$quoted/$bindir/brushwag\"" "Exec=\"$quoted/$bindir/brushwag_early\""; do
        grep -qxF "$line" "$odesktop" || fail "desktop file under /opt/my \"games\" lacks $line"
    done
    command -v desktop-file-validate >/dev/null 2>&1 ||
        skip "desktop-file-validate is missing (package desktop-file-utils); keys checked"
    for d in "$desktop" "$odesktop"; do
        if ! out=$(desktop-file-validate "$d" 2>&1) || [ -n "$out" ]; then
            fail "desktop-file-validate: $out"
        fi
    done
}

check_metainfo() {
    meta=$usr/share/metainfo/io.github.brushwag.Brushwag.metainfo.xml
    [ -f "$meta" ] || { fail "no metainfo $meta"; return; }
    grep -q '<launchable type="desktop-id">io.github.brushwag.Brushwag.desktop</launchable>' "$meta" ||
        fail "metainfo does not launch the installed desktop file"
    # A game is lost when a row is due while the top row holds any block:
    # the store's words say what the manual says.
    grep -q 'top row holds' "$meta" || fail "metainfo does not say that a block in the top row loses"
    ! grep -q 'row is full' "$meta" || fail "metainfo says a game ends with a full row"
    command -v appstreamcli >/dev/null 2>&1 || skip "appstreamcli is missing (package appstream)"
    appstreamcli validate --no-net "$meta" || fail "appstreamcli validate --no-net"
    # The tree check also ties the metainfo to the installed desktop file.
    appstreamcli validate-tree --no-net "$dest" || fail "appstreamcli validate-tree --no-net"
}

check_manpage() {
    man6=$usr/share/man/man6
    page=$man6/brushwag.6
    [ -f "$page" ] || { fail "no manual page $page"; return; }
    # brushwag_early(6) is the same page, by a link that works from any
    # folder (a .so request would be read relative to the current one).
    [ "$(readlink -- "$man6/brushwag_early.6")" = brushwag.6 ] ||
        fail "brushwag_early.6 is not a link to brushwag.6"
    if grep -n '@[A-Z_]*@' "$page"; then
        fail "manual page has unfilled placeholders"
    fi
    grep -q '/usr/share/games/brushwag' "$page" || fail "manual page does not name the data folder"
    for word in BRUSHWAG_DEBUG BRUSHWAG_SCALE XDG_STATE_HOME debug.log 'EXIT STATUS' CONTROLS FILES ENVIRONMENT; do
        grep -q "$word" "$page" || fail "manual page does not mention $word"
    done
    command -v groff >/dev/null 2>&1 || skip "groff is missing; contents checked"
    for p in brushwag.6 brushwag_early.6; do
        warnings=$(cd / && groff -man -Tutf8 -ww -z "$man6/$p" 2>&1)
        [ -z "$warnings" ] || fail "groff warns about $p: $warnings"
        if command -v man >/dev/null 2>&1; then
            text=$(cd / && MANWIDTH=80 man -l "$man6/$p" 2>&1)
        else
            text=$(cd / && groff -man -Tutf8 "$man6/$p" 2>/dev/null)
        fi
        case $text in
            *brushwag_early*Escape*) ;;
            *) fail "$p does not render the page" ;;
        esac
        plain=$(printf '%s\n' "$text" | sed 's/.\x08//g')
        for word in '--help' '--version' 'OPTIONS'; do
            case $plain in
                *"$word"*) ;;
                *) fail "$p does not describe $word" ;;
            esac
        done
    done
}

case $mode in
    files) check_files ;;
    desktop) check_desktop ;;
    metainfo) check_metainfo ;;
    manpage) check_manpage ;;
    *) echo "unknown check $mode"; exit 2 ;;
esac
finish
