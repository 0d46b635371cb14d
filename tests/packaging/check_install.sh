#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree as a Linux
# desktop sees it: the executables, the program's resources, the desktop entry,
# the icons, the AppStream metadata and the manual pages, with the
# distribution's own validators.
# Then it builds the .deb and checks that it holds the same tree under /usr
# and depends on the package of every library the executables link.
# Usage: check_install.sh BUILD_DIR VERSION
set -euo pipefail # no early-exiting reader in a pipeline: its writer's SIGPIPE would fail it
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
have() { [ -e "$prefix/$1" ] || fail "missing $1"; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# Exactly the two programs, and nothing else in bin/.
[ "$(cd "$prefix/bin" && ls | tr '\n' ' ')" = "velmora velmora-admin " ] || fail "bin/ holds: $(ls "$prefix/bin" | tr '\n' ' ')"
for exe in velmora velmora-admin; do
    [ -x "$prefix/bin/$exe" ] || fail "bin/$exe is not executable"
done
answer=$("$prefix/bin/velmora-admin" --version)
[ "$answer" = "velmora-admin $version" ] || fail "velmora-admin --version answered '$answer'"

# The resources, where the installed program looks for them (app/ProgramFolders.h).
have share/velmora/Help/Dobro.html
have share/velmora/Help/Katalozi.html
have share/velmora/Graphics/logo.bmp
source_dir=$(dirname "$0")/../../resources
if [ -d "$source_dir/Stampa" ]; then
    have share/velmora/Stampa
fi

id=org.velmora.Velmora
desktop=share/applications/$id.desktop
metainfo=share/metainfo/$id.metainfo.xml
have "$desktop"
have "$metainfo"
desktop-file-validate "$prefix/$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net --explain "$prefix/$metainfo" || fail "appstreamcli validate $metainfo"
grep -qx "Exec=velmora" "$prefix/$desktop" || fail "the desktop entry does not start velmora"
grep -qx "Icon=$id" "$prefix/$desktop" || fail "the desktop entry names another icon"
grep -q "<release version=\"$version\"" "$prefix/$metainfo" || fail "the metadata's release is not $version"

have share/icons/hicolor/scalable/apps/$id.svg
for size in 48 128; do
    png=share/icons/hicolor/${size}x${size}/apps/$id.png
    have "$png"
    kind=$(file -b "$prefix/$png")
    [[ $kind == "PNG image data, $size x $size,"* ]] || fail "$png is not $size x $size: $kind"
done

for page in velmora velmora-admin; do
    man=share/man/man1/$page.1.gz
    have "$man"
    source=$(zcat "$prefix/$man")
    warnings=$(groff -man -ww -z -k <<<"$source" 2>&1) || fail "groff $man"
    [ -z "$warnings" ] || fail "$man: $warnings"
    [[ $source == *"\"Velmora $version\""* ]] || fail "$man does not carry version $version"
done

# The package, built as README says.
cpack --config "$build/CPackConfig.cmake" -B "$prefix/package" >/dev/null
deb=$(ls "$prefix"/package/velmora_"${version}"_*.deb)
diff <(cd "$prefix" && find bin share -type f | sort) \
     <(dpkg-deb -c "$deb" | grep -v '^d' | sed -E 's/^([^ ]+ +){5}//; s|^\./usr/||' | sort) \
    || fail "the package's files differ from the installed tree"
depends=$(dpkg-deb -f "$deb" Depends)
needed=$(readelf -d "$prefix/bin/velmora" "$prefix/bin/velmora-admin" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | sort -u)
for lib in $needed; do
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !found {print $NF; found = 1}')
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null) || { fail "no package holds $lib"; continue; }
    package=${owner%%:*}
    [[ ",$depends," =~ [\ ,]"$package"[\ ,] ]] || fail "the package links $lib but does not depend on $package: $depends"
done
for runtime in xdg-utils fonts-dejavu-core fonts-liberation2; do
    [[ ",$depends," =~ [\ ,]"$runtime"[\ ,] ]] || fail "the package does not depend on $runtime"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the installed tree"
    exit 1
fi
echo "installed tree and .deb: complete and valid; the package depends on the packages of: $(echo $needed)"
