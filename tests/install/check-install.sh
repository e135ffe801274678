#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed layout and the files that describe the program to the desktop:
# - the manual page is valid (man --warnings);
# - --help and the manual page list the same options;
# - `cmake --install` into a prefix whose path has spaces puts exactly the expected files there, and the installed
#   program runs from it (--version, --snapshot);
# - the installed .desktop file (desktop-file-validate) and AppStream metainfo (appstreamcli) are valid, and carry
#   their generic name and summary in each language of the catalogs.
#
#   tests/install/check-install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE=$(realpath "$1")
BUILD=$(realpath "$2")
WORK=$(mktemp -d /tmp/corvane-install-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
log() { printf '  %s\n' "$*" >&2; }

WARNINGS=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$SOURCE/data/man/corvane.1" 2>&1 >/dev/null)
[[ -z $WARNINGS ]] || fail "the manual page has warnings: $WARNINGS"
log "the manual page has no warnings"

# The options of --help and of the manual page's OPTIONS section.
help_options() { "$BUILD/corvane" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u; }
man_options() {
    sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$SOURCE/data/man/corvane.1" | grep -E '^\.B[IR]? ' \
        | grep -oE '\\-\\-[a-z\\-]+' | sed 's/\\//g' | sort -u
}
diff <(help_options) <(man_options) >"$WORK/options.diff" || fail "--help and the manual page differ: $(cat "$WORK/options.diff")"
log "--help and the manual page list the same options: $(help_options | paste -sd' ')"

PREFIX="$WORK/a prefix with spaces/usr"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "cmake --install: $(cat "$WORK/install.log")"
EXPECTED="bin/corvane
lib/corvane/libcorvane.so
share/applications/org.corvane.Corvane.desktop
share/doc/corvane/changelog.gz
share/doc/corvane/copyright
share/icons/hicolor/scalable/apps/org.corvane.Corvane.svg
share/icons/hicolor/symbolic/apps/org.corvane.Corvane-symbolic.svg
share/man/man1/corvane.1.gz
share/metainfo/org.corvane.Corvane.metainfo.xml"
FOUND=$(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||' | sort)
[[ $FOUND == "$EXPECTED" ]] || fail "the installed files differ from the layout:
$(diff <(echo "$EXPECTED") <(echo "$FOUND"))"
log "cmake --install puts the $(wc -l <<<"$FOUND") expected files under a prefix with spaces"

DESKTOP="$PREFIX/share/applications/org.corvane.Corvane.desktop"
METAINFO="$PREFIX/share/metainfo/org.corvane.Corvane.metainfo.xml"
desktop-file-validate "$DESKTOP" || fail "desktop-file-validate"
log "the .desktop file is valid"
appstreamcli validate --no-net --pedantic "$METAINFO" >"$WORK/appstream.log" 2>&1 \
    || fail "appstreamcli validate: $(cat "$WORK/appstream.log")"
log "the metainfo is valid"
# Each catalog's language (as the locale names both formats use), and one translation as the catalog has it.
for locale in de es fr it ja ko pl pt_BR ru zh_CN zh_TW; do
    for key in GenericName Comment; do
        grep -qE "^$key\[$locale\]=.+" "$DESKTOP" || fail "the .desktop file has no $key[$locale]"
    done
    grep -qE "<summary xml:lang=\"$locale\">[^<]+</summary>" "$METAINFO" || fail "the metainfo has no summary in $locale"
done
grep -qx 'GenericName\[zh_TW\]=系統監視器' "$DESKTOP" || fail "the .desktop file lacks the Traditional Chinese generic name"
grep -q '<summary xml:lang="fr">Affiche la mémoire, la charge CPU et GPU et l'"'"'état thermique dans le panneau</summary>' \
    "$METAINFO" || fail "the metainfo lacks the French summary as the catalog has it"
log "the .desktop file and the metainfo speak the catalogs' languages"

VERSION=$("$PREFIX/bin/corvane" --version)
[[ $VERSION =~ ^corvane\ [0-9]+\.[0-9]+\.[0-9]+ ]] || fail "--version printed: $VERSION"
log "installed: $VERSION"
env -u DISPLAY -u WAYLAND_DISPLAY "$PREFIX/bin/corvane" --snapshot "$WORK/snap shot" >"$WORK/snapshot.log" 2>&1 \
    || fail "--snapshot from the installed program: $(cat "$WORK/snapshot.log")"
for file in label-medium.png popup.png readings.json; do
    [[ -s "$WORK/snap shot/$file" ]] || fail "the snapshot has no $file"
done
log "the installed program writes a snapshot"
echo PASS
